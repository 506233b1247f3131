// --model_fold: the models (score/model_search.h) a simulation adds to its
// truth table and --score splits its lines by.
#pragma once

#include <string>
#include <vector>

#include "score/model_search.h"
#include "truth/truth_table.h"

namespace app {

// The search settings --model_fold asks for; dies on a fold below 1.
score::ModelSettings ModelSettingsFromOptions();

// The simulation's truth table, with the model columns when --model_fold
// was given: each record's sequence among those its detector reads by
// default (the dereplicated records with reads, else --output).
void WriteSimulationTruth(const std::string &path,
                          const std::vector<truth::TruthRow> &rows);

// A --samples run's combined truth table with the model columns: each
// row's model over all samples' sequences pooled (the abundances summed,
// as --score sees them), then within the row's own sample, as a detector
// run on each sample alone sees it.
void WriteSamplesTruth(const std::string &path,
                       const std::vector<truth::TruthRow> &rows);

}  // namespace app
