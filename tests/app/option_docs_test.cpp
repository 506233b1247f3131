// The three places a user reads about options - mivra --help, the manual
// page the build makes (mivra.1) and the option reference docs/options.md -
// against the option table itself, read as text from its header: every
// option of the table is in each, under the group --help gives it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;

using Names = std::vector<std::string>;
// Group title -> the options listed under it, in the order listed.
using Groups = std::map<std::string, Names>;

const char *const kTableHeader = "src/util/option_table.h";
// More than the simulation's own 32 options: a table that parsed to
// nothing must not pass as "every option is documented".
constexpr size_t kFewestOptions = 32;

std::string SourcePath(const std::string &relative) {
  return std::string(MIVRA_SOURCE_DIR) + "/" + relative;
}

// The long names of every row MIVRA_<KIND>(name, ...) of the table.
std::set<std::string> TableOptionNames() {
  const std::regex row(R"(^MIVRA_(FLAG|TOGGLE|UINT|FLOAT|STR)\((\w+),)");
  std::set<std::string> names;
  std::istringstream lines(ReadFile(SourcePath(kTableHeader)));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, row)) names.insert(m[2]);
  }
  return names;
}

// The option name after the first `dashes` in `text` ("[no]" dropped), or
// "" when there is none.
std::string NameAfter(const std::string &text, const std::string &dashes,
                      size_t from = 0) {
  size_t at = text.find(dashes, from);
  if (at == std::string::npos) return "";
  at += dashes.size();
  if (text.compare(at, 4, "[no]") == 0) at += 4;
  size_t end = at;
  while (end < text.size() && (isalnum((unsigned char)text[end]) || text[end] == '_'))
    ++end;
  return text.substr(at, end - at);
}

bool EndsWith(const std::string &text, const std::string &suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// --help: a line "<Title> options:" opens a group; "  --name ..." lines
// are its entries.
Groups HelpGroups(const std::string &help) {
  Groups groups;
  std::string title;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (EndsWith(line, " options:")) {
      title = line.substr(0, line.size() - strlen(" options:"));
    } else if (line.find("  --") != std::string::npos) {
      groups[title].push_back(NameAfter(line, "  --"));
    }
  }
  return groups;
}

// mivra.1: `.SS "<Title> options"` opens a group; the line after each .TP
// is an entry's tag, `\fB\-\-name\fR ...`.
Groups ManGroups(const std::string &page) {
  Groups groups;
  std::string title;
  bool tag_next = false;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 5, ".SS \"") == 0 && EndsWith(line, " options\"")) {
      title = line.substr(5, line.size() - 5 - strlen(" options\""));
    } else if (line.compare(0, 4, ".SH ") == 0) {
      title.clear();
    } else if (tag_next && !title.empty()) {
      groups[title].push_back(NameAfter(line, "\\-\\-"));
    }
    tag_next = (line == ".TP");
  }
  return groups;
}

// docs/options.md: "## <Title>" opens a section; the first cell of each
// table row names its options as `--name ...`.
Groups DocGroups(const std::string &markdown) {
  Groups groups;
  std::string title;
  std::istringstream lines(markdown);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 3, "## ") == 0) {
      title = line.substr(3);
    } else if (line.compare(0, 4, "| `-") == 0) {
      const std::string cell = line.substr(0, line.find(" | ", 2));
      for (size_t at = cell.find("`--"); at != std::string::npos;
           at = cell.find("`--", at + 3))
        groups[title].push_back(NameAfter(cell, "`--", at));
    }
  }
  return groups;
}

// Name -> group title; a name listed twice is reported.
std::map<std::string, std::string> GroupOf(const Groups &groups,
                                           const std::string &where) {
  std::map<std::string, std::string> group_of;
  for (const auto &group : groups)
    for (const std::string &name : group.second)
      EXPECT_TRUE(group_of.emplace(name, group.first).second)
          << where << " lists --" << name << " twice";
  return group_of;
}

// Every option of the table under its --help group, and nothing else.
void ExpectSameGroups(const std::set<std::string> &table,
                      const std::map<std::string, std::string> &help,
                      const std::map<std::string, std::string> &other,
                      const std::string &where) {
  for (const std::string &name : table) {
    auto found = other.find(name);
    if (found == other.end()) {
      ADD_FAILURE() << "--" << name << " is missing from " << where;
      continue;
    }
    auto in_help = help.find(name);
    if (in_help != help.end()) {
      EXPECT_EQ(found->second, in_help->second)
          << "--" << name << " sits in another group in " << where;
    }
  }
  for (const auto &entry : other)
    EXPECT_EQ(table.count(entry.first), 1u)
        << where << " lists --" << entry.first << ", which is no option";
}

class OptionDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = TableOptionNames();
    ASSERT_GT(table_.size(), kFewestOptions);
    const testing_support::RunResult help = RunMivra({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    help_groups_ = HelpGroups(help.out);
    help_ = GroupOf(help_groups_, "--help");
  }

  std::set<std::string> table_;
  Groups help_groups_;
  std::map<std::string, std::string> help_;
};

TEST_F(OptionDocs, HelpListsEveryOptionOfTheTable) {
  ExpectSameGroups(table_, help_, help_, "--help");
  EXPECT_EQ(help_.size(), table_.size());
}

// The manual's groups are --help's, entry for entry, in the same order.
TEST_F(OptionDocs, ManualPageListsEveryOptionAsHelpDoes) {
  const std::string page = ReadFile(MIVRA_MANPAGE);
  EXPECT_EQ(ManGroups(page), help_groups_);
  ExpectSameGroups(table_, help_, GroupOf(ManGroups(page), "mivra.1"),
                   "mivra.1");
  for (const char *section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION",
                              ".SH OPTIONS", ".SH FILES", ".SH \"EXIT STATUS\"",
                              ".SH \"SEE ALSO\""})
    EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos)
        << section;
}

// man itself reads the page without a warning, and what it shows a reader
// names every option.
TEST_F(OptionDocs, ManualPageRendersWithoutWarnings) {
  if (std::system("command -v man >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "man is not installed";
  const std::string dir = MakeTempDir();
  const std::string command = std::string("MANWIDTH=80 man --warnings -l '") +
                              MIVRA_MANPAGE + "' >'" + dir + "/out' 2>'" +
                              dir + "/err'";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir + "/err");
  EXPECT_EQ(ReadFile(dir + "/err"), "");
  const std::string shown = ReadFile(dir + "/out");
  for (const std::string &name : table_) {
    const bool plain = shown.find("--" + name + " ") != std::string::npos ||
                       shown.find("--" + name + "\n") != std::string::npos;
    EXPECT_TRUE(plain || shown.find("--[no]" + name) != std::string::npos)
        << "--" << name << " is not shown by man";
  }
  for (const char *heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                              "FILES", "EXIT STATUS", "SEE ALSO"})
    EXPECT_NE(shown.find(std::string("\n") + heading + "\n"), std::string::npos)
        << heading;
}

TEST_F(OptionDocs, ReferenceListsEveryOptionInItsGroup) {
  const Groups docs = DocGroups(ReadFile(SourcePath("docs/options.md")));
  ExpectSameGroups(table_, help_, GroupOf(docs, "docs/options.md"),
                   "docs/options.md");
}

}  // namespace
