// The two files --prepare writes: the species FASTA that --input accepts,
// and the optional map back to the original references.
#pragma once

#include <string>
#include <vector>

#include "seq/seqdb.h"

// One prepared species: the reference it is, and what its label says.
struct PreparedSpecies {
  unsigned RefIndex = 0;  // record in the references' SeqDB
  std::string Name;       // the name= field
  std::string AbText;     // the ab= field, as written
};

// "sp<i>/ab=<AbText>/name=<Name>" for species i.
std::string PreparedLabel(unsigned SpeciesIndex, const PreparedSpecies &S);

// Writes the species in order in the 80-letter FASTA layout.
void WritePreparedFasta(const std::string &FileName, const SeqDB &Refs,
                        const std::vector<PreparedSpecies> &Species);

// TSV: the header "species\tlabel\tlength\tabundance", then per species
// sp<i>, the reference's full label, its length and AbText.
void WriteSpeciesMap(const std::string &FileName, const SeqDB &Refs,
                     const std::vector<PreparedSpecies> &Species);
