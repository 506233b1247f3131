/*
 * Runs a multi-sample simulation: loads the reference community and its starting abundances, plans
 * which species each sample holds, gives each sample its own folder, seed and species file, runs
 * every sample as a child process of this program, then merges their files in sample order.
 * Control goes PrepareSamples, RunSamples, RelayWarnings, CombineSamples, AppendSampleLogs, and
 * the work folder is removed only after the last sample file has been read. The SampleRun vector
 * is the shared state: preparation fills it, combining adds each tally, and the summary reads
 * both. FASTQ and read truth are staged last, shifting read ids by the same per-sample offsets.
 */
#include "samples/samples_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "io/block_writer.h"
#include "io/line_reader.h"
#include "io/output_stream.h"
#include "reads/fastq_folder.h"
#include "reads/fastq_read_ids.h"
#include "reads/read_names.h"
#include "reads/seq_profile.h"
#include "reads/sequencing_run.h"
#include "samples/child_runs.h"
#include "samples/combine_outputs.h"
#include "samples/read_truth_rows.h"
#include "samples/sample_depths.h"
#include "samples/sample_labels.h"
#include "samples/sample_plan.h"
#include "samples/sample_run_args.h"
#include "samples/sample_species.h"
#include "samples/sample_tables.h"
#include "seq/seqdb.h"
#include "sim/community.h"
#include "truth/truth_table.h"
#include "util/files.h"
#include "util/log.h"
#include "util/progress.h"
#include "util/thread_count.h"

namespace samples {

namespace {

// Only stderr lines that begin with this mark are relayed; the mark is stripped before the line is
// passed on.
constexpr const char *kWarningMark = "WARNING: ";

// Everything known about one sample before and after its run.
struct SampleRun {
  std::string name;
  // From SampleSeed(randseed, k); passed to the sample's run and named in its log header and in
  // any error.
  uint32_t seed = 0;
  unsigned depth = 0;  // 0: no reads
  std::string folder;  // its own, inside the run's private folder
  SampleRunFiles files;
  // The reference index of each species in the sample's species file, in file order; its size is
  // the species count that is logged and summarised.
  std::vector<unsigned> reference_of_local;
  // Filled only while combining, by AppendFasta on the output file and AppendDerep on the derep
  // file; PrintSummary reads it.
  SampleTally tally;
};

// Joins the file's lines with a '\n' after each, so any non-empty result ends in a newline; used
// for a failed sample's stderr.
std::string ReadWhole(const std::string &path) {
  std::string text;
  io::LineReader lines = io::LineReader::OfFile(path);
  std::string_view line;
  while (lines.Next(line)) {
    text.append(line);
    text += '\n';
  }
  return text;
}

// The reads of each sample: the --sample_depths table, --depth for every
// one, or none (an empty vector) without reads. The table is read here,
// once the reference is loaded, so its errors come in the run's order.
std::vector<unsigned> SampleDepths(const SamplesSettings &settings) {
  // A depths table wins over --depth when both are set.
  if (settings.depths_given)
    return ReadSampleDepths(settings.depths_file, settings.names);
  if (settings.depth_given)
    return std::vector<unsigned>(settings.names.size(), settings.depth);
  return {};
}

// The plan of every sample and the species file of each, in the folder.
std::vector<SampleRun> PrepareSamples(const SamplesSettings &settings,
                                      const SeqDB &reference,
                                      const std::vector<float> &abundances,
                                      const std::string &folder,
                                      SampleSources &plan) {
  const std::vector<std::string> &names = settings.names;
  // Depths are read before the plan is made, so a bad table stops the run before any folder is
  // created.
  const std::vector<unsigned> depths = SampleDepths(settings);
  const unsigned sample_count = unsigned(names.size());
  SamplePlanRequest request;
  request.abundances = abundances;
  request.samples = sample_count;
  request.shared_pct = settings.shared_pct;
  request.permuted_pct = settings.permuted_pct;
  request.seed = PlanSeed(settings.randseed);
  // plan[k] holds one entry per reference species, kAbsent where sample k lacks it; the caller's
  // plan is filled here because the abundance table needs it later.
  plan = PlanSampleAbundances(request);
  std::vector<SampleRun> runs(names.size());
  for (size_t k = 0; k < runs.size(); ++k) {
    SampleRun &run = runs[k];
    run.name = names[k];
    run.seed = SampleSeed(settings.randseed, unsigned(k));
    run.depth = depths.empty() ? 0 : depths[k];
    // Every entry absent means the sample would be empty; the message gives the species left
    // unshared, the species count minus PercentOf(count, --shared_pct).
    if (std::count(plan[k].begin(), plan[k].end(), kAbsent) ==
        long(plan[k].size()))
      Die("Sample %s holds no species: --shared_pct %u leaves %u species "
          "that are not shared for %u samples",
          run.name.c_str(), settings.shared_pct,
          unsigned(plan[k].size()) -
              PercentOf(unsigned(plan[k].size()), settings.shared_pct),
          sample_count);
    // Named by the sample's index rather than its name, so any sample name gives a valid path;
    // mkdir fails if the folder already exists.
    run.folder = folder + "/" + std::to_string(k);
    if (mkdir(run.folder.c_str(), 0700) != 0)
      Die("Cannot create %s: %s", run.folder.c_str(),
          SystemReason(errno).c_str());
    run.files = SampleRunFilesIn(run.folder);
    // Writes the species file the child run reads and returns how its local species map back to
    // the reference.
    run.reference_of_local =
        WriteSampleSpecies(run.files.species, reference, plan[k]);
  }
  return runs;
}

// Runs every sample; a failed one ends the run with what it said.
void RunSamples(const SamplesSettings &settings, std::vector<SampleRun> &runs) {
  const unsigned cores =
      RunThreadCount(settings.threads, settings.one_thread_only);
  // At most one child per core and never more children than samples, but at least one.
  const unsigned parallel =
      std::max(1u, std::min(cores, unsigned(runs.size())));
  // Cores are split evenly, rounding down: 8 cores and 3 samples run 3 children of 2 threads each;
  // 2 cores and 5 samples run 2 children of 1 thread.
  const unsigned threads_each = std::max(1u, cores / parallel);
  std::vector<ChildJob> jobs;
  for (SampleRun &run : runs)
    jobs.push_back({SampleRunArgs(settings, run.files, run.name, run.seed,
                                  run.depth, threads_each),
                    run.folder + "/stdout.txt", run.folder + "/stderr.txt"});
  unsigned done = 0;
  // jobs.size() stands for no failure; RunChildren sets it to the index of the failed job.
  size_t failed = jobs.size();
  const std::vector<ChildEnd> ends = RunChildren(
      jobs, parallel, failed, [&](size_t) {
        ++done;
        // done - 1 is the index of the step just finished, done the count shown.
        ProgressStep(done - 1, unsigned(runs.size()), "Samples, %u of %u done",
                     done, unsigned(runs.size()));
      });
  if (failed == jobs.size()) return;
  const SampleRun &run = runs[failed];
  const ChildEnd &end = ends[failed];
  // When the child did not exit normally, status holds the signal that ended it.
  if (!end.exited)
    Die("Sample %s (--randseed %u): its run ended by signal %d", run.name.c_str(),
        run.seed, end.status);
  // ChildMessage picks the error out of the child's whole stderr; an empty result falls back to a
  // generic message.
  const std::string said =
      ChildMessage(ReadWhole(jobs[failed].stderr_path));
  Die("Sample %s (--randseed %u): %s", run.name.c_str(), run.seed,
      said.empty() ? "its run failed without a message" : said.c_str());
}

// A sample's warnings, passed on under its name.
void RelayWarnings(const SampleRun &run) {
  io::LineReader lines = io::LineReader::OfFile(run.folder + "/stderr.txt");
  std::string_view line;
  // Compares only the line's first bytes, so a mark later in a line is not relayed.
  while (lines.Next(line))
    if (line.compare(0, strlen(kWarningMark), kWarningMark) == 0)
      Warning("Sample %s: %s", run.name.c_str(),
              std::string(line.substr(strlen(kWarningMark))).c_str());
}

// Where each sample's reads start on the run's flow cell: after the tiles
// of the samples before it, so ids never repeat across the samples (the
// first sample's are those of a plain run).
std::vector<uint64_t> FirstReadOfSamples(const std::vector<SampleRun> &runs) {
  // Example: if sample 0 needs 2 tiles and sample 1 needs 1, sample 1 starts at 2 ×
  // kClustersPerTile and sample 2 at 3 × kClustersPerTile.
  std::vector<uint64_t> first(runs.size());
  uint64_t tiles = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    first[k] = tiles * reads::kClustersPerTile;
    tiles += reads::TilesOfReads(runs[k].depth);
  }
  return first;
}

// Each sample's FASTQ files, written in its private folder, copied into
// --fastqout as outputs of this run, its read ids moved to its tiles.
void StageSampleFastq(const SamplesSettings &settings,
                      const std::vector<SampleRun> &runs) {
  reads::MakeFastqFolder(settings.fastqout);
  const std::vector<uint64_t> first_read = FirstReadOfSamples(runs);
  const reads::SeqProfile *profile = settings.profile;
  // Rewriting ids runs in the background only when more than one thread is allowed.
  const bool background =
      RunThreadCount(settings.threads, settings.one_thread_only) > 1;
  for (size_t k = 0; k < runs.size(); ++k) {
    const SampleRun &run = runs[k];
    // A sample without reads has no FASTQ files to stage.
    if (run.depth == 0) continue;
    // The sample's own run wrote S1; in the run of all samples it is the
    // sample's place in --sample_names.
    const std::vector<std::string> from =
        reads::FastqFiles(run.files.fastq, run.name, settings.paired);
    // The target files carry the sample's 1-based place, while the source names are those the
    // child wrote.
    const std::vector<std::string> to = reads::FastqFiles(
        settings.fastqout, run.name, settings.paired, unsigned(k + 1));
    for (size_t i = 0; i < from.size(); ++i) {
      // An offset of zero needs no id rewrite, so the file is copied as it is.
      if (first_read[k] == 0)
        io::CopyToOutput(from[i], to[i]);
      else
        reads::CopyFastqMovingReadIds(from[i], to[i], profile, first_read[k],
                                      background);
    }
  }
}

// The read truth row `line` with its id (the first column) made `id`.
void ReplaceReadId(std::string_view line, const std::string &id,
                   std::string &out) {
  out.assign(id);
  // Keeps everything from the first tab on, tab included, so only the first column changes.
  out.append(line.substr(line.find('\t')));
}

// Each sample's read truth in turn, its keys those of the combined truth
// and its ids those of the sample's FASTQ files.
void StageReadTruth(const SamplesSettings &settings,
                    const std::vector<SampleRun> &runs) {
  io::BlockWriter writer(settings.readtruth,
                         io::CompressionForName(settings.readtruth), false);
  std::string_view header = reads::ReadTruthHeaderLine();
  // Removed so CombinedReadTruthHeader can extend the line before the newline is added back.
  header.remove_suffix(1);  // its '\n'
  writer.text() += CombinedReadTruthHeader(header) + '\n';
  const std::vector<uint64_t> first_read = FirstReadOfSamples(runs);
  const reads::SeqProfile *profile = settings.profile;
  TruthOffsets before;
  std::string moved;
  for (size_t k = 0; k < runs.size(); ++k) {
    const SampleRun &run = runs[k];
    if (run.depth == 0) continue;
    // Rows get consecutive ids from the sample's first read, using the same profile as
    // StageSampleFastq, so the n-th row carries the n-th id of the staged FASTQ.
    uint64_t read = first_read[k];
    ForEachCombinedReadTruthRow(
        run.files.readtruth, run.name, before, [&](std::string_view line) {
          ReplaceReadId(line, reads::ReadId(profile, read++), moved);
          writer.text() += moved;
          writer.text() += '\n';
          writer.RecordDone();
        });
    // Adds this sample's output and accout record counts, so the next sample's truth keys follow
    // on from them in the combined files.
    const TruthOffsets counts = TruthRecordCounts(run.files.truth);
    before.output += counts.output;
    before.accout += counts.accout;
  }
  writer.Finish();
}

// Every combined file is an output of the run: they go into place together
// once all are complete.
void CombineSamples(const SamplesSettings &settings,
                    std::vector<SampleRun> &runs, const SeqDB &reference,
                    const SampleSources &plan) {
  std::vector<std::string> names;
  for (const SampleRun &run : runs) names.push_back(run.name);
  // An empty file name gives a null FILE, and the matching append is skipped.
  auto create = [](const std::string &file) -> FILE * {
    return file.empty() ? nullptr : io::CreateOutputFile(file);
  };
  FILE *output = create(settings.output);
  FILE *accout = create(settings.accout);
  FILE *derep = create(settings.derepout);
  // With a truth writer, rows from every sample are gathered and written once at the end;
  // otherwise the header is written now and rows are appended sample by sample.
  const bool truth_whole = !settings.truthout.empty() && settings.truth_writer;
  FILE *truth = truth_whole ? nullptr : create(settings.truthout);
  if (truth != nullptr) truth::WriteTruthHeader(truth, truth::TruthSamples::kColumn);
  std::vector<truth::TruthRow> truth_rows;
  std::unique_ptr<CountTable> counts;
  if (!settings.countout.empty()) counts = std::make_unique<CountTable>(names);
  TruthOffsets offsets;
  for (unsigned k = 0; k < runs.size(); ++k) {
    SampleRun &run = runs[k];
    // Maps the sample's local record and species names to those of the combined files, through
    // reference_of_local.
    const SampleNames renames(run.name, run.reference_of_local);
    // accout records go into a throwaway tally, so a sample's tally counts only its output and
    // derep records.
    SampleTally ignored;
    if (output != nullptr) AppendFasta(output, run.files.output, renames, run.tally);
    if (accout != nullptr) AppendFasta(accout, run.files.accout, renames, ignored);
    // Derep is read only for samples with reads and only when --derepout or --countout needs it; k
    // picks the sample's column in the count table.
    if (run.depth != 0 && settings.WantsSampleDerep())
      AppendDerep(derep, run.files.derep, renames, k, counts.get(), run.tally);
    // offsets carries over from sample to sample in both truth paths, so each sample's keys start
    // after the previous ones.
    if (truth != nullptr) AppendTruth(truth, run.files.truth, renames, offsets);
    if (truth_whole) {
      std::vector<truth::TruthRow> rows =
          CombinedTruthRows(run.files.truth, renames, offsets);
      std::move(rows.begin(), rows.end(), std::back_inserter(truth_rows));
    }
  }
  // Closed only after every sample has been appended, so the files go into place together.
  for (FILE *f : {output, accout, derep, truth}) io::CloseOutputFile(f);
  if (truth_whole) settings.truth_writer(settings.truthout, truth_rows);
  auto write_text = [](const std::string &file, const std::string &text) {
    FILE *f = io::CreateOutputFile(file);
    WriteStdioFile(f, text.data(), int(text.size()));
    io::CloseOutputFile(f);
  };
  // The count table is written only after the loop, once every sample's derep has added its
  // column.
  if (counts) write_text(settings.countout, counts->Text());
  if (settings.WantsFastq()) StageSampleFastq(settings, runs);
  if (settings.WantsReadTruth()) StageReadTruth(settings, runs);
  if (!settings.abundanceout.empty())
    write_text(settings.abundanceout, AbundanceTableText(reference, plan, names));
}

// Each sample's own log, after the run's, under its name.
void AppendSampleLogs(const std::vector<SampleRun> &runs) {
  // Without a log stream, the sample logs are not read at all.
  if (GetLogStream() == nullptr) return;
  for (const SampleRun &run : runs) {
    Log("\n--- Sample %s (--randseed %u) ---\n", run.name.c_str(), run.seed);
    io::LineReader lines = io::LineReader::OfFile(run.files.log);
    std::string_view line;
    while (lines.Next(line)) Log("%s\n", std::string(line).c_str());
  }
}

void PrintSummary(const SamplesSettings &settings,
                  const std::vector<SampleRun> &runs) {
  if (settings.quiet) return;
  // Whether reads are shown is taken from the first sample's depth, together with whether derep
  // files were read.
  const bool reads = runs.front().depth != 0 && settings.WantsSampleDerep();
  fprintf(stderr, "\nSummary of %u samples, each its own run\n",
          unsigned(runs.size()));
  fprintf(stderr, "  %-12s %10s %8s %9s %10s\n", "sample", "randseed",
          "species", "chimeras", "reads");
  for (const SampleRun &run : runs) {
    // Chimeras are counted only while appending --output, so without it the column shows "-".
    const std::string chimeras =
        settings.output.empty() ? "-" : std::to_string(run.tally.chimeras);
    const std::string read_text = reads ? std::to_string(run.tally.reads) : "-";
    fprintf(stderr, "  %-12s %10u %8u %9s %10s\n", run.name.c_str(), run.seed,
            unsigned(run.reference_of_local.size()), chimeras.c_str(),
            read_text.c_str());
  }
}

}  // namespace

int RunSamplesSimulation(const SamplesSettings &settings) {
  SeqDB reference;
  // The reference and its abundances are loaded once here; each sample's share is derived from
  // them in PrepareSamples.
  LoadSpecies(settings.params, reference);
  std::vector<float> abundances;
  SetInitialAbundances(settings.params.Abundance, reference, abundances);
  const std::string folder = MakeWorkFolder();
  SampleSources plan;
  std::vector<SampleRun> runs = PrepareSamples(settings, reference, abundances, folder, plan);
  for (const SampleRun &run : runs)
    Log("Sample %s: --randseed %u, %u species, %u reads\n", run.name.c_str(),
        run.seed, unsigned(run.reference_of_local.size()), run.depth);
  // Returns only when every sample succeeded; a failed sample ends the process inside RunSamples.
  RunSamples(settings, runs);
  // Warnings are relayed after all samples end, in sample order, not as each sample finishes.
  for (const SampleRun &run : runs) RelayWarnings(run);
  CombineSamples(settings, runs, reference, plan);
  AppendSampleLogs(runs);
  // Comes after AppendSampleLogs, which still reads each sample's log from the work folder.
  RemoveWorkFolder();
  LogFinished();
  // Goes to stderr after the log is finished, so the summary is not in the log.
  PrintSummary(settings, runs);
  return 0;
}

}  // namespace samples
