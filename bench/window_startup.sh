#!/usr/bin/env bash
# The window's start-up: from starting `kantrix` (offscreen) to the end of the
# splash's script scan, after which the welcome dialog opens, less the splash's
# fixed waits (one second, then 50 ms after each script file). The end of the
# scan is seen in log.txt: the registration line of the catalogue's last script.
#   bench/window_startup.sh [BUILD]
set -euo pipefail
BUILD=${1:-build}
[ -x "$BUILD/kantrix" ] || { echo "window_startup: no $BUILD/kantrix (the window is not built)" >&2; exit 1; }
echo "== Window start-up"
python3 - "$BUILD" <<'PY'
import os, pathlib, statistics, subprocess, sys, tempfile, time
build = pathlib.Path(sys.argv[1]).resolve()
scripts = sorted(p for p in (build / "scripts").rglob("*.as"))
files = len(scripts)
last_category = sorted((build / "scripts" / "render").glob("*.as"), key=lambda p: p.name.lower())[-1].stem
log = build / "log.txt"
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=tempfile.mkdtemp())
fixed = 1.0 + 0.05 * files
times = []
for run in range(5):
    # The program writes log.txt afresh at every start; the last run's must not count.
    log.unlink(missing_ok=True)
    start = time.monotonic()
    proc = subprocess.Popen([str(build / "kantrix")], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    done = None
    while time.monotonic() - start < 30:
        try:
            text = log.read_text(errors="replace")
        except FileNotFoundError:
            text = ""
        if f"Script Reg: {last_category} (" in text and "Creaing App class... DONE" in text:
            done = time.monotonic() - start
            break
        time.sleep(0.002)
    proc.kill()
    proc.wait()
    if done is None:
        sys.exit("window_startup: the scan did not end within 30 s")
    times.append(done)
median = statistics.median(times)
print(f"  {files} script files; splash's fixed waits {fixed:.2f} s")
print(f"  start to the end of the scan: median {median:.3f} s (min {min(times):.3f}, max {max(times):.3f}, 5 runs)")
print(f"  less the fixed waits: {median - fixed:.3f} s")
PY
