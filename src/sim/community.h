// The stages on either side of the iterations: loading the species, their
// initial abundances, and writing the final community.
#pragma once

#include <vector>

class SeqDB;

// Reads --input into SpeciesDB and points g_ptrSpeciesDB at it. Dies when no
// record passes the length filter.
void LoadSpecies(SeqDB &SpeciesDB);

// One abundance per species: from the labels, or with --mivra_expab by the
// random halving assignment. Every label is checked either way.
void SetInitialAbundances(const SeqDB &SpeciesDB,
                          std::vector<float> &SpeciesAbs);

// Writes every record of the final pair to g_fOut (when open), species
// relabelled "sp%u/ab=%.1f/name=<name>".
void WriteFinalOutput(const SeqDB &FinalDB, const std::vector<float> &FinalAbs);
