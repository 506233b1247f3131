/*
 * Names each UnsureCount as --score_unsure spells it; any value other than the two named falls
 * back to "apart".
 */
#include "score/score_settings.h"

namespace score {

const char *UnsureCountName(UnsureCount unsure) {
  switch (unsure) {
    case UnsureCount::kChimera: return "chimera";
    case UnsureCount::kNotChimera: return "nonchimera";
    case UnsureCount::kApart: break;
  }
  return "apart";
}

}  // namespace score
