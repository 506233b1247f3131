// The three places a user reads about options - mivra --help, the manual
// page the build makes (mivra.1) and the option reference docs/options.md -
// against the option table itself, read as text from its header: every
// option of the table is in each, under the group --help gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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

// A row MIVRA_<KIND>(name, default, ...) of the table, as written.
struct TableRow {
  std::string kind, default_text;
};

std::map<std::string, TableRow> TableRows() {
  const std::regex row(R"(^MIVRA_(FLAG|TOGGLE|UINT|FLOAT|STR)\((\w+), ([^,]+),)");
  std::map<std::string, TableRow> rows;
  std::istringstream lines(ReadFile(SourcePath(kTableHeader)));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, row)) rows[m[2]] = {m[1], m[3]};
  }
  return rows;
}

// The long names of every row of the table.
std::set<std::string> TableOptionNames() {
  std::set<std::string> names;
  for (const auto &entry : TableRows()) names.insert(entry.first);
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

// The value a row's default stands for, as the reference writes it: "on" or
// "off" for a switch, a number, or a text; "" for a text that is empty (not
// given: the reference says what that means instead).
std::string TableDefault(const TableRow &row) {
  if (row.kind == "FLAG") return "off";
  if (row.kind == "TOGGLE") return row.default_text == "true" ? "on" : "off";
  std::string text = row.default_text;
  if (row.kind == "STR") return text.substr(1, text.size() - 2);
  // 10u, 1.0, double(1e-8f): the number inside.
  const size_t open = text.find('(');
  if (open != std::string::npos)
    text = text.substr(open + 1, text.find(')') - open - 1);
  while (!text.empty() && (text.back() == 'u' || text.back() == 'f'))
    text.pop_back();
  return text;
}

// Whether a cell of the default column states `value`; cells in words
// ("per pair", "all") are not checked.
bool StatesDefault(const std::string &cell, const std::string &value,
                   const std::string &kind) {
  if (cell == "on" || cell == "off") return cell == value;
  if (cell == "no limit") return value == "4294967295";
  if (kind == "STR") {
    const bool quoted = cell.size() > 2 && cell.front() == '`' &&
                        cell.back() == '`' && cell.find(' ') == std::string::npos;
    return !quoted || value.empty() || cell.substr(1, cell.size() - 2) == value;
  }
  char *end = nullptr;
  const double stated = strtod(cell.c_str(), &end);
  if (cell.empty() || *end != '\0') return true;
  const double table = strtod(value.c_str(), nullptr);
  // The float defaults are floats written as doubles (1e-8 as 1e-8f).
  return std::fabs(stated - table) <= 1e-6 * std::fabs(table);
}

// A default is stated in the table and again in the reference's default
// column: the two must agree, cell by cell ("0, no limit" for a row of two).
TEST_F(OptionDocs, ReferenceStatesTheTableDefaults) {
  const std::map<std::string, TableRow> rows = TableRows();
  std::istringstream lines(ReadFile(SourcePath("docs/options.md")));
  size_t checked = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 4, "| `-") != 0) continue;
    // "| names | default | meaning |"
    const size_t first_end = line.find('|', 1);
    const size_t second_end = line.find('|', first_end + 1);
    ASSERT_NE(second_end, std::string::npos) << line;
    const std::string names = line.substr(0, first_end);
    std::string cell = line.substr(first_end + 1, second_end - first_end - 1);
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    std::vector<std::string> parts;
    for (size_t at = 0; at <= cell.size();) {
      const size_t comma = std::min(cell.find(", ", at), cell.size());
      parts.push_back(cell.substr(at, comma - at));
      at = comma + 2;
    }
    std::vector<std::string> options;
    for (size_t at = names.find("`--"); at != std::string::npos;
         at = names.find("`--", at + 3))
      options.push_back(NameAfter(names, "`--", at));
    if (parts.size() != options.size() && parts.size() != 1) continue;
    for (size_t i = 0; i < options.size(); ++i) {
      const auto row = rows.find(options[i]);
      if (row == rows.end()) continue;  // ReferenceListsEveryOptionInItsGroup
      const std::string &part = parts[parts.size() == 1 ? 0 : i];
      if (part.empty()) continue;
      EXPECT_TRUE(StatesDefault(part, TableDefault(row->second),
                                row->second.kind))
          << "docs/options.md gives --" << options[i] << " the default '"
          << part << "', the table " << row->second.default_text;
      ++checked;
    }
  }
  EXPECT_GT(checked, kFewestOptions / 2);
}

TEST_F(OptionDocs, ReferenceListsEveryOptionInItsGroup) {
  const Groups docs = DocGroups(ReadFile(SourcePath("docs/options.md")));
  ExpectSameGroups(table_, help_, GroupOf(docs, "docs/options.md"),
                   "docs/options.md");
}

}  // namespace
