#include "score/edit_distance.h"

#include <algorithm>
#include <vector>

#include "util/reference_mode.h"

namespace score {

unsigned BandedEditDistance(std::string_view a, std::string_view b,
                            unsigned max_diffs) {
  const unsigned over = max_diffs + 1;
  const size_t n = a.size(), m = b.size();
  // Each length difference costs one insertion or deletion at least.
  if ((n > m ? n - m : m - n) > max_diffs) return over;
  // Row i holds the cells j in [i - max_diffs, i + max_diffs], stored at
  // j - i + max_diffs; cells outside the band count as `over`, which is
  // exact wherever the true value is at most max_diffs (a path through a
  // cell off the band already has more than max_diffs differences).
  const size_t width = 2 * size_t(max_diffs) + 1;
  std::vector<unsigned> previous(width, over), current(width, over);
  for (size_t k = max_diffs; k < width && k - max_diffs <= m; ++k)
    previous[k] = unsigned(k - max_diffs);  // row 0: j insertions
  for (size_t i = 1; i <= n; ++i) {
    unsigned best = over;
    for (size_t k = 0; k < width; ++k) {
      // Column j = i + k - max_diffs, skipped where it leaves the table.
      if (i + k < max_diffs) continue;
      const size_t j = i + k - max_diffs;
      if (j > m) break;
      unsigned value;
      if (j == 0) {
        value = unsigned(i);  // i deletions
      } else {
        const unsigned diagonal = previous[k] + (a[i - 1] == b[j - 1] ? 0 : 1);
        const unsigned up = k + 1 < width ? previous[k + 1] + 1 : over;
        const unsigned left = k > 0 ? current[k - 1] + 1 : over;
        value = std::min({diagonal, up, left});
      }
      current[k] = std::min(value, over);
      best = std::min(best, current[k]);
    }
    if (best >= over) return over;
    std::swap(previous, current);
    std::fill(current.begin(), current.end(), over);
  }
  const size_t k = m + max_diffs - n;  // column m of row n
  return std::min(previous[k], over);
}

unsigned PlainEditDistance(std::string_view a, std::string_view b) {
  std::vector<unsigned> previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = unsigned(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = unsigned(i);
    for (size_t j = 1; j <= b.size(); ++j)
      current[j] = std::min({previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1),
                             previous[j] + 1, current[j - 1] + 1});
    std::swap(previous, current);
  }
  return previous[b.size()];
}

unsigned EditDistanceWithin(std::string_view a, std::string_view b,
                            unsigned max_diffs) {
  if (UseReferencePaths())
    return std::min(PlainEditDistance(a, b), max_diffs + 1);
  return BandedEditDistance(a, b, max_diffs);
}

}  // namespace score
