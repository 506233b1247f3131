// What every part of the sequencing run reads a FASTQ record's letters and
// qualities by: the Phred+33 offset, a base's index in ACGT order (-1 for
// N or any other letter) and its complement.
#pragma once

namespace reads {

constexpr char kPhredOffset = 33;

inline int BaseIndex(char c) {
  switch (c) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    default: return -1;
  }
}

inline char Complement(char c) {
  switch (c) {
    case 'A': return 'T';
    case 'C': return 'G';
    case 'G': return 'C';
    case 'T': return 'A';
    default: return 'N';
  }
}

}  // namespace reads
