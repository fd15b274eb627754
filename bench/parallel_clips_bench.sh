#!/bin/bash
# Prints how long quillet-split takes to cut a 60 s 720p source into N equal clips with one
# tool at a time and with two at once, for a single-threaded encoder (FLV) and for x264.
# Usage: bench/parallel_clips_bench.sh [BUILD_BIN_FOLDER] [CLIPS]
set -eu
bin="${1:-build/bin}"
clips="${2:-4}"
work="$(mktemp -d "${TMPDIR:-/tmp}/quillet-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=60 \
  -f lavfi -i sine=frequency=440:duration=60 -c:v libx264 -preset veryfast -g 60 \
  -pix_fmt yuv420p -c:a aac -shortest "$work/source.mp4"

seconds() {  # profile jobs
  rm -rf "$work/out"
  local start end
  start=$(date +%s.%N)
  "$bin/quillet-split" --clips "$clips" --profile "$1" --jobs "$2" -o "$work/out" \
    "$work/source.mp4" 2>/dev/null
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }"
}

printf '%-18s %10s %10s %8s\n' profile "jobs 1 s" "jobs 2 s" speedup
for profile in generic-flv generic-mp4-h264; do
  one=$(seconds "$profile" 1)
  two=$(seconds "$profile" 2)
  printf '%-18s %10.2f %10.2f %7.2fx\n' "$profile" "$one" "$two" "$(awk "BEGIN { print $one / $two }")"
done
