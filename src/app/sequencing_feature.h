// The FASTQ side of a run's reads (--fastqout and its options): checked
// before the run, written once the reads per record are drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SeqDB;

namespace app {

// True when --fastqout was given.
bool WantsFastq();

// Refuses, before anything is created, the values and combinations of the
// sequencing options that cannot work. One-line errors naming the option.
void CheckSequencingOptions();

// Writes the FASTQ files (and --readtruth) of the reads each record of `db`
// got, `reads` in --output order. Makes the --fastqout folder if needed.
void WriteFastq(const SeqDB &db, const std::vector<uint64_t> &reads);

}  // namespace app
