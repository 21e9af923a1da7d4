#!/usr/bin/env bash
# Start-up: kantrix-cli scripts and new against kantrix-cli --help, without an
# audio output and with one (a PulseAudio daemon of this benchmark's own with a
# null sink, in a private runtime folder, ended after).
#   bench/startup.sh [BUILD]
source "$(dirname "$0")/common.sh"
echo "== Start-up"
machine
commands() {
  timed 10 \
    "kantrix-cli --help" "'$CLI' --help" \
    "kantrix-cli scripts" "'$CLI' scripts" \
    "kantrix-cli new" "'$CLI' new --structure-seed 1 --arrangement-seed 1"
}
mkdir -m 700 "$SCRATCH/run" "$SCRATCH/home"
echo "-- without an audio output (no sound server, no sound card)"
HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run" PULSE_SERVER= commands
if ! command -v pulseaudio > /dev/null; then
  echo "-- with an audio output: pulseaudio is not installed"
  exit 0
fi
export HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run"
unset PULSE_SERVER
pulseaudio --daemonize=yes --exit-idle-time=-1 -n -L module-null-sink -L module-native-protocol-unix \
  --use-pid-file=yes --log-target=file:"$SCRATCH/pulseaudio.log" 2> /dev/null
trap 'pulseaudio --kill 2> /dev/null || true; rm -rf "$SCRATCH"' EXIT
for _ in $(seq 50); do [ -S "$SCRATCH/run/pulse/native" ] && break; sleep 0.1; done
echo "-- with an audio output (PulseAudio null sink)"
commands

# Ending playback: Ctrl-C two seconds into the demo song, to the exit of the
# process (the silencing sequence, the audio driver and the synthesizer closed).
echo "-- kantrix-cli play: from Ctrl-C to the end of the process (PulseAudio null sink, 10 runs)"
"$CLI" new --structure-seed 1 --arrangement-seed 1 --save "$SCRATCH/demo.ktr" > /dev/null
python3 - "$CLI" "$SCRATCH/demo.ktr" <<'PY'
import signal, statistics, subprocess, sys, time
took = []
for _ in range(10):
    play = subprocess.Popen([sys.argv[1], "play", sys.argv[2]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(2)
    start = time.monotonic()
    play.send_signal(signal.SIGINT)
    code = play.wait()
    took.append(time.monotonic() - start)
    if code != 130:
        sys.exit(f"play ended with {code}, not 130")
print(f"median {statistics.median(took):.3f} s, min {min(took):.3f} s, max {max(took):.3f} s")
PY
