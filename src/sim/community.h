// The stages on either side of the iterations: loading the species, their
// initial abundances, and writing the final community.
#pragma once

#include <string>
#include <vector>

class SeqDB;

// Reads --input into SpeciesDB and points g_ptrSpeciesDB at it. Dies when no
// record passes the length filter.
void LoadSpecies(SeqDB &SpeciesDB);

// One abundance per species: from the labels, or with --mivra_expab by the
// random halving assignment. Every label is checked either way.
void SetInitialAbundances(const SeqDB &SpeciesDB,
                          std::vector<float> &SpeciesAbs);

// The label record SeqIndex of the final pair has in --output: a species is
// relabelled "sp%u/ab=%.1f/name=<name>" with its final abundance (1.0 when it
// was never a parent, as g_IsParent says), a chimera keeps its label.
std::string FinalOutputLabel(const SeqDB &FinalDB,
                             const std::vector<float> &FinalAbs,
                             unsigned SeqIndex);

// Writes every record of the final pair to g_fOut (when open) under its
// FinalOutputLabel.
void WriteFinalOutput(const SeqDB &FinalDB, const std::vector<float> &FinalAbs);
