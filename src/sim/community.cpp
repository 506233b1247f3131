#include "sim/community.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "seq/seqdb.h"
#include "sim/segment_ranges.h"
#include "sim/sim_params.h"
#include "util/log.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "community";

namespace {

// Species without an assigned expected abundance keep this value.
constexpr float kBaseAbundance = 2.0f;

const char *const kPrepareHint =
    "To make species input from any FASTA, use --prepare (see mivra --help).";

// Gives the expected abundance, half of it, a quarter of it, ... (while
// above 2) to distinct species picked at random, one draw per value.
void AssignExpectedAbundances(unsigned Expected,
                              std::vector<float> &SpeciesAbs) {
  float A = float(Expected);
  if (Expected == 0 || !(A > kBaseAbundance)) return;
  const unsigned N = unsigned(SpeciesAbs.size());
  unsigned K = N;
  if (N == 0) return;
  for (;;) {
    unsigned j = Random32() % K;
    unsigned t = j;
    while (SpeciesAbs[t] != kBaseAbundance) ++t;
    SpeciesAbs[t] = A;
    A = A * 0.5f;
    if (A <= kBaseAbundance) break;
    --K;
    if (K == 0) break;
  }
}

// Record i must be species number i with a usable abundance; a chimera in
// the input would otherwise only fail much later as an internal check.
void CheckSpeciesLabel(const std::string &Label, unsigned i) {
  const ParsedLabel P = ParseLabel(Label);
  if (!P.IsSpecies) Die("Chimera in input file: %s\n", Label.c_str());
  if (P.Id != i)
    Die("Species not numbered sequentially from zero: %s\n", Label.c_str());
  if (!std::isfinite(P.Ab))
    Die("Missing or invalid abundance field: %s", Label.c_str());
}

}  // namespace

void LoadSpecies(const SimParams &Params, SeqDB &SpeciesDB) {
  SpeciesDB.FromFasta(Params.InputPath, false, Params.SpeciesRead);
  SpeciesDB.GuessIsNucleo();
  if (SpeciesDB.GetSeqCount() == 0)
    Die("No sequences in %s", Params.InputPath.c_str());
}

void SetInitialAbundances(const AbundanceParams &Abundance,
                          const SeqDB &SpeciesDB,
                          std::vector<float> &SpeciesAbs) {
  const unsigned N = SpeciesDB.GetSeqCount();
  SpeciesAbs.assign(N, kBaseAbundance);
  AssignExpectedAbundances(Abundance.ExpectedAbundance, SpeciesAbs);
  try {
    // Trapped so that a label error can point at --prepare, the usual way
    // out for a FASTA that was never made species input.
    FatalTrap Trap;
    for (unsigned i = 0; i < N; ++i) {
      const std::string Label = SpeciesDB.GetLabel(i);
      CheckSpeciesLabel(Label, i);
      if (Abundance.ExpectedAbundance != 0) continue;
      float Ab = GetAbFromLabel(Label);
      if (!std::isfinite(Ab) || !(Ab > 0.0f))
        Die("Missing or invalid abundance field: %s", Label.c_str());
      SpeciesAbs[i] = Ab;
    }
  } catch (const DeferredFatal &Fatal) {
    const std::string &Message = Fatal.Message;
    const bool EndsLine = !Message.empty() && Message.back() == '\n';
    Die("%s%s%s", Message.c_str(), EndsLine ? "" : "\n", kPrepareHint);
  }
}

std::string FinalOutputLabel(const SeqDB &FinalDB,
                             const std::vector<float> &FinalAbs,
                             const std::vector<bool> &IsParent,
                             unsigned SeqIndex) {
  std::string Label = FinalDB.GetLabel(SeqIndex);
  if (Label.compare(0, 2, "sp") != 0) return Label;
  unsigned Id = 0;
  std::string Name;
  float LabelAb = 0.0f;
  ParseSpeciesLabel(Label, Id, Name, LabelAb);
  asserta(Id == SeqIndex);
  float Ab = FinalAbs[SeqIndex];
  if (Id >= IsParent.size() || !IsParent[Id]) Ab = 1.0f;
  return FormatSpeciesLabel(Id, Ab, Name);
}

void WriteFinalOutput(FILE *Out, const SeqDB &FinalDB,
                      const std::vector<float> &FinalAbs,
                      const std::vector<bool> &IsParent) {
  const unsigned M = FinalDB.GetSeqCount();
  for (unsigned SeqIndex = 0; SeqIndex < M; ++SeqIndex) {
    const std::string Label =
        FinalOutputLabel(FinalDB, FinalAbs, IsParent, SeqIndex);
    if (Out != nullptr)
      SeqToFasta(Out, Label.c_str(), FinalDB.GetSeq(SeqIndex),
                 FinalDB.GetSeqLength(SeqIndex));
  }
}
