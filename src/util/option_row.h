// The words of an option row (util/option_table.h) beyond its name, value
// and help text: where --help lists the option, which commands take it,
// whether --logopts lists it always, and what a --samples run does with it.
#pragma once

namespace option_row {

// The --help groups, in the order --help and the manual page list them.
enum Group : unsigned {
  kFiles,
  kSimulation,
  kAlignment,
  kBenchmark,
  kSequencing,
  kRealRuns,
  kSamples,
  kOutput,
};
constexpr unsigned kGroupCount = kOutput + 1;

// The commands that take the option, a bit each.
enum Commands : unsigned {
  kSim = 1u << 0,
  kPrep = 1u << 1,
  kScore = 1u << 2,
  kLearn = 1u << 3,  // --learn_profile
  kStats = 1u << 4,  // --read_stats
  kEvery = kSim | kPrep | kScore | kLearn | kStats,
};

// --logopts lists every option of the simulation itself, and the options of
// the tools built around it only when given, so that a plain run logs the
// same lines whatever options are added.
enum Listing { kLogged, kLoggedWhenGiven };

// A simulation's option given to a --samples run is passed on to each
// sample's run as parsed, unless the --samples run sets it per sample
// itself (files, seed, reads, threads) or it is an option of the samples.
// Read only for the options a simulation takes.
enum SamplesRun { kPassedOn, kSetBySamples };

}  // namespace option_row
