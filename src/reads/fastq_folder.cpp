/*
 * Names a sample's FASTQ files in the --fastqout folder and makes that folder, ending the run with
 * the system's reason when it cannot.
 */
#include "reads/fastq_folder.h"

#include <cstring>

#include "io/output_files.h"
#include "reads/read_names.h"
#include "util/log.h"

namespace reads {

std::vector<std::string> FastqFiles(const std::string &dir,
                                    const std::string &sample_name,
                                    bool paired, unsigned number) {
  std::vector<std::string> files;
  // R1 always, R2 only when paired, in that order.
  for (int mate = 1; mate <= (paired ? 2 : 1); ++mate)
    files.push_back(FastqPath(dir, sample_name, mate, number));
  return files;
}

void MakeFastqFolder(const std::string &dir) {
  const int error = io::MakeOutputFolder(dir);
  if (error != 0)
    Die("--fastqout: cannot make the folder %s: %s", dir.c_str(),
        strerror(error));
}

}  // namespace reads
