// Which --help group each option is listed under. The manual page takes the
// same groups, and docs/options.md has a section per group (tests/app
// checks that all three agree with the option table).
#include <string>
#include <vector>

#include "util/option_set.h"

namespace {

// One --help group: the title it is listed under and the long names of its options. An option
// named in no row is listed under the "Other" title.
struct GroupRow {
  const char *title;
  std::vector<std::string> names;
};

// The rows are built on the first call and kept for the rest of the run. Their order is the order
// of OptionGroupTitles, and so the order of the group headings in --help and in the manual page.
const std::vector<GroupRow> &GroupRows() {
  static const std::vector<GroupRow> rows = {
      {"Files",
       {"input", "output", "accout", "log", "minlen", "maxlen", "trunclabels"}},
      {"Simulation",
       {"mivra_iters", "mivra_nperiter", "k", "flank", "mivra_minm",
        "mivra_maxm", "mivra_divlo", "mivra_divhi", "mivra_acc",
        "mivra_abfactor", "mivra_chab", "mivra_abnoisepct", "mivra_expab",
        "randseed", "threads"}},
      {"Alignment", {"match", "mismatch", "logmemgrows"}},
      {"Benchmark",
       {"prepare", "sample", "abmodel", "abparam", "abfile", "primers",
        "primer_maxdiffs", "trim_primers", "amplicon_minlen", "amplicon_maxlen",
        "fake_models", "variants", "variant_diffs", "variant_ratio", "mapout",
        "truthout", "depth", "derepout", "chimera_share", "read_accepted",
        "score", "truth", "score_as", "scoreout", "score_input", "score_unsure",
        "score_partial", "score_denoised", "score_maxdiffs"}},
      {"Sequencing",
       {"fastqout", "sample_name", "seq_profile", "read_length", "paired",
        "readtruth", "pcr_errors", "pcr_cycles", "nominal_errors"}},
      {"Real runs", {"learn_profile", "read_stats", "compare", "statsout"}},
      {"Samples",
       {"samples", "sample_names", "shared_pct", "permuted_pct",
        "sample_depths", "countout", "abundanceout"}},
      {"Output",
       {"quiet", "logopts", "report", "help", "version", "svnmods",
        "compilerinfo", "trace", "verbose"}},
  };
  return rows;
}

}  // namespace

const char *const kUngroupedOptionsTitle = "Other";

// The titles come in row order, with "Other" always last. The reports skip a title whose group has
// no entries, so "Other" appears only when some option, such as keep_iupac, is in no row.
std::vector<std::string> OptionGroupTitles() {
  std::vector<std::string> titles;
  for (const GroupRow &row : GroupRows()) titles.push_back(row.title);
  titles.push_back(kUngroupedOptionsTitle);
  return titles;
}

// This is a linear scan, row by row. If a name were listed in two rows, the earlier row would win.
// An unknown or empty name falls through to "Other".
std::string OptionGroupTitle(const std::string &long_name) {
  for (const GroupRow &row : GroupRows())
    for (const std::string &name : row.names)
      if (name == long_name) return row.title;
  return kUngroupedOptionsTitle;
}
