#include "prep/prepared_files.h"

#include <cstdio>

#include "label/labels.h"
#include "util/files.h"

std::string PreparedLabel(unsigned SpeciesIndex, const PreparedSpecies &S) {
  return FormatPreparedLabel(SpeciesIndex, S.AbText, S.Name);
}

void WritePreparedFasta(const std::string &FileName, const SeqDB &Refs,
                        const std::vector<PreparedSpecies> &Species) {
  FILE *f = CreateStdioFile(FileName);
  for (unsigned i = 0; i < Species.size(); ++i) {
    const unsigned Ref = Species[i].RefIndex;
    SeqToFasta(f, PreparedLabel(i, Species[i]).c_str(), Refs.GetSeq(Ref),
               Refs.GetSeqLength(Ref));
  }
  CloseStdioFile(f);
}

void WriteSpeciesMap(const std::string &FileName, const SeqDB &Refs,
                     const std::vector<PreparedSpecies> &Species) {
  FILE *f = CreateStdioFile(FileName);
  fputs("species\tlabel\tlength\tabundance\n", f);
  for (unsigned i = 0; i < Species.size(); ++i) {
    const unsigned Ref = Species[i].RefIndex;
    // The reader turns tabs inside labels into spaces, so the label is one
    // column.
    fprintf(f, "sp%u\t%s\t%u\t%s\n", i, Refs.GetLabel(Ref),
            Refs.GetSeqLength(Ref), Species[i].AbText.c_str());
  }
  CloseStdioFile(f);
}
