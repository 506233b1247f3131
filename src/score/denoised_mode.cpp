#include "score/denoised_mode.h"

#include <string>

#include "score/calls.h"
#include "score/denoised_match.h"
#include "score/denoised_models.h"
#include "score/denoised_samples.h"
#include "score/denoised_tally.h"
#include "score/model_sweep.h"
#include "score/detector_input.h"
#include "score/score_calls_options.h"
#include "score/score_heading.h"
#include "truth/truth_table.h"
#include "util/log.h"

namespace score {

namespace {

std::string Count(size_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct SequenceTally {
  size_t exact = 0, inexact = 0, spurious = 0, records = 0;
};

SequenceTally TallySequences(const DenoisedMatch &match) {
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

// A pipeline's sequences are mostly copies of what the run made; when more
// than half match no record read, the truth is almost always another run's
// (another seed or other references), and the few that match would score
// as a perfect detector.
void RefuseMostlySpurious(const ScoreSettings &settings,
                          const DenoisedMatch &match) {
  const size_t spurious = TallySequences(match).spurious;
  const size_t total = match.sequences.size();
  if (settings.spurious_ok || spurious * 2 <= total) return;
  Die("%zu of the %zu sequences of %s match no record read in %s (none "
      "within %u differences): most likely the truth of another run; "
      "--score_spurious_ok scores them anyway",
      spurious, total, settings.denoised_path.c_str(),
      settings.truth_path.c_str(), settings.max_diffs);
}

// How the calls a file cannot make were counted.
std::string UnsureClause(const ScoreSettings &settings, const CallsFile &calls,
                         FastaMeaning meaning) {
  if (ListsRecords(calls.shape))
    return "sequences of " + settings.denoised_path + " missing from " +
           settings.calls_path + MissingCountedAs(meaning);
  return UnsureCallsClause(settings.unsure);
}

// "Scored the 459 records read (the dereplicated records) through the 211
// sequences of denoised.fa the detector read (205 exact, 4 inexact within 3
// differences, 2 spurious) from 211 lines of calls.tsv (vsearch --uchimeout
// table) against truth.tsv; unsure calls (?) counted apart; 250 records
// read lost before the detector (248 chimeras, 2 species)".
std::string DenoisedHeading(const ScoreSettings &settings,
                            const CallsFile &calls, FastaMeaning meaning,
                            const DenoisedMatch &match,
                            const std::vector<DenoisedLine> &lines) {
  const SequenceTally t = TallySequences(match);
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
                     " of " + settings.denoised_path + " the detector read (";
  if (t.records != match.sequences.size())
    text += Count(t.records, "record", "records") +
            ", those with the same letters counted once; ";
  text += std::to_string(t.exact) + " exact, " + std::to_string(t.inexact) +
          " inexact within " + Count(settings.max_diffs, "difference", "differences") +
          ", " + std::to_string(t.spurious) + " spurious)";
  text += " from " + CallsSourceClause(calls, meaning, settings.calls_path) +
          " against " + settings.truth_path + "; " +
          UnsureClause(settings, calls, meaning);
  const DenoisedCounts &all = lines.front().denoised;
  text += "; " + std::to_string(all.lost_chimeras + all.lost_species) +
          " records read lost before the detector (" +
          Count(all.lost_chimeras, "chimera", "chimeras") + ", " +
          std::to_string(all.lost_species) + " species)";
  if (match.uncalled > 0)
    text += "; " + std::to_string(match.uncalled) +
            " sequences not called and not scored (--score_partial)";
  return text;
}

CallsFile ReadDenoised(const std::string &path) {
  CallsFile denoised = ReadCalls(path);
  // DADA2's sequence table before removeBimeraDenovo lists them too.
  if (!ListsRecords(denoised.shape))
    Die("--score_denoised %s is a %s; it takes the FASTA (or sequence table) "
        "of the sequences the detector read",
        path.c_str(), CallsShapeName(denoised.shape));
  return denoised;
}

}  // namespace

int RunDenoisedScore(const ScoreSettings &settings,
                     const ScoreListener &on_scores) {
  const std::string &calls_path = settings.calls_path;
  const std::string &denoised_path = settings.denoised_path;
  const CallsFile calls = ReadCalls(calls_path);
  const CallsFile denoised = ReadDenoised(denoised_path);
  // A pipeline that made no sequence leaves its detector nothing to call;
  // otherwise an empty file is a detector that failed.
  if (calls.calls.empty() && !denoised.calls.empty())
    Die("%s is empty but the detector read %zu sequences of %s: no call shows "
        "that the detector ran to the end",
        calls_path.c_str(), denoised.calls.size(), denoised_path.c_str());
  FastaMeaning meaning = FastaMeaning::kKept;
  if (!calls.calls.empty() || settings.score_as) {
    meaning = CallsMeaning(settings, calls);
    CheckFastaOptions(settings, calls, meaning);
  }
  const std::vector<truth::TruthRow> truth =
      truth::ReadTruthTable(settings.truth_path);
  if (InputRows(truth, DetectorInput::kDerep).empty())
    Die("--score_denoised: %s has no records read (the simulation was run "
        "without --depth, or no record was read); a pipeline's sequences are "
        "matched to the records read",
        settings.truth_path.c_str());
  // Pairs that never merged, or a filter that kept no read, leave the
  // pipeline nothing: a failed pipeline far more often than a result.
  if (denoised.calls.empty())
    Warning("Nothing reached the detector: %s holds no sequence, so every "
            "record read counts as lost before it",
            denoised_path.c_str());
  DenoisedMatchOptions options;
  options.meaning = meaning;
  options.unsure = settings.unsure;
  options.partial = settings.partial;
  options.max_diffs = settings.max_diffs;
  DenoisedMatch match = MatchDenoisedCalls(truth, denoised, calls, options,
                                           denoised_path, calls_path);
  RefuseMostlySpurious(settings, match);
  PlaceInSamples(truth, denoised, calls, options, denoised_path, calls_path,
                 match);
  std::vector<DenoisedLine> lines = TallyDenoised(truth, match);
  for (DenoisedLine &line : TallyDenoisedSamples(truth, match))
    lines.push_back(std::move(line));

  // Everything is known before anything is written.
  std::string heading = DenoisedHeading(settings, calls, meaning, match, lines);
  if (settings.model) {
    const std::vector<ModelKind> models =
        DenoisedSequenceModels(match, denoised, *settings.model, denoised_path);
    for (DenoisedLine &line : TallyDenoisedModels(truth, match, models))
      lines.push_back(std::move(line));
    heading += DenoisedFindableClause(truth, match, models, settings.model->fold);
  }
  std::string table_text = FormatDenoisedText(lines);
  if (!settings.sweep_folds.empty())
    table_text += SweepOutput(
        ModelSweepTableOf(settings.sweep_folds,
                          [&](double fold) {
                            ModelSettings at_fold;
                            at_fold.fold = fold;
                            return ScoreLinesOf(TallyDenoisedModels(
                                truth, match,
                                DenoisedSequenceModels(match, denoised, at_fold,
                                                       denoised_path)));
                          }),
        settings.sweepout_path);
  FinishedScore finished{heading, table_text,
                         FormatDenoisedTsv(lines), ScoreLinesOf(lines), {},
                         true, std::nullopt};
  // The first line is "all": every record read.
  const DenoisedLine &all = lines.front();
  finished.loss = PipelineLoss{all.score.counts.tp,
                               all.score.counts.fn + all.denoised.unsure_chimeras,
                               all.denoised.lost_chimeras, all.denoised.lost_species};
  WriteScore(settings.scoreout_path, finished, on_scores);
  return 0;
}

}  // namespace score
