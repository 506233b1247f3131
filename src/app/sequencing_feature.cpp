#include "app/sequencing_feature.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "align/mx.h"
#include "app/command_options.h"
#include "app/pcr_options.h"
#include "app/seq_profile_choice.h"
#include "pcr/polymerase.h"
#include "reads/fastq_folder.h"
#include "reads/read_names.h"
#include "reads/seq_profile.h"
#include "reads/sequencing_run.h"
#include "seq/seqdb.h"
#include "truth/truth_table.h"
#include "util/file_roles.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"
#include "util/thread_count.h"

namespace app {

namespace {

// A read longer than any amplicon an instrument reads; past it a typo (an
// extra digit) would only allocate and write nonsense.
constexpr unsigned kMaxReadLength = 100000;
// More cycles than any PCR protocol; the molecule tree grows with them.
constexpr unsigned kMaxPcrCycles = 100;
// Read pipelines merge a pair only where its two reads overlap this much
// (DADA2's mergePairs asks 12 letters, vsearch 10).
constexpr unsigned kMergeOverlap = 12;
// Foreign FASTQ files named in the refusal; the rest are counted.
constexpr size_t kForeignFastqListed = 5;

// The folder can be used as it is, or made. Permissions are not predicted
// (root passes any access check, and some file systems refuse regardless):
// the missing folders are made for a moment and removed again, so the
// check leaves nothing behind and the run does not find out at its end.
void CheckFastqFolder(const std::string &dir) {
  namespace fs = std::filesystem;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode))
      Die("--fastqout names a file, not a folder: %s", dir.c_str());
    if (access(dir.c_str(), W_OK | X_OK) != 0)
      Die("--fastqout: cannot write in the folder %s: %s", dir.c_str(),
          strerror(errno));
    return;
  }
  std::vector<fs::path> missing;  // deepest first
  for (fs::path part = fs::path(dir).lexically_normal();
       !part.empty() && stat(part.c_str(), &st) != 0;
       part = part.parent_path()) {
    missing.push_back(part);
    if (part == part.parent_path()) break;
  }
  std::vector<fs::path> made;
  std::string reason;
  for (size_t i = missing.size(); i-- > 0;) {
    if (mkdir(missing[i].c_str(), 0777) != 0) {
      reason = errno == ENOTDIR && !missing[i].parent_path().empty()
                   ? missing[i].parent_path().string() + " is not a folder"
                   : strerror(errno);
      break;
    }
    made.push_back(missing[i]);
  }
  for (size_t i = made.size(); i-- > 0;) rmdir(made[i].c_str());
  if (!reason.empty())
    Die("--fastqout: cannot make the folder %s: %s", dir.c_str(),
        reason.c_str());
}

// The FASTQ files' names are made, not given: no file option may name one.
void CheckFastqNamesFree(const std::string &sample_name) {
  const std::vector<FileRole> written = WrittenFileRoles();
  for (int mate = 1; mate <= (WritesPairs() ? 2 : 1); ++mate) {
    const std::string path =
        reads::FastqPath(opt_fastqout, sample_name, mate);
    for (const FileRole &role : written)
      if (SameRegularFile(role.Name, path))
        Die("%s names the R%d file of --fastqout (%s)", role.Role.c_str(),
            mate, role.Name.c_str());
  }
}

bool IsFastqName(const std::string &name) {
  for (const char *suffix : {".fastq", ".fastq.gz", ".fq", ".fq.gz"}) {
    const size_t length = strlen(suffix);
    if (name.size() > length &&
        name.compare(name.size() - length, length, suffix) == 0)
      return true;
  }
  return false;
}

// A pipeline pools every FASTQ file of the folder, so another run's samples
// left there would be read as this run's: refused, naming them. A rerun
// that writes the same names replaces them.
void CheckNoForeignFastq(const std::vector<std::string> &sample_names,
                         bool several_samples) {
  namespace fs = std::filesystem;
  std::set<std::string> ours;
  for (size_t k = 0; k < sample_names.size(); ++k)
    for (const std::string &path :
         reads::FastqFiles(opt_fastqout, sample_names[k], WritesPairs(),
                           several_samples ? unsigned(k + 1) : 1))
      ours.insert(fs::path(path).filename().string());
  std::vector<std::string> foreign;
  std::error_code error;
  for (const fs::directory_entry &entry :
       fs::directory_iterator(opt_fastqout, error)) {
    const std::string name = entry.path().filename().string();
    if (IsFastqName(name) && ours.count(name) == 0) foreign.push_back(name);
  }
  if (foreign.empty()) return;
  std::sort(foreign.begin(), foreign.end());
  std::string listed;
  for (size_t i = 0; i < foreign.size() && i < kForeignFastqListed; ++i)
    listed += (i == 0 ? "" : ", ") + foreign[i];
  if (foreign.size() > kForeignFastqListed)
    listed += " and " + std::to_string(foreign.size() - kForeignFastqListed) +
              " more";
  Die("--fastqout %s holds FASTQ files this run would not write (%s): a "
      "pipeline would pool them with this run's; remove them or choose "
      "another folder",
      opt_fastqout.c_str(), listed.c_str());
}

// --readtruth may go into the FASTQ folder before the run has made it.
void CheckReadTruthFile() {
  namespace fs = std::filesystem;
  if (opt_readtruth.empty()) return;
  const fs::path folder = fs::path(opt_readtruth).parent_path().lexically_normal();
  const fs::path fastq = (fs::path(opt_fastqout) / "").lexically_normal();
  struct stat st;
  if ((folder / "") == fastq && stat(opt_fastqout.c_str(), &st) != 0) return;
  CheckCanCreate(opt_readtruth);
}

// The values of the sequencing options, the folder, and the files of each
// sample named (one run: --sample_name; --samples: every sample's name).
void CheckFastqFor(const std::vector<std::string> &sample_names,
                   bool several_samples) {
  if (opt_read_length == 0) Die("--read_length must be at least 1");
  if (opt_read_length > kMaxReadLength)
    Die("--read_length must be at most %u, not %u", kMaxReadLength,
        opt_read_length);
  CheckSeqProfileOption();
  for (const std::string &name : sample_names) {
    if (reads::IsValidSampleName(name)) continue;
    if (several_samples)
      Die("--sample_names: '%s' is not a sample name with --fastqout "
          "(letters, digits or '-')",
          name.c_str());
    Die("--sample_name '%s' may hold only letters, digits, '-' and '.'",
        name.c_str());
  }
  if (!(opt_pcr_errors >= 0.0 && opt_pcr_errors < 1.0))
    Die("--pcr_errors must be at least 0 and below 1, not %g",
        opt_pcr_errors);
  if (optgiven_concatemers) {
    if (ChosenLongReadProfile() == nullptr)
      Die("--concatemers needs --seq_profile hifi or ont");
    if (!(opt_concatemers >= 0.0 && opt_concatemers < 1.0))
      Die("--concatemers must be at least 0 and below 1, not %g", opt_concatemers);
  }
  if (opt_pcr_cycles > kMaxPcrCycles)
    Die("--pcr_cycles must be at most %u, not %u", kMaxPcrCycles,
        opt_pcr_cycles);
  CheckFastqFolder(opt_fastqout);
  for (const std::string &name : sample_names) CheckFastqNamesFree(name);
  CheckNoForeignFastq(sample_names, several_samples);
  CheckReadTruthFile();
}

// Pairs of a record longer than the two reads span never merge, and a read
// pipeline makes nothing of them: said when that is most of the records read.
void WarnUnmergedPairs(const std::vector<reads::SequencedRecord> &records,
                       unsigned read_length) {
  if (!WritesPairs()) return;
  const uint64_t both = 2 * uint64_t(read_length);
  const uint64_t span = both > kMergeOverlap ? both - kMergeOverlap : 0;
  unsigned read = 0, longer = 0;
  for (const reads::SequencedRecord &record : records) {
    if (record.reads == 0) continue;
    ++read;
    if (record.sequence.size() > span) ++longer;
  }
  if (2 * uint64_t(longer) <= read) return;
  Warning("%u of %u records read are longer than %u letters, what 2 x %u "
          "cycles span with the %u letters of overlap a pipeline needs to "
          "merge a pair: their pairs will not merge (cut a shorter region "
          "with --prepare --primers, or give a longer --read_length)",
          longer, read, unsigned(span), read_length, kMergeOverlap);
}

}  // namespace

bool WantsFastq() { return !opt_fastqout.empty(); }

bool WantsReadTruth() { return WantsFastq() && !opt_readtruth.empty(); }

// --pcr_cycles means the reads' PCR errors' cycles, nothing without
// --fastqout, unless the cycle engine runs that many cycles.
static void RefuseOptionsWithoutFastq() {
  if (!WantsFastq())
    RefuseOptionsWithout("fastqout", WantsCycleEngine() ? "pcr_cycles" : "");
}

void CheckSequencingOptions() {
  RefuseOptionsWithoutFastq();
  if (!WantsFastq()) return;
  if (!optgiven_depth) Die("--fastqout needs --depth");
  CheckFastqFor({opt_sample_name}, false);
}

void CheckSamplesSequencingOptions(const std::vector<std::string> &names,
                                   bool reads) {
  RefuseOptionsWithoutFastq();
  if (!WantsFastq()) return;
  if (optgiven_sample_name)
    Die("--sample_name cannot go with --samples: each sample's FASTQ files "
        "are named by its name in --sample_names");
  if (!reads) Die("--fastqout needs --depth or --sample_depths");
  if (ChosenLongReadProfile() != nullptr)
    Die("--seq_profile %s cannot go with --samples: give each sample its "
        "own run",
        opt_seq_profile.c_str());
  CheckFastqFor(names, true);
}

void WriteFastq(const SeqDB &db, const std::vector<uint64_t> &reads,
                size_t output_records) {
  reads::MakeFastqFolder(opt_fastqout);
  std::vector<reads::SequencedRecord> records(db.GetSeqCount());
  for (unsigned i = 0; i < db.GetSeqCount(); ++i) {
    records[i].sequence = std::string_view(db.GetSeq(i), db.GetSeqLength(i));
    records[i].reads = reads.at(i);
    truth::TruthRow row;
    row.file = i < output_records ? "output" : "accout";
    row.index = i < output_records ? i : unsigned(i - output_records);
    records[i].key = truth::TruthKey(row);
  }
  reads::SequencingSettings settings;
  const ReadProfile chosen = ChosenReadProfile();
  settings.profile = chosen.profile;
  settings.model = chosen.model;
  settings.long_profile = ChosenLongReadProfile();
  settings.concatemer_share = opt_concatemers;
  settings.nominal_errors = opt_nominal_errors;
  settings.read_length = ChosenReadLength();
  WarnUnmergedPairs(records, settings.read_length);
  settings.paired = WritesPairs();
  settings.fastq_dir = opt_fastqout;
  settings.sample_name = opt_sample_name;
  settings.readtruth = opt_readtruth;
  settings.pcr_rate = PcrRate();
  settings.pcr_cycles = PcrCycles();
  if (WantsCycleEngine())
    settings.pcr_spectrum =
        pcr::SpectrumTable(*pcr::FindPolymerase(opt_polymerase));
  settings.randseed = opt_randseed;
  settings.background = RunThreadCount(opt_threads, MxGrowthLogged()) > 1;
  reads::WriteSequencingRun(records, settings);
}

}  // namespace app
