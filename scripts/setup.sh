#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run. Safe to run again:
# packages already present are left alone and nothing is downloaded for them.
set -euo pipefail

# The glTF validator the figure test runs, from its committed lock file; again only when
# the lock file changed since the last install.
# The browser test's DevTools client likewise, from tests/web's lock file.
node_deps() {
  local root dir
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  for dir in "$root/tools/gltf-validator" "$root/tests/web"; do
    if [ ! -f "$dir/node_modules/.package-lock.json" ] ||
      [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
      echo "setup: installing the packages of ${dir#"$root"/} (npm ci)"
      (cd "$dir" && npm ci --no-audit --no-fund)
    fi
  done
}

packages=(
  g++
  # Debian's default clang (clang++) and its sanitizer and fuzzer runtimes.
  clang
  libclang-rt-dev
  cmake
  ninja-build
  pkg-config
  libsqlite3-dev
  sqlite3
  libglm-dev
  libbullet-dev
  nlohmann-json3-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libsdl2-dev
  libsdl2-mixer-dev
  libgles-dev
  libegl-dev
  libegl-mesa0
  libgl1-mesa-dri
  libstb-dev
  xvfb
  xauth
  xdotool
  python3
  libtinygltf-dev
  nodejs
  # The browser build: emscripten, and what building its libraries from Debian's sources takes.
  emscripten
  dpkg-dev
  tcl
  make
  xz-utils
  # The page's font cut and its end-to-end test.
  fonttools
  chromium
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

# npm may come with Node.js itself (from another source than Debian) or as its own package.
if ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  node_deps
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  # Package lists may be missing or stale on a fresh machine.
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
node_deps
