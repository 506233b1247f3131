/*
 * Checks Mx<T>, a matrix store built on a table of row pointers, together with MxBase's
 * process-wide counters and registry. Alloc keeps the held block when a request fits. Otherwise it
 * regrows to a square of the larger requested side plus 16 and updates static counts of
 * allocations, first allocations, growths and bytes held. Every constructed matrix joins a static
 * registry that the first matrix creates and the last one deletes. The tests also cover name
 * truncation, the cell text for float and byte cells, the checks made when sizes come from a
 * sequence database, and the output of LogCounts and LogMe.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "align/align_workspace.h"
#include "align/mx.h"
#include "align_test_helpers.h"
#include "seq/seqdb.h"
#include "seq/seqinfo.h"

namespace {

// Each field's initializer reads MxBase's counters when the snapshot is declared. The tests
// compare against a snapshot because other tests and the default workspace also allocate.
struct CountsSnapshot {
  unsigned Allocs = MxBase::m_AllocCount;
  unsigned ZeroAllocs = MxBase::m_ZeroAllocCount;
  unsigned Grows = MxBase::m_GrowAllocCount;
  double Bytes = MxBase::m_TotalBytes;
};

// Runs for two cell sizes, so the byte counts are seen to scale with sizeof(T) while the growth
// rule, counted in cells, stays the same.
template <class T>
void CheckGrowthRule() {
  SCOPED_TRACE(sizeof(T));
  const double RowPointer = sizeof(T *);
  Mx<T> M;
  EXPECT_EQ(M.m_Data, nullptr);

  CountsSnapshot Before;
  // A first request of 10 by 20 is held as 36 by 36, the larger side plus 16. It counts as a first
  // (zero) allocation, not a growth, and adds 36 * 36 cells and 36 row pointers to the byte total.
  M.Alloc("grow", 10, 20, nullptr, UINT_MAX, UINT_MAX);
  EXPECT_EQ(M.m_AllocatedRowCount, 36u);
  EXPECT_EQ(M.m_AllocatedColCount, 36u);
  EXPECT_EQ(M.m_RowCount, 10u);
  EXPECT_EQ(M.m_ColCount, 20u);
  EXPECT_EQ(MxBase::m_AllocCount, Before.Allocs + 1);
  EXPECT_EQ(MxBase::m_ZeroAllocCount, Before.ZeroAllocs + 1);
  EXPECT_EQ(MxBase::m_GrowAllocCount, Before.Grows);
  EXPECT_EQ(MxBase::m_TotalBytes - Before.Bytes,
            36.0 * 36 * sizeof(T) + 36 * RowPointer);
  // m_MaxBytes is a high-water mark, so it never falls below the current total.
  EXPECT_GE(MxBase::m_MaxBytes, MxBase::m_TotalBytes);
  M.m_Data[35][35] = T(7);  // every held cell is usable

  // Fits: nothing but the Alloc count and the sizes in use change.
  T **Rows = M.m_Data;
  CountsSnapshot Fit;
  // 30 by 30 fits inside 36 by 36, so the same rows are kept and their contents are not cleared.
  M.Alloc("grow", 30, 30, nullptr, nullptr);
  EXPECT_EQ(M.m_Data, Rows);
  EXPECT_EQ(M.m_Data[35][35], T(7));
  EXPECT_EQ(M.m_AllocatedRowCount, 36u);
  EXPECT_EQ(M.m_RowCount, 30u);
  EXPECT_EQ(MxBase::m_AllocCount, Fit.Allocs + 1);
  EXPECT_EQ(MxBase::m_ZeroAllocCount, Fit.ZeroAllocs);
  EXPECT_EQ(MxBase::m_GrowAllocCount, Fit.Grows);
  EXPECT_EQ(MxBase::m_TotalBytes, Fit.Bytes);

  // Too many rows: regrown square to the larger request plus 16.
  CountsSnapshot Grow;
  // 37 rows exceed the 36 held, so the store becomes max(37, 5) + 16 = 53 square. The byte total
  // rises only by the difference, because the old 36 by 36 block leaves the total when it is
  // replaced.
  M.Alloc("grow", 37, 5, nullptr, UINT_MAX, UINT_MAX);
  EXPECT_EQ(M.m_AllocatedRowCount, 53u);
  EXPECT_EQ(M.m_AllocatedColCount, 53u);
  EXPECT_EQ(MxBase::m_ZeroAllocCount, Grow.ZeroAllocs);
  EXPECT_EQ(MxBase::m_GrowAllocCount, Grow.Grows + 1);
  EXPECT_EQ(MxBase::m_TotalBytes - Grow.Bytes,
            (53.0 * 53 - 36.0 * 36) * sizeof(T) + (53 - 36) * RowPointer);
}

TEST(MatrixStore, GrowsOnlyWhenRequestDoesNotFit) {
  CheckGrowthRule<float>();
  CheckGrowthRule<unsigned char>();
}

TEST(MatrixStore, TypeSizesAndBytes) {
  Mx<float> F;
  Mx<unsigned char> U;
  EXPECT_EQ(F.GetTypeSize(), 4u);
  EXPECT_EQ(U.GetTypeSize(), 1u);
  EXPECT_EQ(U.GetBytes(), 0u);
  U.Alloc("u", 1, 1, nullptr, nullptr);
  // A 1 by 1 request still holds 17 by 17: 289 one-byte cells plus 17 row pointers, which GetBytes
  // counts too.
  EXPECT_EQ(U.GetBytes(), 17u * 17u + 17u * unsigned(sizeof(void *)));
}

TEST(MatrixStore, NameIsCutTo31Characters) {
  Mx<float> M;
  const std::string Long(40, 'n');
  M.Alloc(Long.c_str(), 1, 1, nullptr, nullptr);
  // The first 31 characters are kept. A later, shorter name replaces the old one entirely rather
  // than overwriting its start.
  EXPECT_EQ(std::string(M.m_Name), std::string(31, 'n'));
  M.Alloc("short", 1, 1, nullptr, nullptr);
  EXPECT_STREQ(M.m_Name, "short");
}

TEST(MatrixStore, RegistryHoldsLiveMatricesNewestFirst) {
  DefaultAlignWorkspace();  // its matrix keeps the registry alive
  ASSERT_NE(MxBase::m_Matrices, nullptr);
  size_t Before = MxBase::m_Matrices->size();
  {
    Mx<float> First;
    Mx<unsigned char> Second;
    ASSERT_EQ(MxBase::m_Matrices->size(), Before + 2);
    // Each new matrix goes to the front, so the one built last comes first.
    EXPECT_EQ(MxBase::m_Matrices->front(), &Second);
    EXPECT_EQ(*std::next(MxBase::m_Matrices->begin()), &First);
  }
  // Leaving the scope runs both destructors, which take the matrices out again.
  EXPECT_EQ(MxBase::m_Matrices->size(), Before);
}

TEST(MatrixStore, LastMatrixReleasesRegistryAndNextStartsNewOne) {
  // Run alone, no matrix exists yet: the default workspace's keeps a
  // process registry in place for the second half.
  DefaultAlignWorkspace();
  // Set the process's registry aside so the last-one-out rule is visible.
  std::list<MxBase *> *Saved = MxBase::m_Matrices;
  // With the registry pointer cleared, the next matrix constructed must start a registry of its
  // own.
  MxBase::m_Matrices = nullptr;
  {
    Mx<float> Only;
    ASSERT_NE(MxBase::m_Matrices, nullptr);
    EXPECT_EQ(MxBase::m_Matrices->size(), 1u);
  }
  // Destroying the registry's only matrix deletes the registry and clears the pointer.
  EXPECT_EQ(MxBase::m_Matrices, nullptr);
  {
    Mx<float> Again;
    ASSERT_NE(MxBase::m_Matrices, nullptr);
    EXPECT_EQ(MxBase::m_Matrices->size(), 1u);
  }
  EXPECT_EQ(MxBase::m_Matrices, nullptr);

  // The registry is put back before Stray is built, so Stray joins the process registry.
  MxBase::m_Matrices = Saved;

  // Removing a matrix the registry does not hold, or from an absent
  // registry, warns and changes nothing.
  Mx<float> Stray;
  // The first call takes Stray out, so the second finds nothing to remove.
  MxBase::OnDtor(&Stray);
  testing::internal::CaptureStderr();
  MxBase::OnDtor(&Stray);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "\nWARNING: MxBase::OnDtor, not found\n"),
            std::string::npos);
  MxBase::m_Matrices = nullptr;
  testing::internal::CaptureStderr();
  MxBase::OnDtor(&Stray);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "\nWARNING: MxBase::OnDtor, m_Matrices = 0\n"),
            std::string::npos);
  MxBase::m_Matrices = Saved;
  MxBase::OnCtor(&Stray);  // back in, so its destructor finds it
}

// Cells print 12 characters wide. 0 and -0 show as a dot, and ordinary values print fixed with
// five decimals up to 100000, with larger ones in short exponent form. Exactly -800000000 prints
// "?". -5e9 and -9e9 print "*", while -4e9 still prints as a number.
TEST(MatrixStore, FloatCellText) {
  const struct {
    float Value;
    const char *Text;
  } Cases[] = {
      {-800000000.0f, "           ?"}, {-9e9f, "           *"},
      {0.0f, "           ."},          {-0.0f, "           ."},
      {1.5f, "     1.50000"},          {-2.0f, "    -2.00000"},
      {100000.0f, "100000.00000"},     {123456.0f, "   1.235e+05"},
      {-4e9f, "      -4e+09"}, {-5e9f, "           *"},
  };
  for (const auto &Case : Cases)
    EXPECT_STREQ(MxFloatToStr(Case.Value), Case.Text) << Case.Value;
}

TEST(MatrixStore, ByteCellTextIsTheByte) {
  Mx<unsigned char> M;
  M.Alloc("bytes", 1, 1, nullptr, nullptr);
  M.m_Data[0][0] = 'Q';
  // A byte cell's text is the byte itself as a one-character string.
  EXPECT_STREQ(M.GetAsStr(0, 0), "Q");
}

TEST(MatrixStore, DbSizedAllocChecksTheMatrixFitsTheSequences) {
  SeqDB DB;
  DB.AddSeq("a", "ACGT", 4);
  DB.AddSeq("b", "ACGTAC", 6);
  Mx<float> M;
  // Lengths 4 and 6 need at least 5 rows and 7 columns, one more than each sequence.
  M.Alloc("db", 5, 7, &DB, 0, 1);  // each sequence plus one fits
  EXPECT_EQ(M.m_SeqDB, &DB);
  EXPECT_EQ(M.m_IdB, 1u);

  // Each case breaks one rule: with a database, both ids must be real ids, and each side must be
  // at least its sequence's length plus one.
  const struct {
    unsigned Rows, Cols, IdA, IdB;
    const char *Message;
  } Cases[] = {
      {5, 7, UINT_MAX, 1, "IdA != UINT_MAX"},
      {5, 7, 0, UINT_MAX, "IdB != UINT_MAX"},
      {4, 7, 0, 1, "RowCount >= DB->GetSeqLength\\(IdA\\) \\+ 1"},
      {5, 6, 0, 1, "ColCount >= DB->GetSeqLength\\(IdB\\) \\+ 1"},
  };
  for (const auto &Case : Cases)
    EXPECT_EXIT(M.Alloc("db", Case.Rows, Case.Cols, &DB, Case.IdA, Case.IdB),
                testing::ExitedWithCode(1),
                std::string("mx\\([0-9]+\\) assert failed: ") + Case.Message);
}

TEST(MatrixStore, LogCountsTable) {
  // The counts depend on what earlier tests allocated, so only the layout is fixed: numbers
  // right-aligned after each label, and byte figures ten characters wide.
  std::string Text = align_test::CaptureLog([] { MxBase::LogCounts(); });
  std::regex Expected(
      "\nMxBase::LogCounts\\(\\)\n"
      "      What           N\n"
      "----------  ----------\n"
      "    Allocs  +[0-9]+\n"
      "ZeroAllocs  +[0-9]+\n"
      "     Grows  +[0-9]+\n"
      "     Bytes  .{10}\n"
      " Max bytes  .{10}\n");
  EXPECT_TRUE(std::regex_match(Text, Expected)) << Text;
}

TEST(MatrixStore, LogMeGridWithSequences) {
  SeqInfo SA, SB;
  SA.m_Label = "qa";
  SA.m_Seq = "AC";
  SA.m_L = 2;
  SB.m_Label = "qb";
  SB.m_Seq = "G";
  SB.m_L = 1;
  Mx<unsigned char> M;
  // The 3 by 2 request is held as 19 square (3 + 16), which the header shows after each slash.
  M.Alloc("grid", 3, 2, &SA, &SB);
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 2; ++j) M.m_Data[i][j] = 'x';
  // Row 0 and column 0 come before the first letter. So B's G sits over column 1, A's letters
  // label rows 1 and 2, and row 0's label is blank. Each row shows its index right-aligned in five
  // places, a space, then one character per cell.
  std::string Text = align_test::CaptureLog([&] { M.LogMe(true, 0); });
  std::regex Expected(
      "\ngrid\\([^)]*\\) Rows 3/19, Cols 2/19, A=qa, B=qb\n"
      "        G\n"
      "       01\n"
      "     0 xx\n"
      "A    1 xx\n"
      "C    2 xx\n");
  EXPECT_TRUE(std::regex_match(Text, Expected)) << Text;
}

}  // namespace
