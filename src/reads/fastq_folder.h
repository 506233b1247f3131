// The folder a sequencing run writes its FASTQ files into (--fastqout): the
// names of a sample's files there, and the folder made for them.
#pragma once

#include <string>
#include <vector>

namespace reads {

// The FASTQ files of a sample in `dir`: R1, and R2 when `paired`; `number`
// is its place in the run's samples (the S number).
std::vector<std::string> FastqFiles(const std::string &dir,
                                    const std::string &sample_name,
                                    bool paired, unsigned number = 1);

// Makes the --fastqout folder `dir` (and those above it) if needed.
void MakeFastqFolder(const std::string &dir);

}  // namespace reads
