// The stages on either side of the iterations: loading the species, their
// initial abundances, and writing the final community.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class SeqDB;
struct SimParams;
struct AbundanceParams;

// Reads the run's input into SpeciesDB with its length filter and label
// options. Dies when no record passes the filter.
void LoadSpecies(const SimParams &Params, SeqDB &SpeciesDB);

// One abundance per species: from the labels, or with an expected abundance
// by the random halving assignment. Every label is checked either way.
void SetInitialAbundances(const AbundanceParams &Abundance,
                          const SeqDB &SpeciesDB,
                          std::vector<float> &SpeciesAbs);

// The label record SeqIndex of the final pair has in --output: a species is
// relabelled "sp%u/ab=%.1f/name=<name>" with its final abundance (1.0 when it
// was never a parent, as IsParent says), a chimera keeps its label.
std::string FinalOutputLabel(const SeqDB &FinalDB,
                             const std::vector<float> &FinalAbs,
                             const std::vector<bool> &IsParent,
                             unsigned SeqIndex);

// Writes every record of the final pair to Out (when not null) under its
// FinalOutputLabel.
void WriteFinalOutput(FILE *Out, const SeqDB &FinalDB,
                      const std::vector<float> &FinalAbs,
                      const std::vector<bool> &IsParent);
