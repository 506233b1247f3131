/*
 * Makes the differing 16S copies of every species. Each species draws a copy count, and
 * CopiesPerSequence splits it among distinct sequences. The species' own share goes to OwnCopies,
 * and one substituted copy is built for each other sequence, redrawn until its letters are new.
 */
#include "prep/copy_variants.h"

#include <unordered_set>

#include "util/log.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "copy_variants";

namespace {

std::string UpperCase(const std::string &Letters) {
  std::string Upper(Letters);
  for (char &c : Upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return Upper;
}

// Copies held by each distinct sequence of a genome of c copies: [0] the
// species' own, every one at least 1.
std::vector<unsigned> CopiesPerSequence(unsigned c) {
  if (c < 2) return {1};
  // m lies in [2, c]: for c = 5, Random32() % 4 gives 0..3, so m is 2..5. Each sequence starts
  // with one copy, and the c - m copies left are scattered among them.
  const unsigned m = 2 + Random32() % (c - 1);
  std::vector<unsigned> Held(m, 1);
  for (unsigned Left = c - m; Left > 0; --Left) ++Held[Random32() % m];
  return Held;
}

}  // namespace

std::vector<MadeSpecies> MakeCopyVariants(const MadeFrom &From,
                                          const std::vector<std::string> &Names,
                                          const CopySettings &Settings,
                                          std::vector<unsigned> &OwnCopies) {
  asserta(Settings.CopyLo >= 1 && Settings.CopyLo <= Settings.CopyHi);
  asserta(Settings.DiffLo <= Settings.DiffHi);
  asserta(Names.size() == From.Seqs.size());
  const unsigned n = unsigned(From.Seqs.size());
  OwnCopies.assign(n, 1);
  std::vector<MadeSpecies> Copies;
  // Two copies with the same letters would be one sequence read twice.
  std::unordered_set<std::string> Taken;
  // Taken starts with every species' letters in upper case and grows with each accepted copy. A
  // copy therefore never matches any species or any earlier copy, whichever species it came from.
  for (const std::string &Seq : From.Seqs) Taken.insert(UpperCase(Seq));
  for (unsigned S = 0; S < n; ++S) {
    const unsigned c =
        Settings.CopyLo + Random32() % (Settings.CopyHi - Settings.CopyLo + 1);
    const std::vector<unsigned> Held = CopiesPerSequence(c);
    OwnCopies[S] = Held[0];
    for (unsigned j = 1; j < Held.size(); ++j) {
      MadeSpecies Copy;
      unsigned d = 0;
      for (unsigned Attempt = 0;; ++Attempt) {
        if (Attempt == kMaxCopyAttempts)
          Die("Copy %u of sp%u: no attempt of %u gave letters unlike every "
              "other sequence's (--variant_diffs)",
              j, S, kMaxCopyAttempts);
        // d is redrawn on every attempt, so the d written into Made is the one from the accepted
        // attempt.
        d = Settings.DiffLo + Random32() % (Settings.DiffHi - Settings.DiffLo + 1);
        Copy.Seq = Substituted(From.Seqs[S], d, S);
        if (Taken.insert(UpperCase(Copy.Seq)).second) break;
      }
      Copy.Name = Names[S] + "_c" + std::to_string(j);
      Copy.Made = "variant:sp" + std::to_string(S) + ":" + std::to_string(d) +
                  ":" + std::to_string(Held[j]) + "of" + std::to_string(c);
      // A sequence holding 2 copies is read at twice the species' abundance.
      Copy.Abundance = double(Held[j]) * From.Abundances[S];
      Copies.push_back(std::move(Copy));
    }
  }
  return Copies;
}
