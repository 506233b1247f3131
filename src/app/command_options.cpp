#include "app/command_options.h"

#include <map>

#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// Bit per command, so that an option can belong to several.
enum Owner : unsigned {
  kSim = 1u << 0,
  kPrep = 1u << 1,
  kScore = 1u << 2,
  kLearn = 1u << 3,
  kStats = 1u << 4,
  kEvery = kSim | kPrep | kScore | kLearn | kStats,
};

// Every option of the table, by the commands that accept it. An option a
// command refuses with a reason of its own (--trunclabels and --report with
// --prepare; --input, --output and --accout with --score) is listed as
// accepted there, so that the command's own, more telling, message stays.
const std::map<std::string, unsigned> &OwnerTable() {
  static const std::map<std::string, unsigned> table = {
      // Accepted by every command.
      {"help", kEvery}, {"version", kEvery}, {"svnmods", kEvery},
      {"compilerinfo", kEvery}, {"log", kEvery}, {"logopts", kEvery},
      {"quiet", kEvery}, {"trace", kEvery}, {"verbose", kEvery},
      {"threads", kEvery},
      // Files.
      {"input", kSim | kScore}, {"output", kEvery}, {"accout", kSim | kScore},
      {"minlen", kSim | kPrep}, {"maxlen", kSim | kPrep},
      {"trunclabels", kSim | kPrep},
      {"randseed", kSim | kPrep},
      // The simulation.
      {"mivra_iters", kSim}, {"mivra_nperiter", kSim}, {"k", kSim},
      {"flank", kSim}, {"mivra_minm", kSim}, {"mivra_maxm", kSim},
      // The identity window also bounds --prepare's fake models.
      {"mivra_divlo", kSim | kPrep}, {"mivra_divhi", kSim | kPrep},
      {"mivra_acc", kSim},
      {"mivra_abfactor", kSim}, {"mivra_chab", kSim},
      {"mivra_abnoisepct", kSim}, {"mivra_expab", kSim},
      {"match", kSim}, {"mismatch", kSim}, {"logmemgrows", kSim},
      // What a simulation writes besides the community.
      {"truthout", kSim}, {"depth", kSim}, {"derepout", kSim},
      {"chimera_share", kSim}, {"read_accepted", kSim},
      {"report", kEvery & ~kLearn},
      // The sequencing run of a simulation.
      {"fastqout", kSim}, {"sample_name", kSim}, {"seq_profile", kSim},
      {"read_length", kSim}, {"paired", kSim}, {"readtruth", kSim},
      {"pcr_errors", kSim}, {"pcr_cycles", kSim},
      // Several samples of one community (a simulation).
      {"samples", kSim}, {"sample_names", kSim}, {"shared_pct", kSim},
      {"permuted_pct", kSim}, {"sample_depths", kSim}, {"countout", kSim},
      {"abundanceout", kSim},
      // --prepare.
      {"prepare", kPrep}, {"sample", kPrep}, {"abmodel", kPrep},
      {"abparam", kPrep}, {"abfile", kPrep}, {"mapout", kPrep},
      {"primers", kPrep}, {"primer_maxdiffs", kPrep}, {"trim_primers", kPrep},
      {"amplicon_minlen", kPrep}, {"amplicon_maxlen", kPrep},
      {"fake_models", kPrep}, {"variants", kPrep}, {"variant_diffs", kPrep},
      {"variant_ratio", kPrep},
      // --score.
      {"score", kScore}, {"truth", kScore}, {"score_as", kScore},
      {"scoreout", kScore}, {"score_input", kScore}, {"score_unsure", kScore},
      {"score_partial", kScore}, {"score_denoised", kScore},
      {"score_maxdiffs", kScore},
      // The real-run commands.
      {"learn_profile", kLearn}, {"read_stats", kStats}, {"compare", kStats},
      {"statsout", kStats}, {"nominal_errors", kSim},
  };
  return table;
}

unsigned BitOf(Command command) {
  switch (command) {
    case Command::kSimulate: return kSim;
    case Command::kPrepare: return kPrep;
    case Command::kScore: return kScore;
    case Command::kLearnProfile: return kLearn;
    case Command::kReadStats: return kStats;
  }
  return 0;
}

}  // namespace

const char *CommandName(Command command) {
  switch (command) {
    case Command::kSimulate: return "a simulation";
    case Command::kPrepare: return "--prepare";
    case Command::kScore: return "--score";
    case Command::kLearnProfile: return "--learn_profile";
    case Command::kReadStats: return "--read_stats";
  }
  return "";
}

std::string OptionOwners(const std::string &long_name) {
  const auto found = OwnerTable().find(long_name);
  if (found == OwnerTable().end()) return "";
  std::string owners;
  for (Command command :
       {Command::kSimulate, Command::kPrepare, Command::kScore,
        Command::kLearnProfile, Command::kReadStats}) {
    if ((found->second & BitOf(command)) == 0) continue;
    if (!owners.empty()) owners += " and of ";
    owners += CommandName(command);
  }
  return owners;
}

bool OptionBelongsTo(const std::string &long_name, Command command) {
  const auto found = OwnerTable().find(long_name);
  return found != OwnerTable().end() && (found->second & BitOf(command)) != 0;
}

void RefuseForeignOptions(Command command) {
  for (const std::string &name : GivenOptionNames()) {
    const auto found = OwnerTable().find(name);
    // An option missing from the table is a programming error that the
    // table's test catches; at run time it is let through.
    if (found == OwnerTable().end()) continue;
    if (found->second & BitOf(command)) continue;
    Die("--%s is an option of %s, not of %s", name.c_str(),
        OptionOwners(name).c_str(), CommandName(command));
  }
}

}  // namespace app
