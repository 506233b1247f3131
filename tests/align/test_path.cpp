/*
 * Checks the path-buffer pool behind PathData. The pool is a table of PathBuffer records, each
 * holding a block, its size and an InUse flag; AllocBuffer lends blocks from it and FreeBuffer
 * takes them back. PathData holds one lent block through Front, Back and Bytes, with Start marking
 * the path text. It keeps its block when a new request fits and gives it back on Free. Freed
 * blocks stay in their records for reuse, a new block gets 1024 bytes of headroom, and the table
 * grows from 1024 to 2048 records when all are lent. Returning a block the pool never lent,
 * returning one twice, or copying from a null path string ends the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "align/path.h"
#include "align_test_helpers.h"

namespace {

// Index of the pool record that owns Block, or -1.
int RecordOf(const char *Block) {
  // Linear scan over every record, lent or not.
  for (unsigned i = 0; i < GetPathBufferCount(); ++i)
    if (GetPathBuffer(i)->Buffer == Block) return int(i);
  return -1;
}

// Tests begin by requiring that nothing is lent. The pool is shared by the whole process, and a
// block left out by another test would change which records are chosen.
bool AnyLent() {
  for (unsigned i = 0; i < GetPathBufferCount(); ++i)
    if (GetPathBuffer(i)->InUse) return true;
  return false;
}

TEST(PathPool, EmptyPathDataAndZeroRequest) {
  PathData PD;
  EXPECT_EQ(PD.Start, nullptr);
  EXPECT_EQ(PD.Front, nullptr);
  EXPECT_EQ(PD.Back, nullptr);
  EXPECT_EQ(PD.Bytes, 0u);
  PD.Free();  // nothing held: nothing happens
  EXPECT_EQ(PD.Front, nullptr);
  // A zero-byte request gets no block.
  EXPECT_EQ(AllocBuffer(0), nullptr);
}

TEST(PathPool, BlocksAreLentAndReused) {
  ASSERT_FALSE(AnyLent());
  PathData First, Second;
  First.Alloc(100);
  Second.Alloc(100);
  // A request of 100 holds 101 bytes and Back marks Front + 100. Start stays null until the caller
  // sets it.
  EXPECT_EQ(First.Bytes, 101u);
  EXPECT_EQ(First.Back, First.Front + 100);
  EXPECT_EQ(First.Start, nullptr);
  int FirstRecord = RecordOf(First.Front);
  ASSERT_GE(FirstRecord, 0);
  // Two blocks lent at the same time come from different records.
  EXPECT_NE(FirstRecord, RecordOf(Second.Front));
  EXPECT_TRUE(GetPathBuffer(FirstRecord)->InUse);
  EXPECT_EQ(GetPathBuffer(FirstRecord)->Magic, PathMagic);

  // A request below Bytes keeps the block (and Start).
  char *Block = First.Front;
  First.Start = First.Front;
  First.Alloc(50);
  EXPECT_EQ(First.Front, Block);
  EXPECT_EQ(First.Start, Block);

  First.Free();
  EXPECT_EQ(First.Front, nullptr);
  EXPECT_EQ(First.Bytes, 0u);
  EXPECT_FALSE(GetPathBuffer(FirstRecord)->InUse);
  EXPECT_EQ(GetPathBuffer(FirstRecord)->Buffer, Block);  // kept by the pool

  PathData Third;
  Third.Alloc(100);
  // A same-size request after Free gets the kept block back instead of a new one.
  EXPECT_EQ(Third.Front, Block);
  Third.Free();
  Second.Free();
}

TEST(PathPool, NewBlockHasHeadroomAndLargerRequestSkipsSmallBlocks) {
  ASSERT_FALSE(AnyLent());
  std::vector<unsigned> BytesBefore;
  int FirstEmpty = -1;
  unsigned Largest = 0;
  for (unsigned i = 0; i < GetPathBufferCount(); ++i) {
    const PathBuffer *PB = GetPathBuffer(i);
    BytesBefore.push_back(PB->Bytes);
    if (PB->Buffer == nullptr && FirstEmpty < 0) FirstEmpty = int(i);
    if (PB->Bytes > Largest) Largest = PB->Bytes;
  }
  // One byte more than any block held, so no existing block fits.
  unsigned Request = Largest + 1;
  char *Block = AllocBuffer(Request);
  int Record = RecordOf(Block);
  // If the table has an empty record, the new block goes in the first one; otherwise only its size
  // can be checked.
  if (FirstEmpty >= 0) {
    EXPECT_EQ(Record, FirstEmpty);
  }
  // A new block carries 1024 bytes beyond the request.
  EXPECT_EQ(GetPathBuffer(Record)->Bytes, Request + 1024);
  // Existing blocks that are too small are left alone, not grown.
  for (unsigned i = 0; i < BytesBefore.size(); ++i) {
    if (int(i) != Record) {
      EXPECT_EQ(GetPathBuffer(i)->Bytes, BytesBefore[i]);
    }
  }
  FreeBuffer(Block);
}

TEST(PathPool, ThousandTwentyFifthBlockGrowsTableTo2048) {
  ASSERT_FALSE(AnyLent());
  // With more than 1024 records, the 1,025th lend would not grow the table, so the test only holds
  // at or below that.
  ASSERT_LE(GetPathBufferCount(), 1024u);
  std::vector<char *> Lent;
  for (unsigned k = 0; k < 1024; ++k) Lent.push_back(AllocBuffer(1));
  EXPECT_EQ(GetPathBufferCount(), 1024u);
  Lent.push_back(AllocBuffer(1));  // the 1,025th block lent at once
  EXPECT_EQ(GetPathBufferCount(), 2048u);
  // The new block lands in the first record added by the growth.
  EXPECT_EQ(RecordOf(Lent.back()), 1024);
  for (char *Block : Lent) FreeBuffer(Block);
  EXPECT_FALSE(AnyLent());
}

TEST(PathPool, FromStrCopiesAndReplacesTooSmallBlocks) {
  PathData PD;
  PD.FromStr("MMDI");
  EXPECT_STREQ(PD.Start, "MMDI");
  EXPECT_EQ(PD.Start, PD.Front);
  EXPECT_EQ(PD.Bytes, 6u);  // length + 2: one byte to spare
  char *Block = PD.Front;
  // "MIM" needs 5 of the 6 bytes held, so the block stays.
  PD.FromStr("MIM");
  EXPECT_EQ(PD.Front, Block);
  EXPECT_STREQ(PD.Start, "MIM");
  // Eight letters need 10 bytes, more than 6, so a new block replaces the old one.
  PD.FromStr("MMMMMMMM");
  EXPECT_EQ(PD.Bytes, 10u);
  EXPECT_STREQ(PD.Start, "MMMMMMMM");
  PD.Free();
  EXPECT_FALSE(AnyLent());
}

TEST(PathPool, LogPathStatsLine) {
  unsigned Total = 0;
  for (unsigned i = 0; i < GetPathBufferCount(); ++i)
    Total += GetPathBuffer(i)->Bytes;
  std::string Expected = "\n" + std::to_string(GetPathBufferCount()) +
                         " paths allocated, total memory " +
                         std::to_string(Total) + " bytes\n";
  EXPECT_EQ(align_test::CaptureLog([] { LogPathStats(); }), Expected);
}

TEST(PathPool, GivingBackForeignOrFreeBlocksIsFatal) {
  char Foreign[8];
  // Each case runs in a child process, so the pool in this process is left as it was.
  EXPECT_EXIT(
      {
        PathData PD;
        PD.Front = Foreign;
        PD.Bytes = 8;
        PD.Free();
      },
      testing::ExitedWithCode(1), "FreeBuffer, not found");
  EXPECT_EXIT(
      {
        char *Block = AllocBuffer(10);
        FreeBuffer(Block);
        FreeBuffer(Block);
      },
      testing::ExitedWithCode(1), "path\\([0-9]+\\) assert failed: PB->InUse");
  EXPECT_EXIT(PathData().FromStr(nullptr), testing::ExitedWithCode(1),
              "path\\([0-9]+\\) assert failed: PathStr != 0");
}

}  // namespace
