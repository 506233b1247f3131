// Which files the run reads and writes, and whether two of them are one file.
#include "util/file_roles.h"

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <system_error>

#include "util/log.h"
#include "util/option_set.h"

namespace {

static constexpr const char *kAssertModule = "file_roles";

// The options whose value is a file the run reads, and those whose value is
// a file it writes. A new file option is one more name here; a name that is
// not an option (yet) is passed over. The written order is the order in
// which a clash between two of them is reported.
const char *const kReadOptions[] = {"input", "prepare", "abfile", "score",
                                    "truth", "sample_depths", "score_denoised"};
const char *const kWrittenOptions[] = {"output",   "accout",   "log",
                                       "truthout", "derepout", "mapout",
                                       "scoreout", "report",   "readtruth",
                                       "countout", "abundanceout"};

const char *const kOptionFileRole = "file:";

// A chain of symbolic links longer than this is left unresolved; the kernel
// gives up at 40 too.
constexpr int kMaxLinkHops = 40;

struct OptionFiles {
  std::vector<std::string> names;
};
OptionFiles g_OptionFiles;

void AppendOptionRoles(const char *const *names, size_t count,
                       std::vector<FileRole> &roles) {
  const OptionSet &options = GetOptionSet();
  for (size_t i = 0; i < count; ++i) {
    auto found = options.find(names[i]);
    if (found == options.end()) continue;
    const OptionInfo &info = found->second;
    asserta(info.Type == OptionType::kStr);
    if (!info.StrValue->empty())
      roles.push_back({"--" + info.LongName, *info.StrValue});
  }
}

// Where a name that does not exist yet would be created: absolute, with the
// existing directory part's links resolved and "." and ".." removed. A
// dangling link is followed first, since creating it creates its target.
std::filesystem::path CreationPath(const std::string &name) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = fs::absolute(name, error);
  if (error) path = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat link_stat;
    if (lstat(path.c_str(), &link_stat) != 0 || !S_ISLNK(link_stat.st_mode))
      break;
    fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

}  // namespace

void NoteOptionFileRead(const std::string &file_name) {
  g_OptionFiles.names.push_back(file_name);
}

void ForgetOptionFilesRead() { g_OptionFiles.names.clear(); }

std::vector<FileRole> ReadFileRoles() {
  std::vector<FileRole> roles;
  AppendOptionRoles(kReadOptions, std::size(kReadOptions), roles);
  for (const std::string &name : g_OptionFiles.names)
    roles.push_back({kOptionFileRole, name});
  return roles;
}

std::vector<FileRole> WrittenFileRoles() {
  std::vector<FileRole> roles;
  AppendOptionRoles(kWrittenOptions, std::size(kWrittenOptions), roles);
  return roles;
}

bool SameRegularFile(const std::string &name_a, const std::string &name_b) {
  struct stat stat_a, stat_b;
  const bool exists_a = stat(name_a.c_str(), &stat_a) == 0;
  const bool exists_b = stat(name_b.c_str(), &stat_b) == 0;
  // Existing files are the same file when they are the same inode, whatever
  // links or paths lead to them.
  if (exists_a && exists_b)
    return S_ISREG(stat_a.st_mode) && S_ISREG(stat_b.st_mode) &&
           stat_a.st_dev == stat_b.st_dev && stat_a.st_ino == stat_b.st_ino;
  if (exists_a != exists_b) return false;
  return CreationPath(name_a) == CreationPath(name_b);
}

std::string FindFileRoleClash(const std::vector<FileRole> &read,
                              const std::vector<FileRole> &written) {
  for (const FileRole &out : written)
    for (const FileRole &in : read)
      if (SameRegularFile(out.Name, in.Name))
        return out.Role + " would overwrite " + in.Role + " (" + out.Name +
               ")";
  for (size_t i = 0; i < written.size(); ++i)
    for (size_t j = i + 1; j < written.size(); ++j)
      if (SameRegularFile(written[i].Name, written[j].Name))
        return written[i].Role + " and " + written[j].Role +
               " name the same file (" + written[i].Name + ")";
  return "";
}

void CheckFileRoles() {
  const std::string clash = FindFileRoleClash(ReadFileRoles(),
                                              WrittenFileRoles());
  if (!clash.empty()) Die("%s", clash.c_str());
}
