/*
 * Writes the species FASTA and the TSV map from the finished species list. A species' index in
 * that list is its sp<i> number in both files. A species with a non-empty Made takes its letters
 * and length from MadeSeq; any other takes them from record RefIndex of the SeqDB passed in. Both
 * maps first scan for made species, because that decides whether every row carries a trailing
 * made_from column.
 */
#include "prep/prepared_files.h"

#include <cstdio>

#include "io/output_stream.h"
#include "label/labels.h"
#include "util/files.h"

namespace {

// "." stands for a column that does not apply to a row.
const char *const kNotApplicable = ".";

std::string NumberOrDot(bool Known, unsigned n) {
  // NumberOrDot(false, 7) gives "." and NumberOrDot(true, 7) gives "7".
  return Known ? std::to_string(n) : kNotApplicable;
}

}  // namespace

std::string PreparedLabel(unsigned SpeciesIndex, const PreparedSpecies &S) {
  return FormatPreparedLabel(SpeciesIndex, S.AbText, S.Name, S.Made,
                             S.PrimerDiffs);
}

void WritePreparedFasta(const std::string &FileName, const SeqDB &Refs,
                        const std::vector<PreparedSpecies> &Species) {
  FILE *f = io::CreateOutputFile(FileName);
  for (unsigned i = 0; i < Species.size(); ++i) {
    const PreparedSpecies &S = Species[i];
    // Made is tested first because a made species has RefIndex kNoSpecies, which names no record.
    if (!S.Made.empty()) {
      SeqToFasta(f, PreparedLabel(i, S).c_str(), S.MadeSeq.data(),
                 unsigned(S.MadeSeq.size()));
      continue;
    }
    SeqToFasta(f, PreparedLabel(i, S).c_str(), Refs.GetSeq(S.RefIndex),
               Refs.GetSeqLength(S.RefIndex));
  }
  io::CloseOutputFile(f);
}

void WriteSpeciesMap(const std::string &FileName, const SeqDB &Refs,
                     const std::vector<PreparedSpecies> &Species) {
  bool AnyMade = false;
  // Decided over all species before the header is written, since the header and every row must
  // agree on the column count.
  for (const PreparedSpecies &S : Species) AnyMade = AnyMade || !S.Made.empty();
  FILE *f = io::CreateOutputFile(FileName);
  fputs(AnyMade ? "species\tlabel\tlength\tabundance\tmade_from\n"
                : "species\tlabel\tlength\tabundance\n",
        f);
  for (unsigned i = 0; i < Species.size(); ++i) {
    const PreparedSpecies &S = Species[i];
    if (!S.Made.empty()) {
      fprintf(f, "sp%u\t%s\t%u\t%s\t%s\n", i, S.Name.c_str(),
              unsigned(S.MadeSeq.size()), S.AbText.c_str(), S.Made.c_str());
      continue;
    }
    // The reader turns tabs inside labels into spaces, so the label is one
    // column.
    fprintf(f, "sp%u\t%s\t%u\t%s%s\n", i, Refs.GetLabel(S.RefIndex),
            Refs.GetSeqLength(S.RefIndex), S.AbText.c_str(),
            AnyMade ? "\t." : "");
  }
  io::CloseOutputFile(f);
}

void WriteAmpliconMap(const std::string &FileName, const SeqDB &Refs,
                      const std::vector<AmpliconMapRow> &Rows,
                      const std::vector<PreparedSpecies> &Species) {
  bool AnyMade = false;
  for (const PreparedSpecies &S : Species) AnyMade = AnyMade || !S.Made.empty();
  FILE *f = io::CreateOutputFile(FileName);
  fputs(AnyMade ? "species\tlabel\tlength\tabundance\tfate\tstrand\tstart\t"
                  "end\tfwd_diffs\trev_diffs\tmade_from\n"
                : "species\tlabel\tlength\tabundance\tfate\tstrand\tstart\t"
                  "end\tfwd_diffs\trev_diffs\n",
        f);
  // Rows is indexed by reference, so it must hold one entry per record of Refs, in input order.
  for (unsigned Ref = 0; Ref < Rows.size(); ++Ref) {
    const AmpliconMapRow &Row = Rows[Ref];
    const bool HasSpecies = Row.Species != kNoSpecies;
    const bool Own = Row.Fate == AmpliconFate::kAmplified;
    const bool Cut = Row.Length > 0;
    const bool P = Row.HasProduct;
    // The "sp<n>" string is a temporary that lives to the end of this statement, so its c_str
    // stays valid through fprintf. Start is printed plus one and End as is: Start 9 and End 30
    // print as 10 and 30, which spans 21 letters inclusive. An out-of-range species index on an
    // amplified row throws from Species.at.
    fprintf(f, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s%s\n",
            HasSpecies ? ("sp" + std::to_string(Row.Species)).c_str() : kNotApplicable,
            Refs.GetLabel(Ref), NumberOrDot(Cut, Row.Length).c_str(),
            Own ? Species.at(Row.Species).AbText.c_str() : kNotApplicable,
            AmpliconFateName(Row.Fate),
            P ? (Row.P.OtherStrand ? "-" : "+") : kNotApplicable,
            NumberOrDot(P, Row.P.Start + 1).c_str(), NumberOrDot(P, Row.P.End).c_str(),
            NumberOrDot(P, Row.P.ForwardDiffs).c_str(),
            NumberOrDot(P, Row.P.ReverseDiffs).c_str(), AnyMade ? "\t." : "");
  }
  // The made species after every reference: no reference of their own.
  for (unsigned i = 0; i < Species.size(); ++i) {
    const PreparedSpecies &S = Species[i];
    if (S.Made.empty()) continue;
    // These rows have eleven columns, matching the header, which always includes made_from once
    // any species is made.
    fprintf(f, "sp%u\t%s\t%u\t%s\tmade\t.\t.\t.\t.\t.\t%s\n", i,
            S.Name.c_str(), unsigned(S.MadeSeq.size()), S.AbText.c_str(),
            S.Made.c_str());
  }
  io::CloseOutputFile(f);
}
