// The FASTA reader over arbitrary bytes. Each input is read three ways and
// the results must agree: with a tiny buffer (so nearly every record is a
// refill), with a buffer larger than the file, and by a plain reference parser
// written here from the record rules. A record longer than the tiny buffer
// is skipped when --minlen / --maxlen drop it and ends the read otherwise.
// The filtered reads (SeqDB::FromFasta and IsNucleo + GetNextSI) must return
// exactly the reference records that pass --minlen / --maxlen.
//
// Input: byte 0 picks the small buffer size, byte 1 the options, the rest
// is the file.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "seq/seqdb.h"
#include "seq/sfasta.h"

namespace {

// Stands in for the 16 MiB default: larger than any input taken, so it
// behaves the same, and far cheaper to allocate under the sanitizers.
constexpr unsigned kLargeBuffer = 1u << 18;

struct Record {
  std::string Label;
  std::string Seq;
  bool operator==(const Record &o) const {
    return Label == o.Label && Seq == o.Seq;
  }
};

struct Reading {
  bool Failed = false;
  std::vector<Record> Records;  // those read before any failure
  std::vector<unsigned> Indexes;  // of each record among all in the file
};

struct Settings {
  bool TruncLabels = false;
  bool AllowGaps = false;
  unsigned MinLen = 10;
  unsigned MaxLen = 10000;
};

// The reader is told the length filter and label rule; it reads no options.
FastaReadOptions ReadOptions(const Settings &S) {
  FastaReadOptions Options;
  Options.MinLength = S.MinLen;
  Options.MaxLength = S.MaxLen;
  Options.TruncLabels = S.TruncLabels;
  // The reading of references and calls: its preamble and long-record rules
  // are the ones the model below spells out. --input's stricter first fill
  // is a subset of it and has its own tests.
  Options.Forgiving = true;
  return Options;
}

bool IsLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}
bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsBlankByte(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

const char kByteOrderMark[] = "\xef\xbb\xbf";
constexpr size_t kByteOrderMarkBytes = 3;

// What comes before the first record and is skipped: a byte order mark at
// the start, then lines (each ended by CR or LF) that are blank or start
// with ';'. Each piece (the mark, a line with its line end) in order.
std::vector<size_t> PreamblePieces(const std::string &Text) {
  std::vector<size_t> Pieces;
  size_t Pos = 0;
  if (Text.compare(0, kByteOrderMarkBytes, kByteOrderMark) == 0) {
    Pieces.push_back(kByteOrderMarkBytes);
    Pos = kByteOrderMarkBytes;
  }
  while (Pos < Text.size()) {
    size_t End = Pos;
    bool Blank = true;
    for (; End < Text.size() && !IsLineEnd(Text[End]); ++End)
      if (!IsBlankByte(Text[End])) Blank = false;
    if (!Blank && Text[Pos] != ';') break;
    const size_t Next = End < Text.size() ? End + 1 : End;
    Pieces.push_back(Next - Pos);
    Pos = Next;
  }
  return Pieces;
}

size_t PreambleBytes(const std::string &Text) {
  size_t Bytes = 0;
  for (size_t Piece : PreamblePieces(Text)) Bytes += Piece;
  return Bytes;
}

// Record starts: a '>' after the preamble or after a line end.
std::vector<size_t> RecordStarts(const std::string &Text) {
  std::vector<size_t> Starts;
  const size_t First = PreambleBytes(Text);
  for (size_t i = First; i < Text.size(); ++i)
    if (Text[i] == '>' && (i == First || IsLineEnd(Text[i - 1])))
      Starts.push_back(i);
  return Starts;
}

Reading ReferenceRead(const std::string &Text, const Settings &S) {
  Reading R;
  const size_t First = PreambleBytes(Text);
  if (First == Text.size()) return R;
  if (Text[First] != '>') {
    R.Failed = true;
    return R;
  }
  const std::vector<size_t> Starts = RecordStarts(Text);
  for (size_t r = 0; r < Starts.size(); ++r) {
    const size_t Begin = Starts[r];
    const size_t End = r + 1 < Starts.size() ? Starts[r + 1] : Text.size();
    size_t LineEnd = Begin;
    while (LineEnd < End && !IsLineEnd(Text[LineEnd])) ++LineEnd;
    if (LineEnd == End) {
      R.Failed = true;  // label without its line end
      return R;
    }
    Record Rec;
    for (size_t i = Begin + 1; i < LineEnd; ++i) {
      const unsigned char c = Text[i];
      if (c == 0 || (S.TruncLabels && IsSpace(c))) break;
      Rec.Label += (c == '\t') ? ' ' : char(c);
    }
    for (size_t i = LineEnd + 1; i < End; ++i) {
      const unsigned char c = Text[i];
      if (IsLetter(c) || (S.AllowGaps && (c == '-' || c == '.')))
        Rec.Seq += char(c);
    }
    R.Indexes.push_back(unsigned(R.Records.size()));
    R.Records.push_back(Rec);
  }
  return R;
}

bool FilteredOut(const Record &Rec, const Settings &S) {
  const size_t L = Rec.Seq.size();
  return L < S.MinLen || (S.MaxLen != 0 && L > S.MaxLen);
}

// What a reader with a buffer of `Bytes` reads. A preamble piece must fit
// in the buffer (a byte order mark needs three bytes) unless all the data
// from it on does. A record other than the last fits in Bytes - 1 bytes (the
// next '>' must be in the buffer too), the last one in Bytes; one that does
// not is skipped when the length filter drops it (and --maxlen is set),
// else the read fails there.
Reading SmallBufferRead(const std::string &Text, const Reading &Ref,
                        const Settings &S, unsigned Bytes) {
  Reading R;
  size_t Pos = 0;
  for (size_t Piece : PreamblePieces(Text)) {
    const bool Mark = Pos == 0 && Text.compare(0, kByteOrderMarkBytes,
                                               kByteOrderMark) == 0;
    if ((Piece > Bytes || (Mark && Bytes < kByteOrderMarkBytes)) &&
        Text.size() - Pos > Bytes) {
      R.Failed = true;
      return R;
    }
    Pos += Piece;
  }
  const std::vector<size_t> Starts = RecordStarts(Text);
  for (size_t r = 0; r < Ref.Records.size(); ++r) {
    const bool Last = r + 1 == Starts.size();
    const size_t End = Last ? Text.size() : Starts[r + 1];
    const size_t Len = End - Starts[r];
    if (Last ? Len > Bytes : Len >= Bytes) {
      if (S.MaxLen != 0 && FilteredOut(Ref.Records[r], S)) continue;
      R.Failed = true;
      return R;
    }
    R.Records.push_back(Ref.Records[r]);
    R.Indexes.push_back(Ref.Indexes[r]);
  }
  R.Failed = Ref.Failed;
  return R;
}

// Checks what the reader hands out against its own buffer: the label is
// NUL-terminated inside the valid bytes and the letters lie inside them.
void CheckInsideBuffer(const SFasta &SF, const char *Seq) {
  const char *Begin = SF.m_Buffer, *End = SF.m_Buffer + SF.m_BufferBytes;
  if (SF.m_Label < Begin || SF.m_Label >= End) abort();
  if (memchr(SF.m_Label, 0, size_t(End - SF.m_Label)) == nullptr) abort();
  if (Seq < Begin || Seq + SF.m_SeqLength > End) abort();
  const unsigned Pct = SF.GetPctDoneX10();
  if (Pct < 1 || Pct > 998) abort();
}

Reading ReadUnfiltered(const std::string &Path, const Settings &S,
                       unsigned BufferBytes) {
  Reading R;
  fuzzing::ResetProcessState();
  SetSFastaBufferSizeForTest(BufferBytes);
  SFasta SF;
  const int Status = fuzzing::RunCatchingExit([&] {
    SF.Open(Path, ReadOptions(S));
    SF.m_AllowGaps = S.AllowGaps;
    for (;;) {
      const char *Seq = SF.GetNextSeqLo();
      if (Seq == nullptr) break;
      CheckInsideBuffer(SF, Seq);
      R.Indexes.push_back(SF.m_SeqIndex);
      R.Records.push_back(Record{SF.m_Label, std::string(Seq, SF.m_SeqLength)});
    }
    if (SF.GetNextSeqLo() != nullptr) abort();  // stays at the end
  });
  R.Failed = Status != -1;
  if (R.Failed && Status != 1) abort();
  return R;
}

std::vector<Record> Filter(const std::vector<Record> &Records,
                           const Settings &S) {
  std::vector<Record> Kept;
  for (const Record &Rec : Records)
    if (!FilteredOut(Rec, S)) Kept.push_back(Rec);
  return Kept;
}

// SeqDB::FromFasta and the IsNucleo-then-GetNextSI path, both filtered.
void CheckFilteredReads(const std::string &Path, const Settings &S,
                        unsigned BufferBytes,
                        const std::vector<Record> &Expected) {
  fuzzing::ResetProcessState();
  SetSFastaBufferSizeForTest(BufferBytes);
  SeqDB DB;
  int Status = fuzzing::RunCatchingExit(
      [&] { DB.FromFasta(Path, S.AllowGaps, ReadOptions(S)); });
  if (Status != -1) abort();
  if (DB.GetSeqCount() != Expected.size()) abort();
  for (unsigned i = 0; i < DB.GetSeqCount(); ++i) {
    if (Expected[i].Label != DB.GetLabel(i)) abort();
    if (Expected[i].Seq != std::string(DB.GetSeq(i), DB.GetSeqLength(i)))
      abort();
  }

  fuzzing::ResetProcessState();
  SetSFastaBufferSizeForTest(BufferBytes);
  SFasta SF;
  std::vector<Record> Got;
  Status = fuzzing::RunCatchingExit([&] {
    SF.Open(Path, ReadOptions(S));
    SF.m_AllowGaps = S.AllowGaps;
    SF.IsNucleo();
    SeqInfo SI;
    while (SF.GetNextSI(SI))
      Got.push_back(Record{SI.m_Label, std::string(SI.m_Seq, SI.m_L)});
  });
  if (Status != -1 || !(Got == Expected)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 2 || Size - 2 >= kLargeBuffer) return 0;
  // 1..64 bytes: most records span several refills' worth of buffer.
  const unsigned SmallBuffer = 1 + Data[0] % 64;
  const uint8_t Flags = Data[1];
  Settings S;
  S.TruncLabels = Flags & 1;
  S.AllowGaps = Flags & 2;
  static const unsigned kMinLens[] = {10, 0, 1, 3};
  static const unsigned kMaxLens[] = {10000, 0, 5, 40};
  S.MinLen = kMinLens[(Flags >> 2) & 3];
  S.MaxLen = kMaxLens[(Flags >> 4) & 3];

  const std::string Text(reinterpret_cast<const char *>(Data + 2), Size - 2);
  const std::string Path = fuzzing::WorkDir() + "/input.fa";
  fuzzing::WriteBytes(Path, Data + 2, Size - 2);

  fuzzing::ResetProcessState();
  fuzzing::SetOptions({"--quiet"});

  const Reading Ref = ReferenceRead(Text, S);
  const Reading Big = ReadUnfiltered(Path, S, kLargeBuffer);
  const Reading Small = ReadUnfiltered(Path, S, SmallBuffer);

  if (Big.Failed != Ref.Failed || !(Big.Records == Ref.Records) ||
      Big.Indexes != Ref.Indexes)
    abort();
  const Reading Expected = SmallBufferRead(Text, Ref, S, SmallBuffer);
  const bool SmallMustFail = Expected.Failed;
  if (Small.Failed != SmallMustFail) abort();
  // Whatever was read before a failure is a prefix of what is expected.
  if (Small.Records.size() > Expected.Records.size()) abort();
  if (!SmallMustFail && Small.Records.size() != Expected.Records.size())
    abort();
  for (size_t i = 0; i < Small.Records.size(); ++i)
    if (!(Small.Records[i] == Expected.Records[i]) ||
        Small.Indexes[i] != Expected.Indexes[i])
      abort();

  if (!Ref.Failed) {
    const std::vector<Record> Kept = Filter(Ref.Records, S);
    CheckFilteredReads(Path, S, kLargeBuffer, Kept);
    if (!SmallMustFail) CheckFilteredReads(Path, S, SmallBuffer, Kept);
  }
  fuzzing::ResetProcessState();
  return 0;
}
