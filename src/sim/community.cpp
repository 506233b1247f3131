#include "sim/community.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "seq/seqdb.h"
#include "sim/labels.h"
#include "sim/sim_state.h"
#include "util/log.h"
#include "util/options.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "mivra_main";

namespace {

// Species without an assigned expected abundance keep this value.
constexpr float kBaseAbundance = 2.0f;

const char *const kPrepareHint =
    "To make species input from any FASTA, use --prepare (see mivra --help).";

// Gives --mivra_expab, half of it, a quarter of it, ... (while above 2) to
// distinct species picked at random, one draw per value.
void AssignExpectedAbundances(std::vector<float> &SpeciesAbs) {
  float A = float(opt_mivra_expab);
  if (opt_mivra_expab == 0 || !(A > kBaseAbundance)) return;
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

// The run's --minlen, --maxlen and --trunclabels.
FastaReadOptions SpeciesReadOptions() {
  FastaReadOptions Options;
  Options.MinLength = opt_minlen;
  Options.MaxLength = opt_maxlen;
  Options.TruncLabels = opt_trunclabels;
  return Options;
}

}  // namespace

void LoadSpecies(SeqDB &SpeciesDB) {
  SpeciesDB.FromFasta(opt_input, false, SpeciesReadOptions());
  SpeciesDB.GuessIsNucleo();
  g_ptrSpeciesDB = &SpeciesDB;
  if (SpeciesDB.GetSeqCount() == 0) Die("No sequences in %s", opt_input.c_str());
}

void SetInitialAbundances(const SeqDB &SpeciesDB,
                          std::vector<float> &SpeciesAbs) {
  const unsigned N = SpeciesDB.GetSeqCount();
  SpeciesAbs.assign(N, kBaseAbundance);
  AssignExpectedAbundances(SpeciesAbs);
  try {
    // Trapped so that a label error can point at --prepare, the usual way
    // out for a FASTA that was never made species input.
    FatalTrap Trap;
    for (unsigned i = 0; i < N; ++i) {
      const std::string Label = SpeciesDB.GetLabel(i);
      CheckSpeciesLabel(Label, i);
      if (opt_mivra_expab != 0) continue;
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
                             unsigned SeqIndex) {
  std::string Label = FinalDB.GetLabel(SeqIndex);
  if (Label.compare(0, 2, "sp") != 0) return Label;
  unsigned Id = 0;
  std::string Name;
  float LabelAb = 0.0f;
  ParseSpeciesLabel(Label, Id, Name, LabelAb);
  asserta(Id == SeqIndex);
  float Ab = FinalAbs[SeqIndex];
  if (Id >= g_IsParent.size() || !g_IsParent[Id]) Ab = 1.0f;
  return FormatSpeciesLabel(Id, Ab, Name);
}

void WriteFinalOutput(const SeqDB &FinalDB, const std::vector<float> &FinalAbs) {
  const unsigned M = FinalDB.GetSeqCount();
  for (unsigned SeqIndex = 0; SeqIndex < M; ++SeqIndex) {
    const std::string Label = FinalOutputLabel(FinalDB, FinalAbs, SeqIndex);
    if (g_fOut != nullptr)
      SeqToFasta(g_fOut, Label.c_str(), FinalDB.GetSeq(SeqIndex),
                 FinalDB.GetSeqLength(SeqIndex));
  }
}
