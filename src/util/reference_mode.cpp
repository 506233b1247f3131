#include "util/reference_mode.h"

#include <cstdlib>
#include <cstring>

namespace {

struct ReferenceMode {
  bool Decided = false;
  bool UseReference = false;
};

ReferenceMode &Mode() {
  static ReferenceMode mode;
  return mode;
}

}  // namespace

bool UseReferencePaths() {
  ReferenceMode &mode = Mode();
  if (!mode.Decided) {
    const char *value = getenv("MIVRA_REFERENCE");
    mode.UseReference = value != nullptr && *value != 0 && strcmp(value, "0") != 0;
    mode.Decided = true;
  }
  return mode.UseReference;
}

void SetUseReferencePathsForTest(bool use_reference) {
  Mode().Decided = true;
  Mode().UseReference = use_reference;
}
