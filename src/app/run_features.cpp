#include "app/run_features.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model_options.h"
#include "app/reads_options.h"
#include "app/sequencing_feature.h"
#include "io/output_stream.h"
#include "reads/community_reads.h"
#include "truth/sim_truth.h"
#include "truth/skew.h"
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

// The accepted chimeras as they were committed, kept for --read_accepted:
// the run's community never holds them, so the reads are drawn over its
// records and these after them.
struct AcceptedRecords {
  std::vector<std::string> labels;
  std::vector<std::string> sequences;
  std::vector<float> abundances;

  void Add(const CommittedChimera &record) {
    if (record.Destination != ChimeraDestination::kAccepted) return;
    labels.push_back(record.Label);
    sequences.push_back(record.Seq);
    abundances.push_back(record.ChAb);
  }
};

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

// The records the reads are drawn from, with --read_accepted: the final
// community's, then the accepted chimeras.
struct ReadCommunity {
  SeqDB db;
  std::vector<float> abundances;
  std::vector<std::string> labels;
};

void JoinAccepted(const RunFinish &finish,
                  const std::vector<std::string> &labels,
                  const AcceptedRecords &accepted, ReadCommunity &community) {
  const SeqDB &final_db = *finish.FinalDB;
  community.db.Init(final_db.GetIsNucleo());
  for (unsigned i = 0; i < final_db.GetSeqCount(); ++i)
    community.db.AddSeq(final_db.GetLabel(i), final_db.GetSeq(i),
                        final_db.GetSeqLength(i));
  community.abundances = *finish.FinalAbs;
  community.labels = labels;
  for (size_t i = 0; i < accepted.labels.size(); ++i) {
    community.db.AddSeq(accepted.labels[i].c_str(),
                        accepted.sequences[i].data(),
                        unsigned(accepted.sequences[i].size()));
    community.abundances.push_back(accepted.abundances[i]);
    community.labels.push_back(accepted.labels[i]);
  }
}

// The reads, and in `read_db` the records they were drawn from (the final
// community, or `joined` with --read_accepted).
std::optional<CommunityReads> DrawReads(const RunFinish &finish,
                                        const std::vector<std::string> &labels,
                                        const AcceptedRecords *accepted,
                                        ReadCommunity &joined,
                                        const SeqDB *&read_db) {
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
  read_db = finish.FinalDB;
  if (accepted == nullptr)
    return reads::SequenceCommunity(*finish.FinalDB, *finish.FinalAbs, labels,
                                    finish.SpeciesCount, opt_depth, share,
                                    opt_randseed);
  JoinAccepted(finish, labels, *accepted, joined);
  read_db = &joined.db;
  return reads::SequenceCommunity(joined.db, joined.abundances, joined.labels,
                                  finish.SpeciesCount, opt_depth, share,
                                  opt_randseed);
}

// Reads and dereplicated labels go on the --output rows, which come first
// and in order, and with --read_accepted on the --accout rows, read after
// them; otherwise accepted chimeras were never part of the community read.
void AddReadsToRows(const CommunityReads &reads, size_t output_records,
                    bool accepted_read, std::vector<TruthRow> &rows) {
  for (TruthRow &row : rows) {
    const bool output = row.file == "output";
    if (!output && !accepted_read) continue;
    const size_t input = output ? row.index : output_records + row.index;
    row.reads = reads.reads.at(input);
    const size_t derep = reads.derep.record_of_input.at(input);
    if (derep != reads::kNotRead) row.derep = reads.derep.records[derep].label;
  }
}

// Everything is computed before the first of the two files is created, so
// that neither is ever left half written by an error.
void Finish(const RunFinish &finish, const SimTruth *truth,
            const AcceptedRecords *accepted, const ReadsListener &on_reads) {
  const std::vector<std::string> labels = FinalLabels(finish);
  ReadCommunity joined;
  const SeqDB *read_db = nullptr;
  const std::optional<CommunityReads> reads =
      DrawReads(finish, labels, accepted, joined, read_db);
  if (reads && on_reads) on_reads(reads->reads);
  std::vector<TruthRow> rows;
  if (truth != nullptr) {
    const std::vector<std::string> none;
    rows = truth->Rows(finish, opt_output.empty() ? none : labels,
                       !opt_accout.empty());
    if (reads) {
      AddReadsToRows(*reads, labels.size(), accepted != nullptr, rows);
      truth::UseReadsForSkew(rows);
    }
  }
  if (!opt_derepout.empty()) {
    FILE *f = io::CreateOutputFile(opt_derepout);
    if (reads) reads::WriteDerepFasta(f, reads->derep.records);
    io::CloseOutputFile(f);
  }
  if (truth != nullptr) WriteSimulationTruth(opt_truthout, rows);
  if (reads && WantsFastq()) WriteFastq(*read_db, reads->reads, labels.size());
}

}  // namespace

void CheckRunFeatureOptions() {
  CheckReadsOptions(ReadsRun::kOneRun);
  // Found now rather than after the whole simulation.
  if (!opt_truthout.empty()) CheckCanCreate(opt_truthout);
  if (optgiven_model_fold) {
    if (opt_truthout.empty())
      Die("--model_fold in a simulation needs --truthout (the model columns "
          "go there)");
    ModelSettingsFromOptions();
  }
  if (!opt_derepout.empty()) CheckCanCreate(opt_derepout);
  CheckSequencingOptions();
}

void AddRunFeatures(RunHooks &hooks, ReadsListener on_reads) {
  if (!WantsTruth() && !WantsReads()) return;
  std::shared_ptr<SimTruth> truth;
  if (WantsTruth()) {
    truth = std::make_shared<SimTruth>();
    hooks.AddChimeraSink([truth](const CommittedChimera &record) {
      truth->Add(record);
    });
  }
  std::shared_ptr<AcceptedRecords> accepted;
  if (opt_read_accepted) {
    accepted = std::make_shared<AcceptedRecords>();
    hooks.AddChimeraSink([accepted](const CommittedChimera &record) {
      accepted->Add(record);
    });
  }
  hooks.AddFinishingStep(
      [truth, accepted, on_reads](const RunFinish &finish) {
        Finish(finish, truth.get(), accepted.get(), on_reads);
      });
}

}  // namespace app
