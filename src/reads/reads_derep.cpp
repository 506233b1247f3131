#include "reads/reads_derep.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "seq/seqdb.h"

namespace reads {

namespace {

// ASCII only, independent of the locale.
std::string UpperCase(std::string_view letters) {
  std::string upper(letters);
  for (char &c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

// A label ends at the first white space in FASTA readers; keep it whole.
std::string LabelWithoutSpace(std::string_view label) {
  std::string clean(label);
  for (char &c : clean)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
        c == '\r')
      c = '_';
  return clean;
}

}  // namespace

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
    std::string upper = UpperCase(record.sequence);
    auto found = group_of_sequence.find(upper);
    size_t group;
    if (found == group_of_sequence.end()) {
      group = groups.size();
      groups.push_back({LabelWithoutSpace(record.label), std::move(upper), 0});
      label_reads.push_back(record.reads);
      group_of_sequence.emplace(groups.back().sequence, group);
    } else {
      group = found->second;
      if (record.reads > label_reads[group]) {
        groups[group].label = LabelWithoutSpace(record.label);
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
    const std::string header =
        record.label + ";size=" + std::to_string(record.size);
    SeqToFasta(f, header.c_str(), record.sequence.data(),
               unsigned(record.sequence.size()));
  }
}

}  // namespace reads
