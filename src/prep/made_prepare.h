// --fake_models and --variants in --prepare: the made species added after
// the prepared references.
#pragma once

#include <vector>

#include "prep/made_species.h"
#include "prep/prepared_files.h"
#include "seq/seqdb.h"

struct MadeSettings {
  unsigned FakeCount = 0;     // known once the references are kept
  unsigned VariantCount = 0;
  double FakeShare = 0;
  double VariantShare = 0;
  unsigned DiffLo = 1, DiffHi = 2;
  double Ratio = 1;
  FakeWindow Window;
  bool Any() const { return FakeShare > 0 || VariantShare > 0; }
};

// The fake models, then the variants, of the kept references (Abs their
// abundances before scaling, Names their name= fields), drawn after
// everything else --prepare draws; nothing without the options.
std::vector<MadeSpecies> MakeMadeSpecies(const MadeSettings &Settings,
                                         const SeqDB &Refs,
                                         const std::vector<unsigned> &Kept,
                                         const std::vector<double> &Abs,
                                         const std::vector<std::string> &Names);
