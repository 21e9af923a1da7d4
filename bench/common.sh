# Shared by the benchmark scripts: the build folder, a scratch folder removed at
# exit, the machine, and whole-command timings through hyperfine.
set -euo pipefail
BUILD=${1:-build}
BENCH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CLI=$(cd "$BUILD" && pwd)/kantrix-cli
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
if [ ! -x "$CLI" ]; then
  echo "bench: $CLI is missing; build first (make build)" >&2
  exit 1
fi

machine() {
  printf 'machine: %s cores, %s, load average %s\n' "$(nproc)" \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" "$(cut -d' ' -f1-3 /proc/loadavg)"
}

# timed RUNS NAME COMMAND [NAME COMMAND ...]: hyperfine, one warm-up run, a summary line per command.
timed() {
  local runs=$1
  shift
  local args=()
  while [ $# -gt 0 ]; do
    args+=(--command-name "$1" "$2")
    shift 2
  done
  if ! hyperfine --style none --warmup 1 --runs "$runs" --export-json "$SCRATCH/hyperfine.json" "${args[@]}" \
    > /dev/null 2> "$SCRATCH/hyperfine.err"; then
    cat "$SCRATCH/hyperfine.err" >&2
    return 1
  fi
  python3 "$BENCH/hyperfine_summary.py" "$SCRATCH/hyperfine.json"
}

# The first python3 on the PATH that has mido.
mido_python() {
  local python
  for python in $(which -a python3 2>/dev/null); do
    if "$python" -c 'import mido' 2>/dev/null; then
      echo "$python"
      return 0
    fi
  done
  return 1
}
