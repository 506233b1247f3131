/*
 * Tallies the outcome of each reference's cut and renders the tallies as text. Add is called once
 * per reference: it indexes ByFate by the fate's enum value and keeps lengths only for amplified
 * calls. DroppedText and LengthText build phrases from those counts, and FormatAmpliconSummary
 * lays them out with the later duplicate and species counts as an aligned table.
 */
#include "prep/amplicon_summary.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The dropped fates in the order the texts list them, with their words.
const std::pair<AmpliconFate, const char *> kDroppedWords[] = {
    {AmpliconFate::kNoForwardSite, "without a forward site"},
    {AmpliconFate::kNoReverseSite, "without a reverse site"},
    {AmpliconFate::kNoProduct, "without a product (sites not facing each other)"},
    {AmpliconFate::kTooShort, "too short"},
    {AmpliconFate::kTooLong, "too long"},
};

std::string Number(unsigned n) { return std::to_string(n); }

// Lengths is taken by value, so sorting leaves the caller's order alone. An odd count gives the
// middle length. An even count gives the mean of the two middle ones, with .5 when their sum is
// odd: 290 and 293 sum to 583, giving 291.5.
std::string Median(std::vector<unsigned> Lengths) {
  std::sort(Lengths.begin(), Lengths.end());
  const size_t n = Lengths.size();
  if (n % 2 == 1) return Number(Lengths[n / 2]);
  const unsigned Sum = Lengths[n / 2 - 1] + Lengths[n / 2];
  return Number(Sum / 2) + (Sum % 2 ? ".5" : "");
}

}  // namespace

void AmpliconCounts::Add(const AmpliconCall &Call, unsigned AmpliconLength) {
  ++References;
  ++ByFate[unsigned(Call.Fate)];
  // Only amplified calls add to OtherStrand and Lengths, so Lengths has exactly Amplified()
  // entries.
  if (Call.Fate != AmpliconFate::kAmplified) return;
  if (Call.Chosen.OtherStrand) ++OtherStrand;
  Lengths.push_back(AmpliconLength);
}

unsigned AmpliconCounts::Amplified() const {
  return ByFate[unsigned(AmpliconFate::kAmplified)];
}

std::string DroppedText(const AmpliconCounts &Counts) {
  std::string Text;
  // The loop walks kDroppedWords rather than ByFate, so fates appear in that table's order, and
  // kAmplified, kDuplicate and kNotSampled are never listed.
  for (const auto &[Fate, Words] : kDroppedWords) {
    const unsigned n = Counts.ByFate[unsigned(Fate)];
    if (n == 0) continue;
    if (!Text.empty()) Text += ", ";
    Text += Number(n) + " " + Words;
  }
  return Text.empty() ? "none dropped" : Text;
}

std::string LengthText(const std::vector<unsigned> &Lengths) {
  const auto [Min, Max] = std::minmax_element(Lengths.begin(), Lengths.end());
  return "min " + Number(*Min) + ", median " + Median(Lengths) + ", max " +
         Number(*Max);
}

std::string FormatAmpliconSummary(const std::string &PairText, unsigned MaxDiffs,
                                  bool TrimPrimers, const AmpliconCounts &Counts,
                                  const AmpliconOutcome &Outcome) {
  // Dropped is every reference whose cut was not kAmplified; duplicates come separately from
  // Outcome.
  const unsigned Dropped = Counts.References - Counts.Amplified();
  const std::vector<std::pair<std::string, std::string>> Rows = {
      {"Primers", PairText + ", up to " + Number(MaxDiffs) +
                      " substitutions per primer"},
      {"Amplified", Number(Counts.Amplified()) + " of " +
                        Number(Counts.References) + " references (" +
                        Number(Counts.OtherStrand) + " from the other strand)"},
      {"Dropped", Number(Dropped) + (Dropped ? ": " + DroppedText(Counts) : "")},
      {"Lengths", LengthText(Counts.Lengths) +
                      (TrimPrimers ? " (primers trimmed)" : " (primers kept)")},
      {"Duplicates", Number(Outcome.Duplicates) +
                         " amplicons the same as an earlier one, dropped"},
      {"Species", Number(Outcome.Species) + " written to " + Outcome.OutputName},
  };
  // Each name is padded to the longest name plus 2, so all values start in one column. With
  // "Duplicates" (10 letters) longest, "Primers" (7) gets 5 spaces.
  size_t Width = 0;
  for (const auto &Row : Rows) Width = std::max(Width, Row.first.size());
  std::string Text = "\nAmplicons\n";
  for (const auto &[Name, Value] : Rows)
    Text += "  " + Name + std::string(Width + 2 - Name.size(), ' ') + Value + "\n";
  return Text;
}
