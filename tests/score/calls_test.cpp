// The calls reader: both table shapes, FASTA and empty files, and the
// refusal of unknown shapes. (The label key used to match calls to the truth
// is tested in tests/label.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/calls.h"
#include "score/match.h"
#include "truth/truth_test_support.h"
#include "support/test_files.h"

namespace {

using score::CallsFile;
using score::CallsShape;
using score::Verdict;
using truth_test::FatalEnding;

// A row as vsearch writes it for a query without parents; `five` drops the
// top parent column, as --uchimeout5 does.
std::string UchimeRow(const std::string &query, const char *verdict,
                      bool five = false) {
  // The parent columns are '*', so the count is 18 columns without `five` and 17 with it (score,
  // query, four or five '*', five '*', six '0', '*', verdict), the two counts the reader accepts.
  std::string row = "0.0000\t" + query + "\t*\t*\t";
  if (!five) row += "*\t";
  row += "*\t*\t*\t*\t*\t0\t0\t0\t0\t0\t0\t*\t";
  return row + verdict + "\n";
}

// Keeps file order, so one EXPECT_EQ checks both which queries were read and their order.
std::vector<std::string> Labels(const CallsFile &file) {
  std::vector<std::string> labels;
  for (const score::Call &call : file.calls) labels.push_back(call.label);
  return labels;
}

TEST(CallsTable, BothShapesGiveQueriesAndVerdictsInOrder) {
  for (bool five : {false, true}) {
    const std::string text = UchimeRow("a;size=3", "Y", five) +
                             UchimeRow("b", "N", five) + "\n" +
                             UchimeRow("c d", "?", five);
    const CallsFile file = score::ParseUchimeTable(text, "u.tsv");
    EXPECT_EQ(file.shape, five ? CallsShape::kUchimeOut5
                               : CallsShape::kUchimeOut);
    EXPECT_EQ(Labels(file), (std::vector<std::string>{"a;size=3", "b", "c d"}));
    ASSERT_EQ(file.calls.size(), 3u);
    EXPECT_EQ(file.calls[0].verdict, Verdict::kChimera);
    EXPECT_EQ(file.calls[1].verdict, Verdict::kNotChimera);
    EXPECT_EQ(file.calls[2].verdict, Verdict::kUnsure);
    EXPECT_EQ(file.calls[2].position, 4u);  // the blank line is counted
  }
}

// One refused input; `name` is what PrintTo shows and what names the test, and `message` is the
// fatal text expected.
struct BadTable {
  const char *name;
  std::string text;
  std::string message;
};

// gtest calls this overload, so a failing case shows its name rather than its bytes.
void PrintTo(const BadTable &c, std::ostream *os) { *os << c.name; }

// The name u.tsv in this text matches the name each refusal test passes to ParseUchimeTable.
const std::string kUnknownShape =
    "u.tsv is neither a vsearch --uchimeout table (18 tab-separated columns, "
    "or 17 with --uchimeout5, the last Y, N or ?) nor a FASTA file";

class CallsTableRefuses : public ::testing::TestWithParam<BadTable> {};

TEST_P(CallsTableRefuses, WithAMessage) {
  // EXPECT_EXIT runs the parse in a child process; a refusal must exit with code 1, and its error
  // text must be matched by what FatalEnding builds from the message.
  EXPECT_EXIT(score::ParseUchimeTable(GetParam().text, "u.tsv"),
              ::testing::ExitedWithCode(1), FatalEnding(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CallsTableRefuses,
    ::testing::Values(
        BadTable{"BlankOnly", "\n\n", kUnknownShape},
        BadTable{"FiveColumns", "q\tY\tN\t1\tY\n", kUnknownShape},
        BadTable{"NoVerdictInFirstRow",
                 UchimeRow("a", "Y").replace(UchimeRow("a", "Y").size() - 2, 1,
                                             "yes"),
                 kUnknownShape},
        BadTable{"ShapesMixed", UchimeRow("a", "Y") + UchimeRow("b", "N", true),
                 "Calls table u.tsv, line 2: 17 columns, the first row has 18"},
        BadTable{"BadVerdictLater", UchimeRow("a", "Y") + UchimeRow("b", "y"),
                 "Calls table u.tsv, line 2: last column 'y' is not Y, N or ?"}),
    [](const ::testing::TestParamInfo<BadTable> &info) {
      return std::string(info.param.name);
    });

TEST(CallsFile, FastaAndEmptyFilesAreReadAsFasta) {
  const std::string dir = testing_support::MakeTempDir();
  testing_support::WriteFile(dir + "/kept.fa",
                             ">a;size=3\nacgt\nAC\n>b desc\nGG\n");
  const CallsFile fasta = score::ReadCalls(dir + "/kept.fa");
  EXPECT_EQ(fasta.shape, CallsShape::kFasta);
  EXPECT_EQ(Labels(fasta), (std::vector<std::string>{"a;size=3", "b desc"}));
  EXPECT_EQ(fasta.calls[0].sequence, "acgtAC");
  EXPECT_EQ(fasta.calls[1].position, 2u);

  // An empty file is read as a FASTA with no calls, whereas "\n\n" given to ParseUchimeTable is
  // refused.
  testing_support::WriteFile(dir + "/none.fa", "");
  const CallsFile empty = score::ReadCalls(dir + "/none.fa");
  EXPECT_EQ(empty.shape, CallsShape::kFasta);
  EXPECT_TRUE(empty.calls.empty());

  testing_support::WriteFile(dir + "/u.tsv", UchimeRow("q;size=1", "N"));
  EXPECT_EQ(score::ReadCalls(dir + "/u.tsv").shape, CallsShape::kUchimeOut);
}

// The shape is told by the first byte that is not white space (after a byte
// order mark): what a FASTA reader skips before its first record does not
// make a FASTA a table, however long it runs.
TEST(CallsFile, ShapeFromTheFirstByteThatIsNotWhiteSpace) {
  const std::string dir = testing_support::MakeTempDir();
  // All cases write the same path in one folder, each overwriting the last, so every result comes
  // from that case's own text.
  const struct {
    const char *name;
    std::string text;
    CallsShape shape;
    std::vector<std::string> labels;
  } cases[] = {
      {"byte order mark", "\xef\xbb\xbf>a\nAC\n", CallsShape::kFasta, {"a"}},
      {"blank lines", "\n \r\n>a\nAC\n", CallsShape::kFasta, {"a"}},
      {"comment", ";made by hand\n>a\nAC\n>b\nG\n", CallsShape::kFasta,
       {"a", "b"}},
      {"blank lines past the first look", std::string(10000, '\n') + ">a\nAC\n",
       CallsShape::kFasta, {"a"}},
      {"white space only", " \n\n", CallsShape::kFasta, {}},
      {"table after a blank line", "\n" + UchimeRow("q", "Y"),
       CallsShape::kUchimeOut, {"q"}},
  };
  for (const auto &c : cases) {
    testing_support::WriteFile(dir + "/calls", c.text);
    const CallsFile file = score::ReadCalls(dir + "/calls");
    // The case name is streamed with each expectation so a failure names its input; white space
    // alone yields a FASTA with no labels, and a leading blank line still lets a table be found.
    EXPECT_EQ(file.shape, c.shape) << c.name;
    EXPECT_EQ(Labels(file), c.labels) << c.name;
  }
}

}  // namespace
