/*
 * Copies a gzip FASTQ file line by line, rewriting only each record's header with a read id
 * counted from first_read. The letters, '+' line and qualities pass through as they are.
 * TilesOfReads gives the whole tiles a sample's reads take, rounding up.
 */
#include "reads/fastq_read_ids.h"

#include <string_view>

#include "io/block_writer.h"
#include "io/line_reader.h"
#include "reads/read_names.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "fastq_read_ids";

namespace reads {

namespace {

constexpr unsigned kLinesPerRecord = 4;

}  // namespace

uint64_t TilesOfReads(uint64_t reads) {
  // Ceiling division: one read past a whole number of tiles takes one more tile.
  return (reads + kClustersPerTile - 1) / kClustersPerTile;
}

void CopyFastqMovingReadIds(const std::string &from, const std::string &to,
                            const SeqProfile *profile, uint64_t first_read,
                            bool background) {
  io::LineReader lines = io::LineReader::OfFile(from);
  io::BlockWriter out(to, io::Compression::kGzip, background);
  std::string &text = out.text();
  std::string_view line;
  for (uint64_t n = 0; lines.Next(line); ++n) {
    const uint64_t record = n / kLinesPerRecord;
    if (n % kLinesPerRecord != 0) {
      text.append(line);
      text += '\n';
      // RecordDone after the fourth line, so the writer only breaks blocks between whole records.
      if (n % kLinesPerRecord == kLinesPerRecord - 1) out.RecordDone();
      continue;
    }
    // Our own sample's file, written by this program a moment ago.
    const size_t comment = line.find(' ');
    asserta(!line.empty() && line[0] == '@' &&
            comment != std::string_view::npos);
    text += '@';
    text += ReadId(profile, first_read + record);
    // The substring from the first space keeps that space and the whole comment after the new id.
    text.append(line.substr(comment));
    text += '\n';
  }
  out.Finish();
}

}  // namespace reads
