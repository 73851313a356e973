#!/bin/sh
# Builds the fuzz programs from the last commit (not from the working tree,
# where other work may be half done): the committed sources are unpacked
# into BUILD/src, the working tree's fuzz/ is laid over them, and the fuzz
# project is built there with clang.
#   fuzz/snapshot_build.sh [BUILD]      (default build-fuzz)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
mkdir -p "$build" && build=$(cd "$build" && pwd)
mkdir -p "$build"
rm -rf "$build/src.new"
mkdir -p "$build/src.new"
git -C "$root" archive HEAD | tar -x -C "$build/src.new"
rm -rf "$build/src.new/fuzz"
cp -R "$root/fuzz" "$build/src.new/fuzz"
rm -rf "$build/src.new/fuzz/corpus" "$build/src.new/fuzz/crashes"
# Keep the old tree's timestamps where nothing changed, so that only what
# changed is rebuilt.
if [ -d "$build/src" ]; then
  (cd "$build/src.new" && find . -type f) | while read -r f; do
    if ! cmp -s "$build/src.new/$f" "$build/src/$f"; then
      mkdir -p "$(dirname "$build/src/$f")"
      cp "$build/src.new/$f" "$build/src/$f"
    fi
  done
  (cd "$build/src" && find . -type f) | while read -r f; do
    [ -e "$build/src.new/$f" ] || rm -f "$build/src/$f"
  done
  rm -rf "$build/src.new"
else
  mv "$build/src.new" "$build/src"
fi
echo "snapshot of $(git -C "$root" rev-parse --short HEAD)" > "$build/src/SNAPSHOT"
CXX=${CXX:-clang++} cmake -S "$build/src/fuzz" -B "$build/obj" -G Ninja > /dev/null
nice cmake --build "$build/obj" -j1
for exe in "$build"/obj/*Fuzzer; do ln -sf "$exe" "$build/$(basename "$exe")"; done
