// The FASTQ side of a run's reads (--fastqout and its options): checked
// before the run, written once the reads per record are drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SeqDB;

namespace app {

// True when --fastqout was given.
bool WantsFastq();
// --readtruth is written (it goes with --fastqout).
bool WantsReadTruth();

// Refuses, before anything is created, the values and combinations of the
// sequencing options that cannot work. One-line errors naming the option.
void CheckSequencingOptions();

// The same for a --samples run (`names` its samples, `reads` whether they
// draw reads): each sample's FASTQ files are named by its sample name, so
// --sample_name is refused, and --readtruth, not made for several samples.
void CheckSamplesSequencingOptions(const std::vector<std::string> &names,
                                   bool reads);

// Writes the FASTQ files (and --readtruth) of the reads each record of `db`
// got, `reads` in the order of `db`: its first `output_records` are the
// --output records, any after them the accepted chimeras --read_accepted
// read, in --accout order. Makes the --fastqout folder if needed.
void WriteFastq(const SeqDB &db, const std::vector<uint64_t> &reads,
                size_t output_records);

}  // namespace app
