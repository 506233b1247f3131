/*
 * Renumbers one sample's --readtruth rows for the combined table. TruthRecordCounts counts a
 * sample's truth rows per file. Summed over the earlier samples, these counts are the `before`
 * offsets that ForEachCombinedReadTruthRow adds to each row's key, the same shift
 * CombinedTruthRows applies to truth rows. Each row is rebuilt in one reused string, so the view
 * passed to `emit` is valid only during that call.
 */
#include "samples/read_truth_rows.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "io/line_reader.h"
#include "truth/truth_table.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "read_truth_rows";

namespace samples {

namespace {

constexpr std::string_view kOutputKey = "output:";
constexpr std::string_view kAccoutKey = "accout:";
constexpr std::string_view kSampleColumn = "\tsample";

}  // namespace

std::string CombinedReadTruthHeader(std::string_view sample_header) {
  return std::string(sample_header) + std::string(kSampleColumn);
}

TruthOffsets TruthRecordCounts(const std::string &path) {
  TruthOffsets counts;
  // Only the file column counts: the letters are left unread.
  for (const truth::TruthRow &row :
       truth::ReadTruthTable(path, truth::TruthLetters::kSkip))
    ++(row.file == "output" ? counts.output : counts.accout);
  return counts;
}

void ForEachCombinedReadTruthRow(
    const std::string &path, const std::string &sample,
    const TruthOffsets &before,
    const std::function<void(std::string_view line)> &emit) {
  io::LineReader lines = io::LineReader::OfFile(path);
  std::string_view line;
  std::string combined;
  bool header = true;
  while (lines.Next(line)) {
    if (header) {
      header = false;
      continue;
    }
    // read TAB key TAB the rest
    const size_t key_start = line.find('\t') + 1;
    const size_t key_end = line.find('\t', key_start);
    // The key is the second tab-separated column. If the key is the last column, key_end stays
    // npos and the assert fails.
    const std::string_view key = line.substr(key_start, key_end - key_start);
    const bool output = key.compare(0, kOutputKey.size(), kOutputKey) == 0;
    const std::string_view prefix = output ? kOutputKey : kAccoutKey;
    // Our own sample's file: anything else is a fault of this program.
    asserta(key_start != 0 && key_end != std::string_view::npos &&
            (output || key.compare(0, kAccoutKey.size(), kAccoutKey) == 0));
    const std::string_view digits = key.substr(prefix.size());
    uint64_t index = 0;
    const auto parsed =
        std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // from_chars must consume every digit. An empty number, any non-digit, or a value beyond
    // uint64_t fails here.
    asserta(parsed.ec == std::errc() &&
            parsed.ptr == digits.data() + digits.size());
    index += output ? before.output : before.accout;
    combined.assign(line.substr(0, key_start));
    combined.append(prefix);
    combined += std::to_string(index);
    // Example: 'r7\toutput:3\tX' with before.output 10 and sample 'S2' becomes
    // 'r7\toutput:13\tX\tS2'.
    combined.append(line.substr(key_end));
    combined += '\t';
    combined += sample;
    emit(combined);
  }
}

}  // namespace samples
