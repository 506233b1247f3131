// The references a prepared species file is made from: read, made distinct,
// and sampled.
#pragma once

#include <string>
#include <vector>

#include "seq/seqdb.h"

// Reads any nucleotide FASTA with the project's reader: full labels, the
// --minlen/--maxlen filter (MinLength, MaxLength), letters as read
// (non-letters dropped). The one call of the reader in --prepare.
void ReadReferences(const std::string &FileName, unsigned MinLength,
                    unsigned MaxLength, SeqDB &DB);

// Per record, the index of the first record with the same letters, case
// ignored (its own index when no earlier record has them).
std::vector<unsigned> FirstWithSameLetters(const SeqDB &DB);

// Indexes of the records whose letters, case ignored, did not occur in an
// earlier record: identical species would make degenerate chimeras.
std::vector<unsigned> DistinctReferences(const SeqDB &DB);

// Keeps N of Indexes (1 <= N <= size) chosen uniformly at random, in their
// order: a partial Fisher-Yates, for i = 0 .. N-1,
// j = i + Random32() % (size - i), swap entries i and j; the first N are
// then sorted. N draws.
void SampleReferences(std::vector<unsigned> &Indexes, unsigned N);
