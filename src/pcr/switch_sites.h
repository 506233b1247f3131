// Where a short product's 3' end can anneal: every word of the core's
// length (--k) away from the ends (--flank) of every class in the tube,
// with the places it occurs. A product ending in a word anneals where the
// same word sits on another template; the core's chimeras break in shared
// words the same way.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class SeqDB;
struct WordIndexParams;

namespace pcr {

struct SwitchSite {
  uint32_t record;
  uint32_t pos;  // first letter of the word
};

class SwitchSites {
 public:
  explicit SwitchSites(const WordIndexParams &words);

  // Adds the words of record `record` of `db`.
  void Add(const SeqDB &db, uint32_t record);

  // The places of the word at `pos` of record `record` (itself included);
  // null when the word holds a letter other than ACGT.
  const std::vector<SwitchSite> *SitesOf(const SeqDB &db, uint32_t record,
                                         uint32_t pos) const;

  // First and last word start a record of `length` letters offers; false
  // when it has none.
  bool WordRange(unsigned length, unsigned &first, unsigned &last) const;

  unsigned WordLength() const { return word_length_; }

 private:
  bool Code(const char *letters, uint32_t &code) const;

  unsigned word_length_;
  unsigned flank_;
  std::unordered_map<uint32_t, std::vector<SwitchSite>> sites_;
};

}  // namespace pcr
