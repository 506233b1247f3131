#include "reads/reads_derep.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "io/letters.h"
#include "label/label_key.h"
#include "seq/seqdb.h"

namespace reads {

Dereplication Dereplicate(const std::vector<RecordReads> &records) {
  Dereplication result;
  result.record_of_input.assign(records.size(), kNotRead);
  // Reserved up front so that the views of the index into each record's
  // sequence never move.
  std::vector<DerepRecord> &groups = result.records;
  groups.reserve(records.size());
  std::vector<uint64_t> label_reads;  // reads of the record naming each group
  std::unordered_map<std::string_view, size_t> group_of_sequence;

  for (size_t i = 0; i < records.size(); ++i) {
    const RecordReads &record = records[i];
    if (record.reads == 0) continue;
    // Records merge when their letters are the same by the one rule every
    // module uses; the group is written in the key's letters (upper case).
    std::string upper = io::SameLettersKey(record.sequence);
    auto found = group_of_sequence.find(upper);
    size_t group;
    if (found == group_of_sequence.end()) {
      group = groups.size();
      groups.push_back({LabelKey(record.label), std::move(upper), 0});
      label_reads.push_back(record.reads);
      group_of_sequence.emplace(groups.back().sequence, group);
    } else {
      group = found->second;
      if (record.reads > label_reads[group]) {
        groups[group].label = LabelKey(record.label);
        label_reads[group] = record.reads;
      }
    }
    groups[group].size += record.reads;
    result.record_of_input[i] = group;
  }

  // Groups were made in the order of their first record: a stable sort
  // keeps that order among equal sizes.
  std::vector<size_t> order(groups.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return groups[a].size > groups[b].size;
  });
  std::vector<size_t> rank(groups.size());
  std::vector<DerepRecord> sorted;
  sorted.reserve(groups.size());
  for (size_t r = 0; r < order.size(); ++r) {
    rank[order[r]] = r;
    sorted.push_back(std::move(groups[order[r]]));
  }
  groups = std::move(sorted);
  for (size_t &group : result.record_of_input)
    if (group != kNotRead) group = rank[group];
  return result;
}

void WriteDerepFasta(FILE *f, const std::vector<DerepRecord> &records) {
  for (const DerepRecord &record : records) {
    const std::string header = WithSizeSuffix(record.label, record.size);
    SeqToFasta(f, header.c_str(), record.sequence.data(),
               unsigned(record.sequence.size()));
  }
}

}  // namespace reads
