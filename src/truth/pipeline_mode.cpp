/*
 * Scores a read pipeline's chimera detector by matching the denoised sequences it read, and its
 * calls on them, to the truth records read. RunPipelineScore checks the options, reads the calls
 * and the denoised file, works out what a FASTA of calls means, and reads the truth. It then
 * matches the sequences, places them in samples and tallies the overall and per-sample lines. The
 * heading and text are fully built before any output: the TSV goes to --scoreout, the listener
 * gets the lines and heading, and the text goes to stdout and the log.
 */
#include "truth/pipeline_mode.h"

#include <cstdio>
#include <string>

#include "io/output_stream.h"
#include "truth/calls.h"
#include "truth/detector_input.h"
#include "truth/pipeline_match.h"
#include "truth/pipeline_samples.h"
#include "truth/pipeline_tally.h"
#include "truth/score_calls_options.h"
#include "truth/score_heading.h"
#include "truth/truth_table.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace truth {

namespace {

// Beyond a few differences a sequence is no longer a slightly wrong copy
// of a record but something else (a chimera of two records differs from
// its top parent by 3% or more); the band also grows with the limit.
constexpr unsigned kMostScoreDiffs = 20;

// Count(1, "record", "records") gives "1 record"; 0 or 2 take the plural.
std::string Count(size_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct SequenceTally {
  size_t exact = 0, inexact = 0, spurious = 0, records = 0;
};

// Each denoised sequence is counted once: spurious when it matched no record, exact at zero
// differences, otherwise inexact. `records` sums each sequence's record count, so it exceeds the
// sequence count when records share letters.
SequenceTally TallySequences(const PipelineMatch &match) {
  SequenceTally t;
  for (const DenoisedSequence &sequence : match.sequences) {
    t.records += sequence.records;
    if (!sequence.match.Found())
      ++t.spurious;
    else
      ++(sequence.match.diffs == 0 ? t.exact : t.inexact);
  }
  return t;
}

// How the calls a file cannot make were counted.
std::string UnsureClause(const CallsFile &calls, FastaMeaning meaning) {
  // A calls file that lists records leaves uncalled the denoised sequences it lacks, and the
  // clause says how those were counted. A table instead gets the clause for its '?' calls.
  if (ListsRecords(calls.shape))
    return "sequences of " + opt_score_denoised + " missing from " + opt_score +
           MissingCountedAs(meaning);
  return UnsureCallsClause(UnsureOption());
}

// "Scored the 459 records read (the dereplicated records) through the 211
// sequences of denoised.fa the detector read (205 exact, 4 inexact within 3
// differences, 2 spurious) from 211 lines of calls.tsv (vsearch --uchimeout
// table) against truth.tsv; unsure calls (?) counted apart; 250 records
// read lost before the detector (248 chimeras, 2 species)".
std::string PipelineHeading(const CallsFile &calls, FastaMeaning meaning,
                            const PipelineMatch &match,
                            const std::vector<PipelineLine> &lines) {
  const SequenceTally t = TallySequences(match);
  // When more records were read than there are read rows, records with the same letters were
  // pooled. Example: 459 records over 450 rows makes the heading say "450 sequences" and add "459
  // records".
  const bool pooled = match.read_records != match.read_rows.size();
  std::string text =
      "Scored the " +
      (pooled ? Count(match.read_rows.size(), "sequence", "sequences")
              : Count(match.read_rows.size(), "record", "records")) +
      " read (" + DetectorInputText(DetectorInput::kDerep) +
      (pooled ? ": " + Count(match.read_records, "record", "records") +
                    ", those with the same letters counted once"
              : "") +
      ") through the " +
                     Count(match.sequences.size(), "sequence", "sequences") +
                     " of " + opt_score_denoised + " the detector read (";
  if (t.records != match.sequences.size())
    text += Count(t.records, "record", "records") +
            ", those with the same letters counted once; ";
  text += std::to_string(t.exact) + " exact, " + std::to_string(t.inexact) +
          " inexact within " + Count(opt_score_maxdiffs, "difference", "differences") +
          ", " + std::to_string(t.spurious) + " spurious)";
  text += " from " + CallsSourceClause(calls, meaning, opt_score) + " against " +
          opt_truth + "; " + UnsureClause(calls, meaning);
  // The lost counts come from the first tallied line, which comes from TallyPipeline ahead of the
  // per-sample lines.
  const PipelineCounts &all = lines.front().pipeline;
  text += "; " + std::to_string(all.lost_chimeras + all.lost_species) +
          " records read lost before the detector (" +
          Count(all.lost_chimeras, "chimera", "chimeras") + ", " +
          std::to_string(all.lost_species) + " species)";
  if (match.uncalled > 0)
    text += "; " + std::to_string(match.uncalled) +
            " sequences not called and not scored (--score_partial)";
  return text;
}

CallsFile ReadDenoised() {
  CallsFile denoised = ReadCalls(opt_score_denoised);
  // DADA2's sequence table before removeBimeraDenovo lists them too.
  if (!ListsRecords(denoised.shape))
    Die("--score_denoised %s is a %s; it takes the FASTA (or sequence table) "
        "of the sequences the detector read",
        opt_score_denoised.c_str(), CallsShapeName(denoised.shape));
  return denoised;
}

}  // namespace

bool PipelineScoreRequested() {
  // Either option selects this mode, so --score_maxdiffs alone still reaches CheckPipelineOptions
  // and dies there.
  return optgiven_score_denoised || optgiven_score_maxdiffs;
}

void CheckPipelineOptions() {
  if (!optgiven_score_denoised)
    Die("--score_maxdiffs goes with --score_denoised, the sequences a read "
        "pipeline's detector read");
  if (opt_score_denoised.empty())
    Die("--score_denoised needs the FASTA of the sequences the detector read");
  if (optgiven_score_input)
    Die("--score_input names records of the simulation as the detector's "
        "input; with --score_denoised it read the pipeline's sequences: give "
        "one of the two");
  // Caps the difference band at kMostScoreDiffs; a larger limit would pass off other sequences as
  // copies.
  if (opt_score_maxdiffs > kMostScoreDiffs)
    Die("--score_maxdiffs %u is above %u: a sequence that far from every "
        "record is not a copy of one",
        opt_score_maxdiffs, kMostScoreDiffs);
}

int RunPipelineScore(const ScoreListener &on_scores) {
  CheckPipelineOptions();
  const CallsFile calls = ReadCalls(opt_score);
  // ReadDenoised dies unless the file's shape lists records.
  const CallsFile denoised = ReadDenoised();
  // A pipeline that made no sequence leaves its detector nothing to call;
  // otherwise an empty file is a detector that failed.
  if (calls.calls.empty() && !denoised.calls.empty())
    Die("%s is empty but the detector read %zu sequences of %s: no call shows "
        "that the detector ran to the end",
        opt_score.c_str(), denoised.calls.size(), opt_score_denoised.c_str());
  // The meaning stays kKept unless there are calls or --score_as was given. So an empty calls file
  // without --score_as skips CallsMeaning and CheckFastaOptions.
  FastaMeaning meaning = FastaMeaning::kKept;
  if (!calls.calls.empty() || optgiven_score_as) {
    meaning = CallsMeaning(calls);
    CheckFastaOptions(calls, meaning);
  }
  const std::vector<TruthRow> truth = ReadTruthTable(opt_truth);
  // Sequences can be matched only to records read, so a truth table without any rules out this
  // mode.
  if (InputRows(truth, DetectorInput::kDerep).empty())
    Die("--score_denoised: %s has no records read (the simulation was run "
        "without --depth, or no record was read); a pipeline's sequences are "
        "matched to the records read",
        opt_truth.c_str());
  PipelineMatchOptions options;
  options.meaning = meaning;
  options.unsure = UnsureOption();
  options.partial = optgiven_score_partial;
  options.max_diffs = opt_score_maxdiffs;
  PipelineMatch match = MatchPipelineCalls(truth, denoised, calls, options,
                                           opt_score_denoised, opt_score);
  // Runs after matching and updates `match` in place, before either tally reads it.
  PlaceInSamples(truth, denoised, calls, options, opt_score_denoised, opt_score,
                 match);
  std::vector<PipelineLine> lines = TallyPipeline(truth, match);
  // Per-sample lines follow the overall ones, so the overall line stays first.
  for (PipelineLine &line : TallyPipelineSamples(truth, match))
    lines.push_back(std::move(line));

  // Everything is known before anything is written.
  const std::string heading = PipelineHeading(calls, meaning, match, lines);
  const std::string text = heading + "\n\n" + FormatPipelineText(lines);
  if (!opt_scoreout.empty()) {
    const std::string tsv = FormatPipelineTsv(lines);
    FILE *f = io::CreateOutputFile(opt_scoreout);
    WriteStdioFile(f, tsv.data(), int(tsv.size()));
    io::CloseOutputFile(f);
  }
  // The listener is optional and is skipped when empty.
  if (on_scores) on_scores(ScoreLinesOf(lines), heading);
  fputs(text.c_str(), stdout);
  Log("%s", text.c_str());
  LogFinished();
  return 0;
}

}  // namespace truth
