// The end both score commands share once everything is known: the
// --scoreout table, the listener (the --report page), the text on standard
// output and in the log. Nothing is written before it, so a failure leaves
// no half-written table behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "score/score_table.h"

namespace score {

// A species the detector read, for the report's false positives.
struct ReadSpecies {
  std::string label;
  std::string origin;  // as SpeciesOrigins() names it
  double reads = 0;    // its reads, or without --depth its abundance
  bool flagged = false;
};

// What a read pipeline did with the chimeras read: its detector flagged,
// missed (unsure included) or never reached them; and the species lost.
struct PipelineLoss {
  uint64_t flagged = 0, missed = 0, lost_chimeras = 0, lost_species = 0;
};

struct FinishedScore {
  std::string heading;     // the line above the table
  std::string table_text;  // the table as printed
  std::string tsv;         // the table as --scoreout writes it
  std::vector<ScoreLine> lines;  // what the listener hears
  std::vector<ReadSpecies> species;  // may be left empty
  bool species_reads = true;  // their reads, else their abundances
  std::optional<PipelineLoss> loss;  // scores after denoising only
};

// Hears the finished score once the table is written.
using ScoreListener = std::function<void(const FinishedScore &score)>;

// Writes `scoreout_path` (empty: none), tells the listener, prints the
// heading and table and logs them; then the run's finish line.
void WriteScore(const std::string &scoreout_path, const FinishedScore &score,
                const ScoreListener &on_scores);

}  // namespace score
