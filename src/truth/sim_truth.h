// The truth of a simulation run: every record it wrote to --output and
// --accout as a truth-table row, built from the chimeras the run committed
// and the final community, never by re-reading labels or files.
#pragma once

#include <string>
#include <vector>

#include "truth/truth_table.h"
#include "sim/committed_chimera.h"
#include "sim/run.h"

namespace truth {

// An abundance the run used, as the truth table's sim_abundance column
// writes it: the fewest significant digits that read back as the same
// float, so that the figure is exact and still short.
std::string SimAbundanceText(float abundance);

// Keeps what the truth needs of each committed chimera: the joined ones (in
// order, the chimeras of --output after the species) and the accepted ones
// (in order, the records of --accout). Discarded ones appear nowhere.
class SimTruth {
 public:
  void Add(const CommittedChimera &record);

  // The rows of the run's files: the final community's records in order
  // under the labels in `output_labels` (empty on the accept-limit stop,
  // or without --output), then, with `with_accout`, the accepted chimeras.
  // Reads and derep columns are left for the caller; the skew columns hold
  // the simulated abundances (the final community's, a chimera of
  // --accout its own when made), none on the accept-limit stop.
  std::vector<TruthRow> Rows(const RunFinish &finish,
                             const std::vector<std::string> &output_labels,
                             bool with_accout) const;

 private:
  struct Chimera {
    unsigned iteration = 0;
    std::string label;
    std::string sequence;
    std::vector<Seg> segs;
    std::vector<double> identities;  // one per segment
    float top = 0.0f;
    unsigned top_species = 0;
    float abundance = 0.0f;  // when it was made
  };

  // `abundance` is the chimera's own; `species_abundances` those of the
  // final community (null when there is none).
  static TruthRow ChimeraRow(const Chimera &chimera, const std::string &file,
                             unsigned index, float abundance,
                             const std::vector<float> *species_abundances);

  std::vector<Chimera> joined_;
  std::vector<Chimera> accepted_;
};

}  // namespace truth
