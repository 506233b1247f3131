/*
 * Turns the --primers option text into a PrimerPair, and supplies the base-matching helpers used
 * with it. IUPAC codes and reference letters map to four-bit base sets, and PrimerCodeFits
 * intersects the two sets. ParsePrimersOption first tries the fixed list from Pairs(). Failing
 * that, it splits the text at its one comma and passes each half through CheckPrimer, which
 * upper-cases it, turns U into T, and calls Die on bad letters or lengths.
 */
#include "prep/primer_pairs.h"

#include <cctype>

#include "util/log.h"

namespace {

// The IUPAC nucleotide codes a primer may hold.
const char *const kIupacCodes = "ACGTRYSWKMBDHVN";

// Windows of the named pairs, on the product with both primers: its length
// in E. coli (about 292, 465, 412 and 1,466) with 90 to 330 letters either
// side, wide enough for every bacterial and archaeal variant of the region
// and narrow enough to drop a product from the wrong place.
const std::vector<PrimerPair> &Pairs() {
  // Built once, on the first call. Every caller shares this one vector, and NamedPairList prints
  // the pairs in this order.
  static const std::vector<PrimerPair> pairs = {
      {"V4", "GTGYCAGCMGCCGCGGTAA", "GGACTACNVGGGTWTCTAAT", "515F", "806R",
       200, 400,
       "515F: Parada, Needham & Fuhrman 2016, Environ. Microbiol. 18:1403; "
       "806R: Apprill et al. 2015, Aquat. Microb. Ecol. 75:129 (the Earth "
       "Microbiome Project's pair)"},
      {"V3V4", "CCTACGGGNGGCWGCAG", "GACTACHVGGGTATCTAATCC", "341F", "805R",
       350, 600,
       "Herlemann et al. 2011, ISME J. 5:1571; Klindworth et al. 2013, "
       "Nucleic Acids Res. 41:e1"},
      {"V4V5", "GTGYCAGCMGCCGCGGTAA", "CCGYCAATTYMTTTRAGTTT", "515F", "926R",
       300, 550, "Parada, Needham & Fuhrman 2016, Environ. Microbiol. 18:1403"},
      {"full", "AGAGTTTGATCMTGGCTCAG", "CGGTTACCTTGTTACGACTT", "27F", "1492R",
       1200, 1800,
       "Lane 1991, in Nucleic Acid Techniques in Bacterial Systematics, "
       "Wiley, 115-175 (1492R in its common 20-letter form)"},
  };
  return pairs;
}

// Without the C library's toupper: the plain primer search asks this for
// every letter it compares.
char UpperCase(char c) { return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c; }

// Lengths are compared first, so the letter loop never reads past the shorter name. Letters
// compare through toupper, so "v4" matches "V4".
bool SameNameIgnoringCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (toupper((unsigned char)a[i]) != toupper((unsigned char)b[i])) return false;
  return true;
}

std::string NamedPairList() {
  std::string list;
  const std::vector<PrimerPair> &pairs = Pairs();
  for (size_t i = 0; i < pairs.size(); ++i) {
    // Joins the names as an English list, for example "V4, V3V4, V4V5 or full": the last name
    // follows " or ", the others ", ", and a single name gets no separator.
    if (i > 0) list += (i + 1 == pairs.size()) ? " or " : ", ";
    list += pairs[i].Name;
  }
  return list;
}

// One primer of a custom pair, upper-cased; `Which` is "forward" or
// "reverse" for the messages.
std::string CheckPrimer(const std::string &Text, const char *Which,
                        const std::string &Option) {
  // An empty half, as in "ACGTACGT," or ",ACGTACGT", stops here before the letter loop.
  if (Text.empty())
    Die("--primers '%s': the %s primer is empty", Option.c_str(), Which);
  std::string Primer;
  for (size_t i = 0; i < Text.size(); ++i) {
    char c = char(toupper((unsigned char)Text[i]));
    // A primer copied from an RNA sequence reads as the references do.
    if (c == 'U') c = 'T';
    // This check runs after U becomes T, so U passes. The message shows the letter as typed and
    // its 1-based position.
    if (IupacBases(c) == 0)
      Die("--primers '%s': '%c' at position %u of the %s primer is not an "
          "IUPAC nucleotide code (%s)",
          Option.c_str(), Text[i], unsigned(i + 1), Which, kIupacCodes);
    Primer += c;
  }
  if (Primer.size() < kMinPrimerLength || Primer.size() > kMaxPrimerLength)
    Die("--primers '%s': the %s primer has %u letters, expected %u to %u",
        Option.c_str(), Which, unsigned(Primer.size()), kMinPrimerLength,
        kMaxPrimerLength);
  return Primer;
}

}  // namespace

// For example, 'r' upper-cases to R and gives A|G = 1|4 = 5. Any other byte gives 0, which
// CheckPrimer rejects.
uint8_t IupacBases(char Code) {
  switch (UpperCase(Code)) {
    case 'A': return kBaseA;
    case 'C': return kBaseC;
    case 'G': return kBaseG;
    case 'T': return kBaseT;
    case 'R': return kBaseA | kBaseG;
    case 'Y': return kBaseC | kBaseT;
    case 'S': return kBaseC | kBaseG;
    case 'W': return kBaseA | kBaseT;
    case 'K': return kBaseG | kBaseT;
    case 'M': return kBaseA | kBaseC;
    case 'B': return kBaseC | kBaseG | kBaseT;
    case 'D': return kBaseA | kBaseG | kBaseT;
    case 'H': return kBaseA | kBaseC | kBaseT;
    case 'V': return kBaseA | kBaseC | kBaseG;
    case 'N': return kAnyBase;
    default: return 0;
  }
}

uint8_t ReferenceBase(char Letter) {
  switch (UpperCase(Letter)) {
    case 'A': return kBaseA;
    case 'C': return kBaseC;
    case 'G': return kBaseG;
    case 'T':
    case 'U': return kBaseT;
    default: return 0;
  }
}

bool PrimerCodeFits(char Code, char Letter) {
  // Any reference letter fits N, even an ambiguity code whose ReferenceBase is 0 and would fail
  // the AND below. For example, code Y (C|T = 10) fits letter T (8) but not letter R (0).
  if (Code == 'N') return true;
  return (IupacBases(Code) & ReferenceBase(Letter)) != 0;
}

char ComplementLetter(char Letter) {
  static const char *const kFrom = "ACGTURYSWKMBDHVN";
  static const char *const kTo = "TGCAAYRSWMKVHDBN";
  // The tables hold upper case only, so the case is recorded first and the result is lowered again
  // for lower-case input.
  const bool Lower = islower((unsigned char)Letter) != 0;
  const char Upper = char(toupper((unsigned char)Letter));
  for (unsigned i = 0; kFrom[i] != 0; ++i)
    if (kFrom[i] == Upper) return Lower ? char(tolower(kTo[i])) : kTo[i];
  return Letter;
}

std::string ReverseComplement(const std::string &Seq) {
  // Reversing and then complementing gives the other strand, read 5' to 3': "AACg" becomes "gCAA"
  // and then "cGTT".
  std::string Out(Seq.rbegin(), Seq.rend());
  for (char &c : Out) c = ComplementLetter(c);
  return Out;
}

const std::vector<PrimerPair> &NamedPrimerPairs() { return Pairs(); }

PrimerPair ParsePrimersOption(const std::string &Text) {
  // Names are tried first, so text equal to a name, in any case, is never parsed as primers.
  for (const PrimerPair &Pair : Pairs())
    if (SameNameIgnoringCase(Text, Pair.Name)) return Pair;
  const size_t Comma = Text.find(',');
  if (Comma == std::string::npos)
    Die("--primers '%s' is neither a named pair (%s) nor two primers "
        "FWD,REV",
        Text.c_str(), NamedPairList().c_str());
  // Searching again past the first comma rejects three or more parts.
  if (Text.find(',', Comma + 1) != std::string::npos)
    Die("--primers '%s': expected two primers FWD,REV, got more commas",
        Text.c_str());
  PrimerPair Pair;
  // A custom pair keeps the whole option text as its name and leaves ForwardName empty, which is
  // how DescribePrimerPair tells it apart from a named pair.
  Pair.Name = Text;
  Pair.Forward = CheckPrimer(Text.substr(0, Comma), "forward", Text);
  Pair.Reverse = CheckPrimer(Text.substr(Comma + 1), "reverse", Text);
  Pair.DefaultMinLen = kCustomMinLen;
  Pair.DefaultMaxLen = kCustomMaxLen;
  return Pair;
}

std::string DescribePrimerPair(const PrimerPair &Pair) {
  // A custom pair prints its cleaned primers, upper case with T for U, which may differ from the
  // text typed.
  if (Pair.ForwardName.empty()) return Pair.Forward + "," + Pair.Reverse;
  return Pair.Name + " (" + Pair.ForwardName + " " + Pair.Forward + ", " +
         Pair.ReverseName + " " + Pair.Reverse + ")";
}
