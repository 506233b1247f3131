# Sourced by the bench scripts: sets `binary` to the mivra binary given as
# the script's first argument (default build/mivra), building build/mivra
# when that is not an executable.
binary="${1:-build/mivra}"
if [ ! -x "$binary" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)" --target mivra
  binary=build/mivra
fi
