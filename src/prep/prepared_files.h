// The two files --prepare writes: the species FASTA that --input accepts,
// and the optional map back to the original references.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "prep/amplicon.h"
#include "seq/seqdb.h"

// One prepared species: the reference it is, and what its label says.
struct PreparedSpecies {
  unsigned RefIndex = 0;  // record in the references' SeqDB
  std::string Name;       // the name= field
  std::string AbText;     // the ab= field, as written
  // A made species (a fake model or a variant, prep/made_species.h) is no
  // reference: its made= field and its letters.
  std::string Made;
  std::string MadeSeq;
  // An amplicon whose primer sites differ: "F,R" substitutions (the
  // primer_diffs= field); empty otherwise.
  std::string PrimerDiffs;
};

// "sp<i>/ab=<AbText>/name=<Name>" for species i, and "/made=<Made>" for a
// made species.
std::string PreparedLabel(unsigned SpeciesIndex, const PreparedSpecies &S);

// Writes the species in order in the 80-letter FASTA layout.
void WritePreparedFasta(const std::string &FileName, const SeqDB &Refs,
                        const std::vector<PreparedSpecies> &Species);

// TSV: the header "species\tlabel\tlength\tabundance", then per species
// sp<i>, the reference's full label, its length and AbText. When some
// species are made, one more column, made_from: "." for a reference, the
// made= field for a made species (whose label column is its name).
void WriteSpeciesMap(const std::string &FileName, const SeqDB &Refs,
                     const std::vector<PreparedSpecies> &Species);

constexpr unsigned kNoSpecies = UINT_MAX;

// One reference read under --primers, as the map reports it.
struct AmpliconMapRow {
  AmpliconFate Fate = AmpliconFate::kNoForwardSite;
  bool HasProduct = false;  // a product was found (strand, start, end, diffs)
  Product P;
  // Its species; for a duplicate, the species its amplicon is written as.
  unsigned Species = kNoSpecies;
  unsigned Length = 0;  // amplicon letters written, when it amplified
};

// The map under --primers: one row per reference read, in input order, with
// the columns of WriteSpeciesMap and then fate, strand, start, end,
// fwd_diffs and rev_diffs. "." where a column does not apply; start and end
// are 1-based and inclusive on the reference as read, primer sites
// included; strand is + or -. Only an amplified reference has an abundance.
// With made species, one more column, made_from ("." for a reference),
// and a row for each made species after the references, fate "made".
void WriteAmpliconMap(const std::string &FileName, const SeqDB &Refs,
                      const std::vector<AmpliconMapRow> &Rows,
                      const std::vector<PreparedSpecies> &Species);
