// --prepare --copies: the 16S copies of a genome, several of which may
// differ from the species' own sequence by a few substitutions. Each
// distinct copy other than the species' own is a made species, read at
// the genome's abundance times the copies that carry it, so the reads of
// one genome's copies stand in integer ratios. docs/amplicons.md states
// the rules as here.
#pragma once

#include <string>
#include <vector>

#include "prep/made_species.h"

struct CopySettings {
  bool Given = false;
  unsigned CopyLo = 1, CopyHi = 1;  // copies per genome, A-B
  unsigned DiffLo = 1, DiffHi = 2;  // substitutions of a differing copy
};

// Attempts a differing copy may take to differ from every sequence
// before the run gives up.
constexpr unsigned kMaxCopyAttempts = 1000;

// The differing copies of every prepared species in order, all draws from
// the process generator. Species i draws its copies c = Lo + Random32() %
// (Hi - Lo + 1); with c >= 2, its distinct sequences m = 2 + Random32() %
// (c - 1) (its own and m - 1 differing copies), each holding one copy,
// then each of the c - m copies left goes to distinct sequence Random32()
// % m (0 is the species' own). A differing copy draws its substitutions as
// a --variants strain does (MakeVariants), again while its letters are
// those of a species or an earlier copy. OwnCopies[i] receives the copies
// of species i's own sequence (1 when c is 1). A differing copy of k of c
// copies with d substitutions is named "<name>_c<j>" (j from 1), made
// field "variant:sp<i>:<d>:<k>of<c>", abundance k x the species'.
std::vector<MadeSpecies> MakeCopyVariants(const MadeFrom &From,
                                          const std::vector<std::string> &Names,
                                          const CopySettings &Settings,
                                          std::vector<unsigned> &OwnCopies);
