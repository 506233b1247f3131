#include "app/run_features.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sequencing_feature.h"
#include "reads/community_reads.h"
#include "truth/sim_truth.h"
#include "truth/truth_table.h"
#include "seq/seqdb.h"
#include "sim/community.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

using reads::CommunityReads;
using truth::SimTruth;
using truth::TruthRow;

namespace {

bool WantsReads() { return optgiven_depth; }
bool WantsTruth() { return !opt_truthout.empty(); }

// The --output labels of the final community, or none when the run stopped
// early and there is no community.
std::vector<std::string> FinalLabels(const RunFinish &finish) {
  std::vector<std::string> labels;
  if (finish.FinalDB == nullptr) return labels;
  const unsigned count = finish.FinalDB->GetSeqCount();
  labels.reserve(count);
  for (unsigned i = 0; i < count; ++i)
    labels.push_back(FinalOutputLabel(finish, i));
  return labels;
}

std::optional<CommunityReads> DrawReads(
    const RunFinish &finish, const std::vector<std::string> &labels) {
  if (!WantsReads()) return std::nullopt;
  if (finish.FinalDB == nullptr) {
    Warning("The run stopped at the accept limit (--mivra_acc) before the "
            "community was finished: no reads drawn for --depth%s%s",
            opt_derepout.empty() ? "" : ", --derepout left empty",
            WantsFastq() ? ", no FASTQ written" : "");
    return std::nullopt;
  }
  std::optional<double> share;
  if (optgiven_chimera_share) share = opt_chimera_share;
  return reads::SequenceCommunity(*finish.FinalDB, *finish.FinalAbs, labels,
                           finish.SpeciesCount, opt_depth, share,
                           opt_randseed);
}

// Reads and dereplicated labels go on the --output rows, which come first
// and in order; accepted chimeras were never part of the community read.
void AddReadsToRows(const CommunityReads &reads, std::vector<TruthRow> &rows) {
  for (TruthRow &row : rows) {
    if (row.file != "output") continue;
    row.reads = reads.reads.at(row.index);
    const size_t derep = reads.derep.record_of_input.at(row.index);
    if (derep != reads::kNotRead) row.derep = reads.derep.records[derep].label;
  }
}

// Everything is computed before the first of the two files is created, so
// that neither is ever left half written by an error.
void Finish(const RunFinish &finish, const SimTruth *truth,
            StagedOutputs &staged, const ReadsListener &on_reads) {
  const std::vector<std::string> labels = FinalLabels(finish);
  const std::optional<CommunityReads> reads = DrawReads(finish, labels);
  if (reads && on_reads) on_reads(reads->reads);
  std::vector<TruthRow> rows;
  if (truth != nullptr) {
    const std::vector<std::string> none;
    rows = truth->Rows(finish, opt_output.empty() ? none : labels,
                       !opt_accout.empty());
    if (reads) AddReadsToRows(*reads, rows);
  }
  if (!opt_derepout.empty()) {
    FILE *f = CreateStdioFile(staged.Stage(opt_derepout));
    if (reads) reads::WriteDerepFasta(f, reads->derep.records);
    CloseStdioFile(f);
  }
  if (truth != nullptr) WriteTruthTable(staged.Stage(opt_truthout), rows);
  if (reads && WantsFastq()) WriteFastq(*finish.FinalDB, reads->reads);
}

}  // namespace

void CheckRunFeatureOptions() {
  if (optgiven_depth && opt_depth == 0) Die("--depth must be at least 1");
  if (optgiven_chimera_share &&
      !(opt_chimera_share >= 0.0 && opt_chimera_share < 1.0))
    Die("--chimera_share must be at least 0 and below 1, not %g",
        opt_chimera_share);
  if (optgiven_chimera_share && !optgiven_depth)
    Die("--chimera_share needs --depth");
  if (!opt_derepout.empty() && !optgiven_depth)
    Die("--derepout needs --depth");
  if (optgiven_depth && opt_output.empty())
    Die("--depth needs --output: the reads are drawn from its records");
  if (optgiven_depth && opt_derepout.empty() && opt_truthout.empty() &&
      !WantsFastq())
    Die("--depth needs --derepout and/or --truthout to write the reads to");
  // Found now rather than after the whole simulation.
  if (!opt_truthout.empty()) CheckCanCreate(opt_truthout);
  if (!opt_derepout.empty()) CheckCanCreate(opt_derepout);
  CheckSequencingOptions();
}

std::string StagedOutputs::Stage(const std::string &file_name) {
  const std::string staging = StagingName(file_name);
  files_.emplace_back(staging, file_name);
  return staging;
}

void StagedOutputs::Finish() {
  for (const auto &[staging, file_name] : files_)
    FinishStaging(staging, file_name);
  files_.clear();
}

void AddStagedOutputsStep(RunHooks &hooks,
                          std::shared_ptr<StagedOutputs> staged) {
  hooks.AddFinishingStep(
      [staged](const RunFinish &) { staged->Finish(); });
}

void AddRunFeatures(RunHooks &hooks, std::shared_ptr<StagedOutputs> staged,
                    ReadsListener on_reads) {
  if (!WantsTruth() && !WantsReads()) return;
  std::shared_ptr<SimTruth> truth;
  if (WantsTruth()) {
    truth = std::make_shared<SimTruth>();
    hooks.AddChimeraSink([truth](const CommittedChimera &record) {
      truth->Add(record);
    });
  }
  hooks.AddFinishingStep([truth, staged, on_reads](const RunFinish &finish) {
    Finish(finish, truth.get(), *staged, on_reads);
  });
}

}  // namespace app
