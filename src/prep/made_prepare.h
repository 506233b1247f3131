// --fake_models, --variants and --copies in --prepare: the made species
// added after the prepared references.
#pragma once

#include <vector>

#include "prep/copy_variants.h"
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
  CopySettings Copies;
  bool Any() const { return FakeShare > 0 || VariantShare > 0 || Copies.Given; }
};

// The fake models, then the variants, then the differing copies of the
// kept references (Abs their abundances before scaling, Names their name=
// fields), drawn after everything else --prepare draws; nothing without
// the options. With --copies, each reference's abundance in Abs is then
// multiplied by the copies of its own sequence (fakes and variants drew
// theirs from the abundances as they were).
std::vector<MadeSpecies> MakeMadeSpecies(const MadeSettings &Settings,
                                         const SeqDB &Refs,
                                         const std::vector<unsigned> &Kept,
                                         std::vector<double> &Abs,
                                         const std::vector<std::string> &Names);
