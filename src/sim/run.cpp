#include "sim/run.h"

#include <vector>

#include "io/output_stream.h"
#include "seq/seqdb.h"
#include "sim/community.h"
#include "sim/sim_params.h"
#include "sim/sim_state.h"
#include "util/files.h"
#include "util/log.h"
#include "util/progress.h"
#include "util/random.h"

namespace {

// An output file of the run. Close() at the end of the run closes it so
// that a write error on it is reported rather than lost at process exit; a
// run cut short by a fatal error that unwinds (as the fuzzer's exit handler
// does) closes it on the way out.
class RunOutput {
 public:
  explicit RunOutput(const std::string &Path)
      : m_File(Path.empty() ? nullptr : io::CreateOutputFile(Path)) {}
  ~RunOutput() {
    try {
      Close();
    } catch (...) {
      // Already leaving on a fatal error: that one is the report.
    }
  }
  RunOutput(const RunOutput &) = delete;
  RunOutput &operator=(const RunOutput &) = delete;

  FILE *Get() const { return m_File; }  // null when not written
  void Close() {
    FILE *File = m_File;
    m_File = nullptr;
    io::CloseOutputFile(File);
  }

 private:
  FILE *m_File;
};

}  // namespace

std::string FinalOutputLabel(const RunFinish &Finish, unsigned SeqIndex) {
  return FinalOutputLabel(*Finish.FinalDB, *Finish.FinalAbs, *Finish.IsParent,
                          SeqIndex);
}

RunEnd RunSimulation(const SimParams &Params, const RunHooks &Hooks) {
  RunOutput Out(Params.OutputPath);
  RunOutput AccOut(Params.AccOutPath);
  SeedRandom(Params.RandSeed);

  // The species table of the run: loaded here, then only read, by every
  // iteration and every scoring thread.
  SeqDB Loaded;
  LoadSpecies(Params, Loaded);
  const SeqDB &SpeciesDB = Loaded;
  std::vector<float> SpeciesAbs;
  SetInitialAbundances(Params.Abundance, SpeciesDB, SpeciesAbs);

  RunState State;
  State.Params = &Params;
  State.Species = &SpeciesDB;
  State.AccOut = AccOut.Get();
  State.IsParent.assign(SpeciesDB.GetSeqCount(), false);

  SeqDB WorkDB[2];
  std::vector<float> WorkAbs[2];
  const IterationsResult Result = RunIterations(
      State, SpeciesAbs, CommunityPair{&WorkDB[0], &WorkAbs[0]},
      CommunityPair{&WorkDB[1], &WorkAbs[1]},
      Hooks.OnChimera ? &Hooks.OnChimera : nullptr);
  RunFinish Finish;
  Finish.End = Result.End;
  Finish.SpeciesCount = SpeciesDB.GetSeqCount();
  Finish.IsParent = &State.IsParent;
  Finish.Counters = State.Counters;
  if (Result.End == RunEnd::kAcceptLimit) {
    // The --output file stays empty: the community is unfinished.
    Progress("\n");
    Progress("%u accepts\n", State.Counters.AcceptCount);
  } else {
    Finish.FinalDB = Result.FinalDB;
    Finish.FinalAbs = Result.FinalAbs;
    WriteFinalOutput(Out.Get(), *Finish.FinalDB, *Finish.FinalAbs,
                     State.IsParent);
  }
  for (const FinishingStep &Step : Hooks.FinishingSteps) Step(Finish);
  Out.Close();
  AccOut.Close();
  return Result.End;
}
