// Helpers shared by the aligner tests: an independent full-matrix oracle of
// the alignment recurrences, an independent path re-scorer, a seeded
// generator of our own, a tiny FASTA loader and log capture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "align/align.h"

namespace align_test {

// Path and score from full M, D and I matrices filled cell by cell with the
// same recurrences and tie rules as the aligner, traced back by recomputing
// each decision. Shares no code with the aligner.
struct OracleResult {
  std::string Path;
  float Score = 0;
};
OracleResult OracleAlign(const std::string &A, const std::string &B,
                         const AlnParams &AP);

// Checks that Path consumes exactly A and B and never puts 'D' next to 'I';
// on success returns true and the score summed along the path in order
// (substitution scores, gap open / extension by the gap's place). On
// failure returns false with the reason in Why.
bool RescorePath(const std::string &A, const std::string &B,
                 const std::string &Path, const AlnParams &AP, float &Score,
                 std::string &Why);

// Linear congruential generator (64-bit state, high bits out).
class Lcg {
 public:
  explicit Lcg(uint64_t Seed) : m_State(Seed) {}
  uint32_t Next();
  unsigned Below(unsigned N) { return Next() % N; }

 private:
  uint64_t m_State;
};

struct FastaRecord {
  std::string Label;
  std::string Seq;
};
std::vector<FastaRecord> LoadFasta(const std::string &Path);

// The aligner's parameters with the default scores.
AlnParams DefaultParams();

// Runs Body with the log redirected to a temporary file; returns the text.
template <class F>
std::string CaptureLog(F Body);
std::string ReadAndCloseLog(FILE *f);
FILE *StartLogCapture();

template <class F>
std::string CaptureLog(F Body) {
  FILE *f = StartLogCapture();
  Body();
  return ReadAndCloseLog(f);
}

// Aligns through ViterbiFast and returns the path text (PD freed).
std::string AlignToPath(const std::string &A, const std::string &B,
                        const AlnParams &AP, float &Score);

}  // namespace align_test
