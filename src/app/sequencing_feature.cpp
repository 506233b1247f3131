#include "app/sequencing_feature.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/seq_profile_choice.h"
#include "reads/read_names.h"
#include "reads/seq_profile.h"
#include "reads/sequencing_run.h"
#include "seq/seqdb.h"
#include "sim/scoring_pool.h"
#include "truth/truth_table.h"
#include "util/file_roles.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// A read longer than any amplicon an instrument reads; past it a typo (an
// extra digit) would only allocate and write nonsense.
constexpr unsigned kMaxReadLength = 100000;
// More cycles than any PCR protocol; the molecule tree grows with them.
constexpr unsigned kMaxPcrCycles = 100;

// Options that mean nothing without --fastqout.
void CheckNeedsFastqout() {
  struct Given {
    bool given;
    const char *name;
  };
  const Given options[] = {
      {optgiven_sample_name, "sample_name"},
      {optgiven_seq_profile, "seq_profile"},
      {optgiven_read_length, "read_length"},
      {optgiven_paired, "paired"},
      {optgiven_readtruth, "readtruth"},
      {optgiven_pcr_errors, "pcr_errors"},
      {optgiven_pcr_cycles, "pcr_cycles"},
      {optgiven_nominal_errors, "nominal_errors"},
  };
  for (const Given &option : options)
    if (option.given && opt_fastqout.empty())
      Die("--%s needs --fastqout", option.name);
}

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
  for (int mate = 1; mate <= (opt_paired ? 2 : 1); ++mate) {
    const std::string path =
        reads::FastqPath(opt_fastqout, sample_name, mate);
    for (const FileRole &role : written)
      if (SameRegularFile(role.Name, path))
        Die("%s names the R%d file of --fastqout (%s)", role.Role.c_str(),
            mate, role.Name.c_str());
  }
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
      Die("--sample_names: '%s' cannot name FASTQ files: with --fastqout a "
          "sample name may hold only letters, digits, '-' and '.'",
          name.c_str());
    Die("--sample_name '%s' may hold only letters, digits, '-' and '.'",
        name.c_str());
  }
  if (!(opt_pcr_errors >= 0.0 && opt_pcr_errors < 1.0))
    Die("--pcr_errors must be at least 0 and below 1, not %g",
        opt_pcr_errors);
  if (opt_pcr_cycles > kMaxPcrCycles)
    Die("--pcr_cycles must be at most %u, not %u", kMaxPcrCycles,
        opt_pcr_cycles);
  CheckFastqFolder(opt_fastqout);
  for (const std::string &name : sample_names) CheckFastqNamesFree(name);
}

}  // namespace

bool WantsFastq() { return !opt_fastqout.empty(); }

bool WantsReadTruth() { return WantsFastq() && !opt_readtruth.empty(); }

void CheckSequencingOptions() {
  CheckNeedsFastqout();
  if (!WantsFastq()) return;
  if (!optgiven_depth) Die("--fastqout needs --depth");
  CheckFastqFor({opt_sample_name}, false);
}

void CheckSamplesSequencingOptions(const std::vector<std::string> &names,
                                   bool reads) {
  CheckNeedsFastqout();
  if (!WantsFastq()) return;
  if (optgiven_sample_name)
    Die("--sample_name cannot go with --samples: each sample's FASTQ files "
        "are named by its name in --sample_names");
  if (!reads) Die("--fastqout needs --depth or --sample_depths");
  CheckFastqFor(names, true);
}

std::vector<std::string> FastqFiles(const std::string &dir,
                                    const std::string &sample_name,
                                    unsigned number) {
  std::vector<std::string> files;
  for (int mate = 1; mate <= (opt_paired ? 2 : 1); ++mate)
    files.push_back(reads::FastqPath(dir, sample_name, mate, number));
  return files;
}

void MakeFastqFolder() {
  std::error_code error;
  std::filesystem::create_directories(opt_fastqout, error);
  if (error)
    Die("--fastqout: cannot make the folder %s: %s", opt_fastqout.c_str(),
        error.message().c_str());
}

void WriteFastq(const SeqDB &db, const std::vector<uint64_t> &reads,
                size_t output_records) {
  MakeFastqFolder();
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
  settings.nominal_errors = opt_nominal_errors;
  settings.read_length = opt_read_length;
  settings.paired = opt_paired;
  settings.fastq_dir = opt_fastqout;
  settings.sample_name = opt_sample_name;
  settings.readtruth = opt_readtruth;
  settings.pcr_rate = PcrRate();
  settings.pcr_cycles = PcrCycles();
  settings.randseed = opt_randseed;
  settings.background = RunThreadCount(opt_threads) > 1;
  reads::WriteSequencingRun(records, settings);
}

}  // namespace app
