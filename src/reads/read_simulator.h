// One mate of a read pair as the sequencer writes it: the template it reads
// (the molecule, then the adapter, then whatever follows), the quality of
// each cycle drawn from the profile, and the substitutions and indels those
// qualities imply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reads/quality_chain.h"
#include "reads/reads_random.h"
#include "reads/seq_profile.h"

namespace reads {

// What a sequencer reads past the end of a short molecule: the Illumina
// TruSeq adapters as they appear in R1 and R2.
constexpr const char *kAdapterR1 = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
constexpr const char *kAdapterR2 = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT";

// Letters of template kept beyond the read length, for the deletions to
// consume; a read that deletes more draws random letters past it.
constexpr unsigned kTemplateSlack = 16;

enum class Mate { kR1 = 0, kR2 = 1 };

// The letters mate `mate` reads from `molecule` (upper case): R1 from its
// first letter, R2 from its last on the other strand; past the molecule the
// mate's adapter, then random letters, up to `need` letters in all.
void MateTemplate(std::string_view molecule, Mate mate, unsigned need,
                  ReadRandom &random, std::string &out);

struct MateErrors {
  unsigned subs = 0;
  unsigned indels = 0;
};

// Draws reads of one mate and length for a profile. With no profile (the
// "none" profile) reads are the template's first `length` letters, all at
// the top quality, and nothing is drawn. With a `model` the qualities,
// error rates and indels are the model's and the profile's curve is unused.
class MateSimulator {
 public:
  MateSimulator(const SeqProfile *profile, Mate mate, unsigned length,
                const QualityModel *model = nullptr,
                bool nominal_errors = false);

  unsigned length() const { return length_; }

  // Writes `length` letters and Phred+33 qualities. `tmpl` holds at least
  // length + kTemplateSlack letters (MateTemplate with that `need`).
  // `cluster_class` is the pair's class of the model (both mates share it).
  // Not const: a model's reads are drawn in buffers of the simulator's, so
  // a simulator serves one thread.
  MateErrors Read(std::string_view tmpl, ReadRandom &random, char *letters,
                  char *qualities, unsigned cluster_class = 0);

 private:
  void DrawQualities(ReadRandom &random, char *qualities) const;
  MateErrors CopyWithErrors(std::string_view tmpl, char *qualities,
                            ReadRandom &random, char *letters) const;
  MateErrors ReadWithModel(std::string_view tmpl, ReadRandom &random,
                           char *letters, char *qualities,
                           unsigned cluster_class);
  unsigned CopyWithIndels(std::string_view tmpl, ReadRandom &random,
                          char *letters);

  const SeqProfile *profile_;
  unsigned length_;
  std::vector<float> mean_;     // per cycle
  std::vector<float> base_sd_;  // per cycle
  double insertion_rate_ = 0;
  double deletion_rate_ = 0;
  std::unique_ptr<QualityChain> chain_;  // null: the profile's curve
  // With a model, per cycle: the chain's quality, the base read (0-3 A C G
  // T, kUncalled, kInserted) and the cycles of the substitutions.
  std::vector<uint8_t> states_;
  std::vector<int8_t> bases_;
  std::vector<uint32_t> error_cycles_;
};

// 10^(-Q/10) scaled to 2^32: a base at quality Q is substituted when a
// 32-bit draw falls below it.
uint32_t SubstitutionThreshold(int quality);

}  // namespace reads
