// Abundance models of --prepare: how many copies of each species a
// simulated community starts with. Every model but "file" first puts the
// species in a random rank order, then gives rank r (0 the most abundant) a
// relative abundance:
//   uniform      1 for every species (no draws, no rank order)
//   powerlaw     (r + 1)^-a          a = --abparam, default 1
//   exponential  exp(-b r)           b = --abparam, default 0.05
//   lognormal    exp(s (z_r - z_0)), z_0 >= z_1 >= ... the n standard
//                normal deviates of StandardNormals sorted, s = --abparam,
//                default 1 (exp(s z_r) relative to the largest)
//   file         the --abfile value of the species' first label word
// The written abundances are these scaled so that the largest is 1000.
#pragma once

#include <string>
#include <vector>

enum class AbModel { kUniform, kPowerLaw, kExponential, kLogNormal, kFile };

// A --abmodel value; an unknown name is a fatal error.
AbModel ParseAbModel(const std::string &Name);
const char *AbModelName(AbModel Model);

// Whether the model takes --abparam, its name and its default.
bool AbModelHasParam(AbModel Model);
const char *AbParamName(AbModel Model);
double DefaultAbParam(AbModel Model);

// Fatal when Param is not a finite number above 0 (every parameter is).
void CheckAbParam(AbModel Model, double Param);

// A uniformly random order of 0 .. n-1 from Random32: Fisher-Yates from the
// end, for i = n-1 down to 1, j = Random32() % (i + 1), swap entries i and
// j. n - 1 draws (none for n <= 1). Entry r is the species of rank r.
std::vector<unsigned> RandomRankOrder(unsigned n);

// n standard normal deviates by the Box-Muller transform, from draws in
// pairs: u1 = (Random32() + 0.5) / 2^32, then u2 likewise (so both lie in
// (0, 1) and the logarithm is finite); R = sqrt(-2 ln u1), t = 2 pi u2;
// the pair gives R cos t, then R sin t. An odd n drops the last sine.
// 2 * ceil(n / 2) draws.
std::vector<double> StandardNormals(unsigned n);

// Relative abundance of ranks 0 .. n-1 under a rank model (not file);
// lognormal draws its deviates here.
std::vector<double> RankAbundances(AbModel Model, double Param, unsigned n);

// Largest abundance written, and the smallest: a value that scales below
// it (a steep model over many species, a wide measured profile) is raised
// to it, so that every written abundance reads back above 0, also in the
// simulation's single precision.
constexpr double kLargestAbundance = 1000.0;
constexpr double kSmallestAbundance = 0.001;

// The simulation sums abundance times indexed words over its community and
// stops above 2^31. The species' abundance x length stays within half of
// that, leaving room for the chimeras: a large reference set gets a
// largest abundance below 1000 instead of a run that cannot start.
constexpr double kLetterWeightBudget = 1073741824.0;  // 2^30

struct WrittenAbundances {
  std::vector<std::string> Texts;  // one per species, "%.6g"
  double Largest = 0.0;            // what the largest was scaled to
  unsigned RaisedCount = 0;        // how many were raised to the smallest
};

// Scales Abs (all above 0) by one factor so that the largest becomes
// kLargestAbundance, or less when the sum of abundance x length (Lengths,
// one per species) would exceed kLetterWeightBudget; then raises values
// below kSmallestAbundance to it and formats each with "%.6g".
WrittenAbundances ScaleAbundances(const std::vector<double> &Abs,
                                  const std::vector<unsigned> &Lengths);
