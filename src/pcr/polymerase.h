// The polymerases a tube can hold: their point errors (rate and spectrum),
// their template switching and their speed, from published measurements.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace pcr {

// Substitution classes up to the strand: a change and its complement on the
// other strand are one class (A>G with T>C, ...).
enum class SubstitutionClass {
  kAtoG_TtoC,
  kCtoT_GtoA,
  kAtoT_TtoA,
  kAtoC_TtoG,
  kCtoA_GtoT,
  kCtoG_GtoC,
};
constexpr unsigned kSubstitutionClasses = 6;

struct Polymerase {
  const char *name;
  // Substitutions per base per duplication.
  double error_rate;
  // Share of each SubstitutionClass among the substitutions; sums to 1.
  std::array<double, kSubstitutionClasses> spectrum;
  // Chance per base copied that the extending strand switches to another
  // template within one extension.
  double switch_per_base;
  // Letters per second the extension advances, as seen by the incomplete
  // products (ramping and rebinding included).
  double extension_rate;
};

// The preset of that name, or null when there is none.
const Polymerase *FindPolymerase(const std::string &name);

// "taq, kapa_hifi, phusion, q5", for messages.
const char *PolymeraseNames();

// The new letter of `from` changed by `substitution`; `from` upper case
// ACGT. Of the two changes of a class, the one that applies to `from`.
char SubstitutedLetter(char from, SubstitutionClass substitution);

// The spectrum as a letter-by-letter table for the reads' PCR errors
// (reads::PcrVariants): 16 values, row the letter ACGT, column the letter it
// becomes, each the chance per base relative to the error rate. A class's
// share is split between its two directions, and over a sequence of equal
// letter shares the chances average to the rate.
std::vector<double> SpectrumTable(const Polymerase &polymerase);

// Whether `substitution` can change `from` at all (each class touches two
// of the four letters).
bool ClassApplies(char from, SubstitutionClass substitution);

}  // namespace pcr
