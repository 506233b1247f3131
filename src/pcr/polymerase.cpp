#include "pcr/polymerase.h"

namespace pcr {

namespace {

// Template switching within one extension (Judo et al., NAR 1998): 1% of
// products recombined between markers 282 bp apart over 12 doublings with
// Taq, 7% with Vent. Per base and duplication: 0.01 / (12 x 282) and
// 0.07 / (12 x 282). The proofreading presets take Vent's figure, the one
// proofreading enzyme measured there.
constexpr double kTaqSwitch = 0.01 / (12.0 * 282.0);
constexpr double kProofreadingSwitch = 0.07 / (12.0 * 282.0);

// Taq extends at more than 60 letters a second at 70-80 C (Innis et al.,
// PNAS 1988); the proofreading enzymes are sold as 2-4 times faster (15-30
// s/kb against 60 s/kb). The spectra list the classes in the order of
// SubstitutionClass: A>G/T>C, C>T/G>A, A>T/T>A, A>C/T>G, C>A/G>T, C>G/G>C.
const Polymerase kPolymerases[] = {
    // Taq: 3.1-3.3e-5 by UMI (Sci Rep 2017, Taq-HS), 3.0-5.6e-5 by
    // McInerney et al. 2014; A>G/T>C 56%, C>T/G>A 25% measured, the other
    // 19% shared by us among the transversions.
    {"taq", 3.1e-5, {0.56, 0.25, 0.07, 0.04, 0.05, 0.03}, kTaqSwitch, 60.0},
    // KAPA HiFi: 1.0e-5 with C>T/G>A 71% and C>A/G>T 14% (UMI, Sci Rep
    // 2017); the other 15% shared by us.
    {"kapa_hifi", 1.0e-5, {0.09, 0.71, 0.02, 0.02, 0.14, 0.02},
     kProofreadingSwitch, 150.0},
    // Phusion: 2.6e-6 (McInerney et al. 2014; 3-5e-6 by UMI); its spectrum
    // taken as KAPA HiFi's, both proofreading family-B enzymes.
    {"phusion", 2.6e-6, {0.09, 0.71, 0.02, 0.02, 0.14, 0.02},
     kProofreadingSwitch, 150.0},
    // Q5: lower still, 5.3e-7 (Potapov and Ong, PLoS One 2017); spectrum
    // as Phusion's.
    {"q5", 5.3e-7, {0.09, 0.71, 0.02, 0.02, 0.14, 0.02},
     kProofreadingSwitch, 150.0},
};

struct ClassLetters {
  char from1, to1, from2, to2;
};

constexpr ClassLetters kClassLetters[kSubstitutionClasses] = {
    {'A', 'G', 'T', 'C'}, {'C', 'T', 'G', 'A'}, {'A', 'T', 'T', 'A'},
    {'A', 'C', 'T', 'G'}, {'C', 'A', 'G', 'T'}, {'C', 'G', 'G', 'C'},
};

}  // namespace

const Polymerase *FindPolymerase(const std::string &name) {
  for (const Polymerase &polymerase : kPolymerases)
    if (name == polymerase.name) return &polymerase;
  return nullptr;
}

const char *PolymeraseNames() { return "taq, kapa_hifi, phusion, q5"; }

std::vector<double> SpectrumTable(const Polymerase &polymerase) {
  const char letters[] = "ACGT";
  std::vector<double> table(16, 0.0);
  for (unsigned c = 0; c < kSubstitutionClasses; ++c) {
    const SubstitutionClass substitution = SubstitutionClass(c);
    for (unsigned from = 0; from < 4; ++from) {
      if (!ClassApplies(letters[from], substitution)) continue;
      const char to = SubstitutedLetter(letters[from], substitution);
      const unsigned column = unsigned(std::string("ACGT").find(to));
      // A letter is a quarter of the bases and a class has two directions.
      table[4 * from + column] += 2.0 * polymerase.spectrum[c];
    }
  }
  return table;
}

bool ClassApplies(char from, SubstitutionClass substitution) {
  const ClassLetters &letters = kClassLetters[unsigned(substitution)];
  return from == letters.from1 || from == letters.from2;
}

char SubstitutedLetter(char from, SubstitutionClass substitution) {
  const ClassLetters &letters = kClassLetters[unsigned(substitution)];
  return from == letters.from1 ? letters.to1 : letters.to2;
}

}  // namespace pcr
