// The FASTA reader over gzip data. The input is FASTA text; the target
// compresses it (one to three members, any level), perhaps damages the
// result, and reads both the text and the gzip file with the same buffer
// size. Intact gzip data must read exactly as the text, failures included;
// truncated data and data with bytes after the last member must fail with
// status 1 (unless the cut falls exactly between two members: what is left
// is whole gzip data and must read as the text those members hold); a changed byte must either fail with status 1 or change nothing
// (it may fall on a header field the format lets be anything).
//
// Input: byte 0 picks the buffer size, byte 1 the members and the level,
// byte 2 the damage, byte 3 where it falls; the rest is the FASTA text.
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "seq/sfasta.h"

namespace {

// Larger than any input taken, so it stands for the 16 MiB default.
constexpr unsigned kLargeBuffer = 1u << 18;

enum Damage { kNone, kTruncate, kChangeByte, kAppendBytes };

struct Record {
  std::string Label;
  std::string Seq;
  bool operator==(const Record &o) const {
    return Label == o.Label && Seq == o.Seq;
  }
};

struct Reading {
  int Status = -1;  // -1: read to the end; else the exit status
  std::vector<Record> Records;
  bool operator==(const Reading &o) const {
    return Status == o.Status && Records == o.Records;
  }
};

std::string GzipMember(const std::string &Text, int Level) {
  z_stream z = {};
  if (deflateInit2(&z, Level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    abort();
  std::string Out(deflateBound(&z, uLong(Text.size())), '\0');
  z.next_in = (Bytef *)Text.data();
  z.avail_in = uInt(Text.size());
  z.next_out = (Bytef *)&Out[0];
  z.avail_out = uInt(Out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) abort();
  Out.resize(z.total_out);
  deflateEnd(&z);
  return Out;
}

Reading ReadUnfiltered(const std::string &Path, unsigned BufferBytes) {
  Reading R;
  fuzzing::ResetProcessState();
  SetSFastaBufferSizeForTest(BufferBytes);
  FastaReadOptions Options;
  Options.MinLength = 0;
  Options.MaxLength = 0;
  SFasta SF;
  R.Status = fuzzing::RunCatchingExit([&] {
    SF.Open(Path, Options);
    while (const char *Seq = SF.GetNextSeqLo())
      R.Records.push_back(Record{SF.m_Label, std::string(Seq, SF.m_SeqLength)});
    if (SF.GetNextSeqLo() != nullptr) abort();  // stays at the end
  });
  if (R.Status != -1 && R.Status != 1) abort();
  return R;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 4 || Size - 4 >= kLargeBuffer) return 0;
  const unsigned SmallBuffer = 1 + Data[0] % 64;
  const unsigned Members = 1 + Data[1] % 3;
  const int Level = (Data[1] >> 2) % 10;
  const Damage Kind = Damage(Data[2] % 4);
  const std::string Text(reinterpret_cast<const char *>(Data + 4), Size - 4);

  // Members split the text at even shares, anywhere inside a record.
  std::string Gz;
  size_t From = 0;
  std::vector<std::pair<size_t, size_t>> MemberEnds;  // (gzip end, text end)
  for (unsigned m = 1; m <= Members; ++m) {
    const size_t To = Text.size() * m / Members;
    Gz += GzipMember(Text.substr(From, To - From), Level);
    MemberEnds.emplace_back(Gz.size(), To);
    From = To;
  }
  const size_t At = Gz.size() * Data[3] / 256;  // always inside
  // A cut between two members leaves whole gzip data of the members before.
  size_t WholeTextEnd = 0;
  bool CutBetweenMembers = false;
  for (const auto &End : MemberEnds)
    if (End.first == At) {
      CutBetweenMembers = true;
      WholeTextEnd = End.second;
    }
  if (Kind == kTruncate) Gz.resize(At);
  if (Kind == kChangeByte) Gz[At] = char(Gz[At] ^ (1 + Data[3] % 255));
  if (Kind == kAppendBytes) Gz += Text.empty() ? std::string("x") : Text.substr(0, 1);

  const std::string PlainPath = fuzzing::WorkDir() + "/input.fa";
  const std::string GzipPath = fuzzing::WorkDir() + "/input.fa.gz";
  fuzzing::WriteBytes(PlainPath, Data + 4, Size - 4);
  const std::string KeptPath = fuzzing::WorkDir() + "/kept.fa";
  fuzzing::WriteBytes(KeptPath, Data + 4, WholeTextEnd);
  fuzzing::WriteBytes(GzipPath, reinterpret_cast<const uint8_t *>(Gz.data()),
                      Gz.size());
  fuzzing::ResetProcessState();
  fuzzing::SetOptions({"--quiet"});

  for (unsigned BufferBytes : {SmallBuffer, kLargeBuffer}) {
    const Reading Plain = ReadUnfiltered(PlainPath, BufferBytes);
    const Reading Gzip = ReadUnfiltered(GzipPath, BufferBytes);
    // Cut to nothing, the file is an empty plain file: no records.
    if (Gz.empty()) {
      if (!(Gzip == Reading())) abort();
      continue;
    }
    switch (Kind) {
      case kNone:
        if (!(Gzip == Plain)) abort();
        break;
      case kTruncate:
        if (CutBetweenMembers) {
          if (!(Gzip == ReadUnfiltered(KeptPath, BufferBytes))) abort();
        } else if (Gzip.Status != 1) {
          abort();
        }
        break;
      case kAppendBytes:
        if (Gzip.Status != 1) abort();
        break;
      case kChangeByte:
        if (Gzip.Status != 1 && !(Gzip == Plain)) abort();
        break;
    }
  }
  fuzzing::ResetProcessState();
  return 0;
}
