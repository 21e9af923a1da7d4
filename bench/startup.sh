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
