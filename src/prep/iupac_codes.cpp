/*
 * Resolves ambiguity codes in kept records to single bases and formats what was done.
 * BasesOfIupacCode gives the allowed bases. ResolveIupacCodes draws one base per code, writes it
 * back into DB and records it, and FormatResolvedCodes renders each record's list for the map.
 */
#include "prep/iupac_codes.h"

#include <cstring>

#include "util/random.h"

namespace {

// Keeps the resolving generator apart from the streams derived elsewhere
// from the same --randseed.
constexpr uint32_t kIupacSeedSalt = 0x1b5a7c3du;

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

char InCaseOf(char Base, char Like) {
  // Base comes upper case from BasesOfIupacCode and is lowered only when Like is lower, so a
  // lower-case code resolves to a lower-case base.
  return Like >= 'a' && Like <= 'z' ? char(Base - 'A' + 'a') : Base;
}

}  // namespace

const char *BasesOfIupacCode(char Code) {
  switch (ToUpper(Code)) {
    case 'R': return "AG";
    case 'Y': return "CT";
    case 'S': return "CG";
    case 'W': return "AT";
    case 'K': return "GT";
    case 'M': return "AC";
    case 'B': return "CGT";
    case 'D': return "AGT";
    case 'H': return "ACT";
    case 'V': return "ACG";
    case 'N': return "ACGT";
    default: return "";
  }
}

std::string FormatResolvedCodes(const std::vector<ResolvedCode> &Codes) {
  if (Codes.empty()) return ".";
  std::string Text;
  for (const ResolvedCode &C : Codes) {
    if (!Text.empty()) Text += ',';
    // Positions are written 1-based: Pos 4, code R, base G gives "5:R>G".
    Text += std::to_string(C.Pos + 1) + ':' + C.Code + '>' + C.Base;
  }
  return Text;
}

std::vector<std::vector<ResolvedCode>> ResolveIupacCodes(
    SeqDB &DB, const std::vector<unsigned> &Kept, uint32_t RandSeed) {
  // The generator is local, so these draws leave Random32's stream untouched, and the same
  // RandSeed and records give the same bases.
  MwcState Generator =
      MwcSeeded(RandSeed ^ (AvalancheMix(RandSeed + kIupacSeedSalt) | 1u));
  std::vector<std::vector<ResolvedCode>> Done(Kept.size());
  for (size_t k = 0; k < Kept.size(); ++k) {
    const unsigned Record = Kept[k];
    const char *Letters = DB.GetSeq(Record);
    const unsigned Length = DB.GetSeqLength(Record);
    for (unsigned Pos = 0; Pos < Length; ++Pos) {
      const char *Bases = BasesOfIupacCode(Letters[Pos]);
      const unsigned Count = unsigned(strlen(Bases));
      if (Count == 0) continue;
      ResolvedCode C;
      C.Pos = Pos;
      C.Code = Letters[Pos];
      // The base index is the draw modulo the allowed count: for Y ("CT"), a draw of 7 gives 7 % 2
      // = 1, which is T.
      C.Base = InCaseOf(Bases[MwcNext(Generator) % Count], C.Code);
      DB.SetLetter(Record, Pos, C.Base);
      Done[k].push_back(C);
    }
  }
  return Done;
}
