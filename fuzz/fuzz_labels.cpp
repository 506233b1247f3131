// The label parsers and the segment notation. Every parser either returns
// or stops with a fatal error; what they return must hold together:
// - ParseLabel and ParseSpeciesLabel agree on Id, Name and Ab for a species;
// - a segment list that GetChimeraRangeSegs accepts is written back by it
//   in a form that parses again and that it reproduces unchanged, and a
//   chimera built from those segments passes ValidateChimera.
//
// Input: bytes 0-3 and 4-7 are Lo and Hi (little-endian), the rest is the
// label (any bytes, NUL included).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "seq/seqdb.h"
#include "sim/segment_ranges.h"
#include "sim/provenance.h"

namespace {

// A few species of awkward lengths, one letter long included.
const SeqDB &Species() {
  static SeqDB *DB = [] {
    SeqDB *db = new SeqDB;
    db->Init(true);
    const unsigned kLengths[] = {50, 1, 120, 7, 300};
    for (unsigned i = 0; i < sizeof kLengths / sizeof kLengths[0]; ++i) {
      std::string Seq;
      for (unsigned j = 0; j < kLengths[i]; ++j)
        Seq += "ACGT"[(i * 7 + j * j) % 4];
      const std::string Label = "sp" + std::to_string(i) + "/ab=1/name=S";
      db->AddSeq(Label.c_str(), Seq.data(), unsigned(Seq.size()));
    }
    return db;
  }();
  return *DB;
}

unsigned ReadU32(const uint8_t *p) {
  return unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 |
         unsigned(p[3]) << 24;
}

bool SameFloat(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Round trip of an accepted range: Out re-parsed, re-written, re-validated.
void CheckRangeOutput(const std::string &Out) {
  const std::string Label = "ch0/ab=1/" + Out;
  bool IsSpecies = true;
  unsigned Id = 1;
  std::string Name;
  float Ab = 0;
  std::vector<Seg> Segs;
  ParseLabel(Label, IsSpecies, Id, Name, Ab, Segs);
  if (IsSpecies || Id != 0 || Ab != 1.0f || Segs.empty()) abort();
  std::string Again;
  GetChimeraRangeSegs(Segs, 0, 4294967295u, Species(), Again);
  if (Again != Out) abort();
  std::string ChSeq;
  for (const Seg &S : Segs) {
    if (S.ChPos != ChSeq.size()) abort();
    ChSeq.append(Species().GetSeq(S.SpecIndex) + S.SpecPos, S.Length);
  }
  unsigned SegCount = 0;
  ValidateChimera(Label, ChSeq.data(), unsigned(ChSeq.size()), SegCount,
                  Species());
  if (SegCount != Segs.size()) abort();
}

void FuzzOneLabel(const std::string &Label, unsigned Lo, unsigned Hi) {
  using fuzzing::RunCatchingExit;
  unsigned SpId = 0;
  std::string SpName;
  float SpAb = 0;
  const bool SpeciesOk = RunCatchingExit([&] {
                           ParseSpeciesLabel(Label, SpId, SpName, SpAb);
                         }) == -1;
  fuzzing::ResetProcessState();

  (void)GetAbFromLabel(Label);

  bool IsSpecies = false;
  unsigned Id = 0;
  std::string Name;
  float Ab = 0;
  std::vector<Seg> Segs;
  const bool LabelOk = RunCatchingExit([&] {
                         ParseLabel(Label, IsSpecies, Id, Name, Ab, Segs);
                       }) == -1;
  fuzzing::ResetProcessState();
  if (LabelOk) {
    // The parser refuses 0 and below; a NaN passes it (the run refuses
    // non-finite abundances where it reads them).
    if (Ab <= 0.0f) abort();
    if (IsSpecies) {
      if (!SpeciesOk || SpId != Id || SpName != Name || !SameFloat(SpAb, Ab) ||
          !Segs.empty())
        abort();
    }
    char Short[13];
    if (RunCatchingExit([&] { GetShortLabel(Label, Short); }) != -1) abort();
    if (strlen(Short) > 12) abort();
  }

  if (LabelOk && !IsSpecies) {
    std::string Out;
    const bool RangeOk =
        RunCatchingExit([&] {
          GetChimeraRangeSegs(Segs, Lo, Hi, Species(), Out);
        }) == -1;
    fuzzing::ResetProcessState();
    if (RangeOk && !Out.empty() &&
        RunCatchingExit([&] { CheckRangeOutput(Out); }) != -1)
      abort();
  }

  std::string ParentOut;
  RunCatchingExit(
      [&] { GetParentRangeSegs(Label, Lo, Hi, Species(), ParentOut); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 8) return 0;
  const unsigned Lo = ReadU32(Data), Hi = ReadU32(Data + 4);
  const std::string Label(reinterpret_cast<const char *>(Data + 8), Size - 8);
  fuzzing::ResetProcessState();
  FuzzOneLabel(Label, Lo, Hi);
  fuzzing::ResetProcessState();
  return 0;
}
