# Sourced by the DADA2 checks (scripts/check-dada2-*.sh):
# sets root, mivra (MIVRA or build/mivra) and work (the first argument, or a
# temporary folder removed on exit), and exits 77 (skipped) when R or DADA2
# is missing, so that CTest reports the check as skipped rather than passed.
root=$(cd "$(dirname "$0")/.." && pwd)
mivra=${MIVRA:-$root/build/mivra}
if [ $# -ge 1 ]; then
  work=$1
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

if ! command -v Rscript >/dev/null 2>&1 ||
   ! Rscript --vanilla -e 'suppressPackageStartupMessages(library(dada2))' >/dev/null 2>&1; then
  echo "SKIP: R with DADA2 is not installed (Debian: r-bioc-dada2;" \
       "MIVRA_DADA2_TESTS=1 scripts/install-deps.sh test installs it)"
  exit 77
fi
[ -x "$mivra" ] || { echo "no mivra binary at $mivra (build it first)" >&2; exit 1; }
mkdir -p "$work"
