// Species that are not references: fake models, exact two-segment chimeras
// of two prepared species that enter the community as species (real-looking
// sequences a chimera detector should keep), and variants, strains a few
// substitutions away from a prepared species. docs/benchmark.md states the
// rules as here.
#pragma once

#include <string>
#include <vector>

// One made species, added after the prepared references.
struct MadeSpecies {
  std::string Seq;
  std::string Name;       // its name= field
  std::string Made;       // its made= field: what it was made from
  double Abundance = 0;   // before the written abundances are scaled
};

// The prepared references the made species come from: letters and
// abundances, in species order (species i is sp<i>).
struct MadeFrom {
  std::vector<std::string> Seqs;
  std::vector<double> Abundances;
};

// Letters of the word two parents share at a fake model's breakpoint, and
// letters at each end of a parent that the word may not cover.
constexpr unsigned kFakeWordLength = 10;
constexpr unsigned kFakeFlank = 10;
// Attempts a fake model may take before the run gives up on it.
constexpr unsigned kMaxFakeAttempts = 10000;

// The identity window of a fake model's top identity, [Lo, Hi), when given.
struct FakeWindow {
  bool Given = false;
  double Lo = 0, Hi = 0;
};

// Count fake models, each by repeated attempts (every draw from the
// process generator): parents A and B, distinct, each Random32() % n; a
// word start p in A, flank + Random32() % (|A| - 2 flank - word + 1); the
// word's occurrences in B (letters compared ignoring case) whose start q
// leaves the flank at both ends, one of them Random32() % count (none: the
// attempt fails). The fake is A[0, p) + B[q, |B|), the made field
// "fake:sp<A>:0-<p-1>+sp<B>:<q>-<|B|-1>". It is kept when its letters
// differ from every species' and earlier fake's and, with a window, when
// its top identity (the higher of its identities to A and B, aligned as
// the simulation aligns a chimera) lies in it. Its abundance is that of
// species Random32() % n. Named "fake<j>".
std::vector<MadeSpecies> MakeFakeModels(const MadeFrom &From, unsigned Count,
                                        const FakeWindow &Window);

// Count variants of Count distinct species drawn by a partial Fisher-Yates
// (i = 0 .. Count-1: j = i + Random32() % (n - i), swap), in the order
// drawn. Each draws its number of substitutions d = Lo + Random32() %
// (Hi - Lo + 1), then d distinct positions among the species' A/C/G/T
// letters (partial Fisher-Yates over them), and at each one of the three
// other letters (Random32() % 3, in the order A C G T without the old
// one), its case kept. Abundance: Ratio x the species'. Named
// "<name>_v<j>", made field "variant:sp<i>:<d>".
std::vector<MadeSpecies> MakeVariants(const MadeFrom &From,
                                      const std::vector<std::string> &Names,
                                      unsigned Count, unsigned Lo, unsigned Hi,
                                      double Ratio);

// Seq with d distinct A/C/G/T positions substituted as MakeVariants draws
// them (Species names it in the message when it has too few letters).
std::string Substituted(const std::string &Seq, unsigned d, unsigned Species);
