/*
 * Maps the --abmodel names to their models and --abparam, and builds the relative abundances a
 * community starts with. Each lookup goes through the kModels table, and an unknown model or name
 * ends the run through Die. RandomRankOrder shuffles species into ranks. RankAbundances gives each
 * rank its relative value, and the lognormal model draws its deviates through StandardNormals.
 * ScaleAbundances turns the values into written text and lowers the largest when abundance times
 * length would exceed the budget.
 */
#include "prep/abundance_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "util/log.h"
#include "util/random.h"

namespace {

struct ModelInfo {
  AbModel Model;
  const char *Name;
  const char *ParamName;  // null: the model takes no parameter
  double DefaultParam;
};

// Defaults for 16S communities: a Zipf-like rank curve, a geometric series
// that halves about every 14 ranks, and a log-normal spread of about 27-fold
// between the 5th and 95th percentile.
const ModelInfo kModels[] = {
    {AbModel::kUniform, "uniform", nullptr, 0.0},
    {AbModel::kPowerLaw, "powerlaw", "exponent", 1.0},
    {AbModel::kExponential, "exponential", "rate", 0.05},
    {AbModel::kLogNormal, "lognormal", "sigma", 1.0},
    {AbModel::kFile, "file", nullptr, 0.0},
};

const ModelInfo &Info(AbModel Model) {
  for (const ModelInfo &I : kModels)
    if (I.Model == Model) return I;
  Die("Unknown abundance model %d", int(Model));
}

constexpr double kTwoTo32 = 4294967296.0;
constexpr double kPi = 3.14159265358979323846;

// Adding 0.5 keeps the draw strictly inside (0, 1): a draw of 0 maps to 0.5 / 2^32, and the
// largest 32-bit value maps to just under 1.
double OpenUnitDraw() { return (double(Random32()) + 0.5) / kTwoTo32; }

}  // namespace

AbModel ParseAbModel(const std::string &Name) {
  for (const ModelInfo &I : kModels)
    if (Name == I.Name) return I.Model;
  Die("Unknown --abmodel '%s': expected uniform, powerlaw, exponential, "
      "lognormal or file",
      Name.c_str());
}

const char *AbModelName(AbModel Model) { return Info(Model).Name; }
bool AbModelHasParam(AbModel Model) { return Info(Model).ParamName != nullptr; }
const char *AbParamName(AbModel Model) {
  const char *Name = Info(Model).ParamName;
  return Name == nullptr ? "" : Name;
}
double DefaultAbParam(AbModel Model) { return Info(Model).DefaultParam; }

void CheckAbParam(AbModel Model, double Param) {
  // Zero and negative values fail the second test, and infinities and NaN fail the first.
  if (!std::isfinite(Param) || !(Param > 0.0))
    Die("--abparam %g is out of range for --abmodel %s: the %s must be a "
        "number above 0",
        Param, AbModelName(Model), AbParamName(Model));
}

std::vector<unsigned> RandomRankOrder(unsigned n) {
  std::vector<unsigned> Order(n);
  for (unsigned i = 0; i < n; ++i) Order[i] = i;
  for (unsigned i = n; i > 1; --i) {
    // With n = 3, the first draw picks j from 0..2 to fill slot 2, the second picks from 0..1 to
    // fill slot 1, and slot 0 keeps what is left.
    const unsigned j = Random32() % i;
    std::swap(Order[i - 1], Order[j]);
  }
  return Order;
}

std::vector<double> StandardNormals(unsigned n) {
  std::vector<double> Z;
  // Deviates come in pairs, so an odd n briefly holds one more than n.
  Z.reserve(n + 1);
  while (Z.size() < n) {
    const double U1 = OpenUnitDraw();
    const double U2 = OpenUnitDraw();
    const double Radius = std::sqrt(-2.0 * std::log(U1));
    const double Angle = 2.0 * kPi * U2;
    Z.push_back(Radius * std::cos(Angle));
    Z.push_back(Radius * std::sin(Angle));
  }
  Z.resize(n);
  return Z;
}

std::vector<double> RankAbundances(AbModel Model, double Param, unsigned n) {
  std::vector<double> Abs(n, 1.0);
  switch (Model) {
    case AbModel::kUniform:
      break;
    case AbModel::kPowerLaw:
      // With exponent 1, ranks 0, 1 and 2 get 1, 0.5 and 0.333.
      for (unsigned r = 0; r < n; ++r) Abs[r] = std::pow(double(r) + 1.0, -Param);
      break;
    case AbModel::kExponential:
      // With rate 0.05, rank 14 gets exp(-0.7), about 0.497, which is close to half of rank 0.
      for (unsigned r = 0; r < n; ++r) Abs[r] = std::exp(-Param * double(r));
      break;
    case AbModel::kLogNormal: {
      std::vector<double> Z = StandardNormals(n);
      // Sorting from largest down gives rank 0 the largest deviate, so rank 0 gets exactly 1 and
      // every later rank gets at most 1.
      std::sort(Z.begin(), Z.end(), std::greater<double>());
      // Relative to the largest, so that a wide sigma cannot overflow.
      for (unsigned r = 0; r < n; ++r) Abs[r] = std::exp(Param * (Z[r] - Z[0]));
      break;
    }
    case AbModel::kFile:
      Die("RankAbundances: the file model has no ranks");
  }
  return Abs;
}

WrittenAbundances ScaleAbundances(const std::vector<double> &Abs,
                                  const std::vector<unsigned> &Lengths) {
  WrittenAbundances W;
  double Max = 0.0;
  for (double Ab : Abs) Max = std::max(Max, Ab);
  double LetterWeight = 0.0;
  for (size_t i = 0; i < Abs.size(); ++i)
    LetterWeight += Abs[i] / Max * kLargestAbundance * double(Lengths[i]);
  W.Largest = kLargestAbundance;
  if (LetterWeight > kLetterWeightBudget)
    W.Largest = kLargestAbundance * (kLetterWeightBudget / LetterWeight);
  W.Texts.reserve(Abs.size());
  for (double Ab : Abs) {
    double Scaled = Ab / Max * W.Largest;
    // A value far below the largest is raised to the smallest and counted. With the largest at
    // 1000, a value 1e-7 of the largest scales to 1e-4 and is written as 0.001.
    if (!(Scaled >= kSmallestAbundance)) {
      Scaled = kSmallestAbundance;
      ++W.RaisedCount;
    }
    char Text[32];
    snprintf(Text, sizeof Text, "%.6g", Scaled);
    W.Texts.push_back(Text);
  }
  return W;
}
