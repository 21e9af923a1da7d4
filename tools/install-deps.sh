#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Kantrix
# need. Non-interactive and idempotent: packages already present are skipped,
# and nothing is downloaded when all are there. Run as root (or with sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config make
  angelscript-dev
  qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core
  libcli11-dev nlohmann-json3-dev zlib1g-dev
  libfluidsynth-dev fluidsynth fluid-soundfont-gm
  libebur128-dev libsndfile1-dev
  librtmidi-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-mido midicsv
  libxml2-utils musescore3
  desktop-file-utils shared-mime-info
  clang-14 libclang-rt-14-dev clang-format git
)

# What `make bench` needs beyond that (install-deps.sh --bench): whole-command
# timings, an audio server with a null sink, and the profiler.
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=(hyperfine pulseaudio linux-perf)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages are installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "install-deps: missing packages (${missing[*]}) and not root; run as root" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
