/*
 * Runs a --samples simulation. Each sample is planned and given its own numbered folder under a
 * private work folder. It is run as a child process, and its files are then merged into the run's
 * requested outputs. RunSamplesSimulation fixes the order: prepare, run, relay warnings, combine,
 * append logs, remove the work folder, print the summary. SampleRun carries each sample's name,
 * seed, depth, folder, file paths and local-to-reference species map through every step.
 * CombineSamples fills each tally, which PrintSummary reads. FastQ ids and read truth ids are
 * shifted by FirstReadOfSamples so that each sample takes the tiles after those of the samples
 * before it.
 */
#include "app/samples_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core_params.h"
#include "app/run_features.h"
#include "app/sequencing_feature.h"
#include "app/samples_options.h"
#include "io/block_writer.h"
#include "io/line_reader.h"
#include "io/output_stream.h"
#include "reads/fastq_read_ids.h"
#include "reads/read_names.h"
#include "reads/seq_profile.h"
#include "reads/sequencing_run.h"
#include "samples/child_runs.h"
#include "samples/combine_outputs.h"
#include "samples/read_truth_rows.h"
#include "samples/sample_labels.h"
#include "samples/sample_plan.h"
#include "samples/sample_species.h"
#include "samples/sample_tables.h"
#include "seq/seqdb.h"
#include "sim/community.h"
#include "sim/scoring_pool.h"
#include "truth/truth_table.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"
#include "util/progress.h"

namespace app {

namespace {

// Prefix of a child's stderr line that RelayWarnings passes on; the prefix is stripped before the
// line is reported under the sample's name.
constexpr const char *kWarningMark = "WARNING: ";

// Everything known about one sample before and after its run.
struct SampleRun {
  std::string name;
  // From SampleSeed(opt_randseed, index); shown in messages as the sample's --randseed.
  uint32_t seed = 0;
  unsigned depth = 0;  // 0: no reads
  std::string folder;  // its own, inside the run's private folder
  SampleRunFiles files;
  // Returned by WriteSampleSpecies; its size is the species count that is logged and summarized,
  // and it feeds the renames in CombineSamples.
  std::vector<unsigned> reference_of_local;
  // Filled by CombineSamples from the --output FASTA and the derep file; read by PrintSummary.
  samples::SampleTally tally;
};

// Every line gets a '\n' appended, so a last line without one gains it.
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

// The plan of every sample and the species file of each, in the folder.
std::vector<SampleRun> PrepareSamples(const SeqDB &reference,
                                      const std::vector<float> &abundances,
                                      const std::string &folder,
                                      samples::SampleSources &plan) {
  const std::vector<std::string> names = SampleNamesFromOptions();
  // An empty depth list leaves every sample at depth 0, which means no reads.
  const std::vector<unsigned> depths = SampleDepthsFromOptions(names);
  samples::SamplePlanRequest request;
  request.abundances = abundances;
  request.samples = opt_samples;
  request.shared_pct = opt_shared_pct;
  request.permuted_pct = opt_permuted_pct;
  // The plan's seed comes from PlanSeed, while each sample's own seed comes from SampleSeed with
  // its index; both are derived from the same --randseed.
  request.seed = samples::PlanSeed(opt_randseed);
  plan = samples::PlanSampleAbundances(request);
  std::vector<SampleRun> runs(names.size());
  for (size_t k = 0; k < runs.size(); ++k) {
    SampleRun &run = runs[k];
    run.name = names[k];
    run.seed = samples::SampleSeed(opt_randseed, unsigned(k));
    run.depth = depths.empty() ? 0 : depths[k];
    // A sample whose every plan entry is kAbsent dies. The message gives the unshared species as
    // the species count minus PercentOf(count, --shared_pct).
    if (std::count(plan[k].begin(), plan[k].end(), samples::kAbsent) ==
        long(plan[k].size()))
      Die("Sample %s holds no species: --shared_pct %u leaves %u species "
          "that are not shared for %u samples",
          run.name.c_str(), opt_shared_pct,
          unsigned(plan[k].size()) -
              samples::PercentOf(unsigned(plan[k].size()), opt_shared_pct),
          opt_samples);
    // The folder is named by the sample's index, not its name, so sample 0 goes in <folder>/0;
    // mkdir failing for any reason, including an existing folder, ends the run.
    run.folder = folder + "/" + std::to_string(k);
    if (mkdir(run.folder.c_str(), 0700) != 0)
      Die("Cannot create %s: %s", run.folder.c_str(),
          SystemReason(errno).c_str());
    run.files = SampleRunFilesIn(run.folder);
    run.reference_of_local =
        samples::WriteSampleSpecies(run.files.species, reference, plan[k]);
  }
  return runs;
}

// Runs every sample; a failed one ends the run with what it said.
void RunSamples(std::vector<SampleRun> &runs) {
  // At most one child per core and per sample, and at least one. With 8 cores and 3 samples, 3 run
  // at once with 8/3 = 2 threads each; with 2 cores and 5 samples, 2 run at once with 1 thread
  // each.
  const unsigned cores = RunThreadCount(opt_threads);
  const unsigned parallel =
      std::max(1u, std::min(cores, unsigned(runs.size())));
  const unsigned threads_each = std::max(1u, cores / parallel);
  std::vector<samples::ChildJob> jobs;
  for (SampleRun &run : runs)
    jobs.push_back({SampleRunArgs(run.files, run.name, run.seed, run.depth,
                                  threads_each),
                    run.folder + "/stdout.txt", run.folder + "/stderr.txt"});
  unsigned done = 0;
  // Staying at jobs.size() means no sample failed; otherwise it is the index of the failed job
  // reported below.
  size_t failed = jobs.size();
  const std::vector<samples::ChildEnd> ends = samples::RunChildren(
      jobs, parallel, failed, [&](size_t) {
        // Called once per finished child; ProgressStep receives the zero-based step done - 1.
        ++done;
        ProgressStep(done - 1, unsigned(runs.size()), "Samples, %u of %u done",
                     done, unsigned(runs.size()));
      });
  if (failed == jobs.size()) return;
  const SampleRun &run = runs[failed];
  const samples::ChildEnd &end = ends[failed];
  // A child that did not exit was ended by a signal, and status holds that signal.
  if (!end.exited)
    Die("Sample %s (--randseed %u): its run ended by signal %d", run.name.c_str(),
        run.seed, end.status);
  // The failure message is taken from the child's captured stderr through ChildMessage.
  const std::string said =
      samples::ChildMessage(ReadWhole(jobs[failed].stderr_path));
  Die("Sample %s (--randseed %u): %s", run.name.c_str(), run.seed,
      said.empty() ? "its run failed without a message" : said.c_str());
}

// A sample's warnings, passed on under its name.
void RelayWarnings(const SampleRun &run) {
  io::LineReader lines = io::LineReader::OfFile(run.folder + "/stderr.txt");
  std::string_view line;
  while (lines.Next(line))
    if (line.compare(0, strlen(kWarningMark), kWarningMark) == 0)
      Warning("Sample %s: %s", run.name.c_str(),
              std::string(line.substr(strlen(kWarningMark))).c_str());
}

// Where each sample's reads start on the run's flow cell: after the tiles
// of the samples before it, so ids never repeat across the samples (the
// first sample's are those of a plain run).
std::vector<uint64_t> FirstReadOfSamples(const std::vector<SampleRun> &runs) {
  std::vector<uint64_t> first(runs.size());
  uint64_t tiles = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    // Sample k starts after the tiles of the samples before it, so the first sample starts at 0;
    // if sample 0 takes 2 tiles, sample 1 starts at 2 * kClustersPerTile.
    first[k] = tiles * reads::kClustersPerTile;
    tiles += reads::TilesOfReads(runs[k].depth);
  }
  return first;
}

// Each sample's FASTQ files, written in its private folder, copied into
// --fastqout as outputs of this run, its read ids moved to its tiles.
void StageSampleFastq(const std::vector<SampleRun> &runs) {
  MakeFastqFolder();
  const std::vector<uint64_t> first_read = FirstReadOfSamples(runs);
  const reads::SeqProfile *profile = reads::FindSeqProfile(opt_seq_profile);
  // The id rewriting may work in the background only when the run has more than one thread.
  const bool background = RunThreadCount(opt_threads) > 1;
  for (size_t k = 0; k < runs.size(); ++k) {
    const SampleRun &run = runs[k];
    // A sample with depth 0 wrote no reads and gets no FASTQ files.
    if (run.depth == 0) continue;
    // The sample's own run wrote S1; in the run of all samples it is the
    // sample's place in --sample_names.
    const std::vector<std::string> from = FastqFiles(run.files.fastq, run.name);
    const std::vector<std::string> to =
        FastqFiles(opt_fastqout, run.name, unsigned(k + 1));
    for (size_t i = 0; i < from.size(); ++i) {
      // A sample starting at read 0 keeps the ids of a plain run and is copied as is; the others
      // have their ids rewritten from first_read[k] on.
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
  out.append(line.substr(line.find('\t')));
}

// Each sample's read truth in turn, its keys those of the combined truth
// and its ids those of the sample's FASTQ files.
void StageReadTruth(const std::vector<SampleRun> &runs) {
  io::BlockWriter writer(opt_readtruth, io::CompressionForName(opt_readtruth),
                         false);
  std::string_view header = reads::ReadTruthHeaderLine();
  // The header's newline is dropped before CombinedReadTruthHeader extends it, and one newline is
  // added back after.
  header.remove_suffix(1);  // its '\n'
  writer.text() += samples::CombinedReadTruthHeader(header) + '\n';
  const std::vector<uint64_t> first_read = FirstReadOfSamples(runs);
  const reads::SeqProfile *profile = reads::FindSeqProfile(opt_seq_profile);
  samples::TruthOffsets before;
  std::string moved;
  for (size_t k = 0; k < runs.size(); ++k) {
    const SampleRun &run = runs[k];
    if (run.depth == 0) continue;
    // Each row takes the next id from the sample's first read on, one per row, in file order.
    uint64_t read = first_read[k];
    samples::ForEachCombinedReadTruthRow(
        run.files.readtruth, run.name, before, [&](std::string_view line) {
          ReplaceReadId(line, reads::ReadId(profile, read++), moved);
          writer.text() += moved;
          writer.text() += '\n';
          writer.RecordDone();
        });
    // The output and accout record counts of the samples so far are added up and passed to the
    // next samples' rows through `before`.
    const samples::TruthOffsets counts = samples::TruthRecordCounts(run.files.truth);
    before.output += counts.output;
    before.accout += counts.accout;
  }
  writer.Finish();
}

// Every combined file is an output of the run: they go into place together
// once all are complete.
void CombineSamples(std::vector<SampleRun> &runs, const SeqDB &reference,
                    const samples::SampleSources &plan) {
  std::vector<std::string> names;
  for (const SampleRun &run : runs) names.push_back(run.name);
  // An empty option gives a null file, and each Append below is skipped for a null file.
  auto create = [](const std::string &file) -> FILE * {
    return file.empty() ? nullptr : io::CreateOutputFile(file);
  };
  FILE *output = create(opt_output);
  FILE *accout = create(opt_accout);
  FILE *derep = create(opt_derepout);
  FILE *truth = create(opt_truthout);
  // The header, with the sample column, is written once before any sample's rows.
  if (truth != nullptr) truth::WriteTruthHeader(truth, truth::TruthSamples::kColumn);
  std::unique_ptr<samples::CountTable> counts;
  if (!opt_countout.empty()) counts = std::make_unique<samples::CountTable>(names);
  samples::TruthOffsets offsets;
  // Samples are appended in plan order; offsets carries each sample's truth counts into the next
  // AppendTruth call.
  for (unsigned k = 0; k < runs.size(); ++k) {
    SampleRun &run = runs[k];
    const samples::SampleNames renames(run.name, run.reference_of_local);
    // The accout tally is thrown away, so run.tally counts only the --output FASTA and the derep
    // file.
    samples::SampleTally ignored;
    if (output != nullptr) samples::AppendFasta(output, run.files.output, renames, run.tally);
    if (accout != nullptr) samples::AppendFasta(accout, run.files.accout, renames, ignored);
    if (run.depth != 0 && WantsSampleDerep())
      samples::AppendDerep(derep, run.files.derep, renames, k, counts.get(), run.tally);
    if (truth != nullptr) samples::AppendTruth(truth, run.files.truth, renames, offsets);
  }
  // The streamed outputs are closed before the count table, FASTQ, read truth and abundance files
  // are written.
  for (FILE *f : {output, accout, derep, truth}) io::CloseOutputFile(f);
  auto write_text = [](const std::string &file, const std::string &text) {
    FILE *f = io::CreateOutputFile(file);
    WriteStdioFile(f, text.data(), int(text.size()));
    io::CloseOutputFile(f);
  };
  // The count table is filled by AppendDerep during the loop, so it is written only after the loop
  // ends.
  if (counts) write_text(opt_countout, counts->Text());
  if (WantsFastq()) StageSampleFastq(runs);
  if (WantsReadTruth()) StageReadTruth(runs);
  if (!opt_abundanceout.empty())
    write_text(opt_abundanceout, samples::AbundanceTableText(reference, plan, names));
}

// Each sample's own log, after the run's, under its name.
void AppendSampleLogs(const std::vector<SampleRun> &runs) {
  // With no log stream there is nowhere to append the samples' logs.
  if (GetLogStream() == nullptr) return;
  for (const SampleRun &run : runs) {
    Log("\n--- Sample %s (--randseed %u) ---\n", run.name.c_str(), run.seed);
    io::LineReader lines = io::LineReader::OfFile(run.files.log);
    std::string_view line;
    while (lines.Next(line)) Log("%s\n", std::string(line).c_str());
  }
}

void PrintSummary(const std::vector<SampleRun> &runs) {
  if (opt_quiet) return;
  // The reads column is decided once, from the first sample's depth and whether derep is wanted.
  const bool reads = runs.front().depth != 0 && WantsSampleDerep();
  fprintf(stderr, "\nSummary of %u samples, each its own run\n",
          unsigned(runs.size()));
  fprintf(stderr, "  %-12s %10s %8s %9s %10s\n", "sample", "randseed",
          "species", "chimeras", "reads");
  for (const SampleRun &run : runs) {
    // Shows "-" without --output, since chimeras are counted from that FASTA.
    const std::string chimeras =
        opt_output.empty() ? "-" : std::to_string(run.tally.chimeras);
    const std::string read_text = reads ? std::to_string(run.tally.reads) : "-";
    fprintf(stderr, "  %-12s %10u %8u %9s %10s\n", run.name.c_str(), run.seed,
            unsigned(run.reference_of_local.size()), chimeras.c_str(),
            read_text.c_str());
  }
}

}  // namespace

int RunSamplesSimulation() {
  const SimParams params = SimParamsFromOptions();
  SeqDB reference;
  LoadSpecies(params, reference);
  std::vector<float> abundances;
  SetInitialAbundances(params.Abundance, reference, abundances);
  // The work folder exists from before the samples are prepared until their logs have been
  // appended.
  const std::string folder = samples::MakeWorkFolder();
  samples::SampleSources plan;
  std::vector<SampleRun> runs = PrepareSamples(reference, abundances, folder, plan);
  for (const SampleRun &run : runs)
    Log("Sample %s: --randseed %u, %u species, %u reads\n", run.name.c_str(),
        run.seed, unsigned(run.reference_of_local.size()), run.depth);
  RunSamples(runs);
  // Warnings are relayed only after every sample succeeded, because RunSamples dies on the first
  // failure.
  for (const SampleRun &run : runs) RelayWarnings(run);
  CombineSamples(runs, reference, plan);
  AppendSampleLogs(runs);
  samples::RemoveWorkFolder();
  LogFinished();
  // The summary comes after LogFinished and the removal of the work folder, and is skipped with
  // --quiet.
  PrintSummary(runs);
  return 0;
}

}  // namespace app
