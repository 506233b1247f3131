#!/usr/bin/env bash
# Fails when a file in one room of src/ includes a header of a room it does
# not depend on: a lower room never includes a higher one. The rooms and
# what each may include are the MIVRA_DEPS_<room> lines of CMakeLists.txt,
# so the build and this check cannot drift apart. It also fails when a room
# other than app/ and util/ includes the options (util/options.h and the
# option table) or names an option variable (opt_<name>, optgiven_<name>).
# util/option_defaults.h is allowed everywhere: it holds the table's
# defaults as constants for the rooms' settings structs, no option's value.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed
while read -r room deps; do
  allowed[$room]="$room $deps"
done < <(sed -n 's/^set(MIVRA_DEPS_\([a-z]*\)\(.*\))$/\1\2/p' CMakeLists.txt | tr -d '"')

status=0
for dir in src/*/; do
  room=$(basename "$dir")
  if [ -z "${allowed[$room]+x}" ]; then
    echo "src/$room: a room with no MIVRA_DEPS_$room line in CMakeLists.txt"
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' <<<"$text")
    [ -z "$target" ] && continue
    case " ${allowed[$room]} " in
      *" $target "*) ;;
      *)
        echo "$file:$line: $room includes $target (allowed: ${allowed[$room]})"
        status=1
        ;;
    esac
  done < <(grep -Hn '^#include "' "$dir"*.h "$dir"*.cpp 2>/dev/null || true)
  # Options stop at the front door: app/ turns them into each room's
  # settings, util/ parses them; no other room reads an option.
  case "$room" in
    app | util) ;;
    *)
      while IFS=: read -r file line text; do
        echo "$file:$line: $room reads an option (only app and util may): $text"
        status=1
      done < <(grep -HnE '^#include "util/option|\<opt(given)?_[a-z0-9_]+' \
                 "$dir"*.h "$dir"*.cpp 2>/dev/null |
               grep -v '#include "util/option_defaults.h"' || true)
      ;;
  esac
done
if [ "$status" -eq 0 ]; then
  echo "Includes follow the rooms' order; options are read only in app and util."
fi
exit "$status"
