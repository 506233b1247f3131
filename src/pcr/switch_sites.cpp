/*
 * Indexes each word of the configured length that starts at least flank letters from either end of
 * a record, keyed by a code of two bits per letter. SitesOf then lists the records and positions
 * that share the word at a given place. Lookups see only records already passed to Add.
 */
#include "pcr/switch_sites.h"

#include "seq/seqdb.h"
#include "sim/sim_params.h"

namespace pcr {

namespace {

int LetterCode(char c) {
  switch (c) {
    case 'A': case 'a': return 0;
    case 'C': case 'c': return 1;
    case 'G': case 'g': return 2;
    case 'T': case 't': case 'U': case 'u': return 3;
    default: return -1;
  }
}

}  // namespace

SwitchSites::SwitchSites(const WordIndexParams &words)
    : word_length_(words.WordLength), flank_(words.Flank) {}

bool SwitchSites::Code(const char *letters, uint32_t &code) const {
  code = 0;
  for (unsigned i = 0; i < word_length_; ++i) {
    const int letter = LetterCode(letters[i]);
    if (letter < 0) return false;
    // The first letter lands in the highest bits: "ACG" with length 3 gives ((0 << 2 | 1) << 2) |
    // 2 = 6.
    code = (code << 2) | uint32_t(letter);
  }
  return true;
}

bool SwitchSites::WordRange(unsigned length, unsigned &first,
                            unsigned &last) const {
  // A record needs both flanks, one word and one more letter. With flank 10 and word length 8,
  // length 29 passes and gives first 10 and last 11.
  if (length < 2 * flank_ + word_length_ + 1) return false;
  first = flank_;
  last = length - flank_ - word_length_;
  return true;
}

void SwitchSites::Add(const SeqDB &db, uint32_t record) {
  unsigned first = 0, last = 0;
  if (!WordRange(db.GetSeqLength(record), first, last)) return;
  const char *seq = db.GetSeq(record);
  for (unsigned pos = first; pos <= last; ++pos) {
    uint32_t code = 0;
    // A word with a letter outside ACGTU is left out of the index.
    if (Code(seq + pos, code)) sites_[code].push_back({record, pos});
  }
}

const std::vector<SwitchSite> *SwitchSites::SitesOf(const SeqDB &db,
                                                    uint32_t record,
                                                    uint32_t pos) const {
  uint32_t code = 0;
  if (!Code(db.GetSeq(record) + pos, code)) return nullptr;
  const auto found = sites_.find(code);
  return found == sites_.end() ? nullptr : &found->second;
}

}  // namespace pcr
