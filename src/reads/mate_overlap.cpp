#include "reads/mate_overlap.h"

#include "reads/fastq_letters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace reads {

namespace {

// An overlap is taken when at most this share of its bases disagree; a
// wrong offset disagrees at about 3/4 of them.
constexpr double kMaxDisagreement = 0.15;
constexpr double kLowestRate = 1e-6;

// Disagreements of R1 with the forward R2 placed at `shift` (the insert
// position of its first base) over R1 positions [from, to); stops counting
// past `limit`.
int Disagreements(const std::string &r1, const std::string &r2f, int shift,
                  int from, int to, int limit) {
  int count = 0;
  for (int i = from; i < to && count <= limit; ++i)
    count += r1[i] != r2f[i - shift];
  return count;
}

struct Span {
  int from = 0;
  int to = 0;
  int size() const { return to - from; }
};

Span OverlapAt(int shift, int len1, int len2) {
  Span span;
  span.from = shift > 0 ? shift : 0;
  span.to = shift + len2 < len1 ? shift + len2 : len1;
  return span;
}

bool Agrees(const std::string &r1, const std::string &r2f, int shift,
            Span span) {
  if (span.size() < kMinOverlap / 2) return false;
  const int limit = int(kMaxDisagreement * span.size());
  return Disagreements(r1, r2f, shift, span.from, span.to, limit) <= limit;
}

// Whether the overlap at `shift` is better read as two parts, one at
// `shift` and one at a neighbouring shift, split where that leaves the
// fewest disagreements: an indel in one mate. The split must remove at
// least kMinIndelGain disagreements, which chance alone rarely does.
constexpr int kMinIndelGain = 6;
constexpr int kMinIndelPart = 8;

bool HasIndel(const std::string &r1, const std::string &r2f, int shift,
              Span span) {
  const int n = span.size();
  const int len2 = int(r2f.size());
  auto disagree = [&](int i, int at) {
    const int k = i - at;
    return k < 0 || k >= len2 || r1[i] != r2f[k];
  };
  std::vector<int> prefix[3];  // shift - 1, shift, shift + 1
  for (int d = 0; d < 3; ++d) {
    prefix[d].assign(n + 1, 0);
    for (int j = 0; j < n; ++j)
      prefix[d][j + 1] = prefix[d][j] + disagree(span.from + j, shift + d - 1);
  }
  const int whole = prefix[1][n];
  for (int other : {0, 2})
    for (int b = kMinIndelPart; b + kMinIndelPart <= n; ++b) {
      // Head at one shift, tail at the other, either way round.
      const int head_here = prefix[1][b] + prefix[other][n] - prefix[other][b];
      const int tail_here = prefix[other][b] + prefix[1][n] - prefix[1][b];
      if (whole - std::min(head_here, tail_here) >= kMinIndelGain) return true;
    }
  return false;
}

}  // namespace

void OverlapCounter::Add(const FastqRead &r1, const FastqRead &r2) {
  ++counts_.pairs;
  const int len1 = int(r1.letters.size()), len2 = int(r2.letters.size());
  r2_forward_.assign(r2.letters.rbegin(), r2.letters.rend());
  for (char &c : r2_forward_) c = Complement(c);
  r2_forward_quality_.assign(r2.qualities.rbegin(), r2.qualities.rend());
  const std::string &f = r2_forward_;
  int found = INT32_MIN;
  auto agrees_at = [&](int shift) {
    const Span span = OverlapAt(shift, len1, len2);
    return span.size() >= kMinOverlap && Agrees(r1.letters, f, shift, span);
  };
  if (agrees_at(hint_)) found = hint_;
  for (int s = kMinOverlap - len2; found == INT32_MIN && s <= len1 - kMinOverlap; ++s)
    if (agrees_at(s)) found = s;
  if (found == INT32_MIN) {
    // A shift of one base half way: an indel in one of the mates.
    for (int s = kMinOverlap - len2; s <= len1 - kMinOverlap; ++s) {
      const Span span = OverlapAt(s, len1, len2);
      if (span.size() < 2 * kMinOverlap) continue;
      const Span head{span.from, span.from + span.size() / 2};
      if (!Agrees(r1.letters, f, s, head)) continue;
      for (int d : {-1, 1}) {
        const Span tail = OverlapAt(s + d, len1, len2);
        const Span rest{head.to + 1, tail.to};
        if (rest.size() > 0 && Agrees(r1.letters, f, s + d, rest)) {
          ++counts_.shifted;
          counts_.overlap_bases += 2 * uint64_t(span.size());
          return;
        }
      }
    }
    return;
  }
  hint_ = found;
  const Span span = OverlapAt(found, len1, len2);
  counts_.overlap_bases += 2 * uint64_t(span.size());
  // An indel's shifted letters would count as substitutions.
  if (HasIndel(r1.letters, f, found, span)) {
    ++counts_.shifted;
    return;
  }
  ++counts_.overlapping;
  for (int i = span.from; i < span.to; ++i) {
    const int b1 = BaseIndex(r1.letters[i]);
    const int b2 = BaseIndex(f[i - found]);
    if (b1 < 0 || b2 < 0) continue;
    const int q1 = r1.qualities[i] - kPhredOffset;
    const int q2 = r2_forward_quality_[i - found] - kPhredOffset;
    // Each mate against the other where the other read the top quality;
    // top against top counts for both.
    if (q2 == top_) {
      ++counts_.bases[0][q1];
      if (b1 != b2) {
        ++counts_.disagree[0][q1];
        ++counts_.substitution[0][b2][b1];
      }
    }
    if (q1 == top_) {
      ++counts_.bases[1][q2];
      if (b1 != b2) {
        ++counts_.disagree[1][q2];
        ++counts_.substitution[1][b1][b2];
      }
    }
  }
}

std::array<double, kQualityLevels> OverlapCounter::ErrorRates(
    int mate, unsigned &pooled) const {
  const auto &bases = counts_.bases[mate];
  const auto &disagree = counts_.disagree[mate];
  // Top against top: a disagreement is an error of either mate. Half a
  // disagreement is added to every count, so that none seen is a small
  // rate rather than none.
  const double top_rate =
      0.5 * (double(disagree[top_]) + 0.5) / (double(bases[top_]) + 1.0);
  std::array<double, kQualityLevels> rate{};
  pooled = 0;
  for (int q = 0; q < kQualityLevels; ++q) {
    if (q == top_) {
      rate[q] = top_rate;
      continue;
    }
    // A quality seen too rarely takes in its neighbours, nearest first,
    // until enough bases are seen; their excess over what the quality
    // claims is then its own.
    double seen = 0, wrong = 0, claimed = 0;
    auto take = [&](int n) {
      seen += double(bases[n]);
      wrong += double(disagree[n]);
      claimed += double(bases[n]) * NominalErrorRate(n);
    };
    take(q);
    for (int d = 1; seen < kMinCalibrationBases && d < kQualityLevels; ++d) {
      if (q - d >= 0 && q - d != top_) take(q - d);
      if (q + d < kQualityLevels && q + d != top_) take(q + d);
    }
    if (bases[q] > 0 && bases[q] < kMinCalibrationBases) ++pooled;
    if (seen <= 0.0) {
      rate[q] = NominalErrorRate(q);
      continue;
    }
    const double measured = (wrong + 0.5) / (seen + 1.0) - top_rate;
    const double ratio = measured / (claimed / seen);
    rate[q] = NominalErrorRate(q) * (ratio > 0.0 ? ratio : 0.0);
    if (rate[q] > 0.75) rate[q] = 0.75;  // a random letter is wrong 3/4 of the time
    if (rate[q] < kLowestRate) rate[q] = kLowestRate;
  }
  return rate;
}

std::array<std::array<double, 4>, 4> OverlapCounter::Substitution(
    int mate) const {
  std::array<std::array<double, 4>, 4> matrix = UniformSubstitution();
  for (int from = 0; from < 4; ++from) {
    uint64_t total = 0;
    for (int to = 0; to < 4; ++to) total += counts_.substitution[mate][from][to];
    if (total == 0) continue;
    // Laplace's rule, so that a substitution never seen stays possible.
    for (int to = 0; to < 4; ++to)
      if (to != from)
        matrix[from][to] =
            (double(counts_.substitution[mate][from][to]) + 1.0) /
            (double(total) + 3.0);
  }
  return matrix;
}

double OverlapCounter::IndelRate(bool &few) const {
  few = counts_.shifted < kFewIndels;
  if (counts_.overlap_bases == 0) return 0.0;
  const double events = few ? double(counts_.shifted) + 0.5
                            : double(counts_.shifted);
  return events / double(counts_.overlap_bases);
}

}  // namespace reads
