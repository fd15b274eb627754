#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints how long quillet-split takes to cut a 60 s 720p source into N equal clips with one
# tool at a time and with two at once: WMV at the source's size (a single-threaded encoder
# doing most of the work) and x264 (threaded on its own), each on an H.264 MP4 (a phone or
# web video, whose decoder runs threads of its own) and an MPEG-2 transport stream (a camera
# recording, decoded in one thread).
# "cores busy" is the processor time of the whole run over its wall time: what the two clips
# at once can gain is bounded by the cores the machine has over the cores one at a time
# already keeps busy.
# Each figure is the median of ROUNDS runs: one run moves by 10 % on a shared machine.
# Usage: bench/parallel_clips_bench.sh [BUILD_BIN_FOLDER] [CLIPS] [ROUNDS]
set -eu
bin="${1:-build/bin}"
clips="${2:-4}"
rounds="${3:-3}"
work="$(mktemp -d "${TMPDIR:-/tmp}/quillet-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

pattern=(-f lavfi -i testsrc2=size=1280x720:rate=30:duration=60
         -f lavfi -i sine=frequency=440:duration=60)
ffmpeg -nostdin -v error -y "${pattern[@]}" -c:v libx264 -preset veryfast -g 60 \
  -pix_fmt yuv420p -c:a aac -shortest "$work/h264.mp4"
ffmpeg -nostdin -v error -y "${pattern[@]}" -c:v mpeg2video -b:v 12M -g 15 \
  -pix_fmt yuv420p -c:a mp2 -b:a 192k -shortest -f mpegts "$work/mpeg2.ts"

# Sets `wall` and `cpu` (user + system of quillet-split and every tool it ran), the medians
# of the rounds.
measure() {  # source profile jobs
  local TIMEFORMAT='%R %U %S' figures walls=() cpus=() round
  for ((round = 0; round < rounds; ++round)); do
    rm -rf "$work/out"
    figures=$( { time "$bin/quillet-split" --clips "$clips" --profile "$2" --jobs "$3" \
                   -o "$work/out" "$1" >/dev/null 2>&1; } 2>&1 )
    read -r wall user system <<<"$figures"
    walls+=("$wall")
    cpus+=("$(awk "BEGIN { print $user + $system }")")
  done
  wall=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  cpu=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
}

echo "$clips equal clips of a 60 s 1280x720 source, $(nproc) cores, medians of $rounds rounds"
printf '%-18s %-10s %9s %9s %8s %22s\n' profile source "jobs 1 s" "jobs 2 s" speedup \
  "cores busy at jobs 1"
for profile in generic-wmv generic-mp4-h264; do
  for source in h264.mp4 mpeg2.ts; do
    measure "$work/$source" "$profile" 1
    one=$wall busy=$(awk "BEGIN { printf \"%.2f\", $cpu / $wall }")
    measure "$work/$source" "$profile" 2
    two=$wall
    printf '%-18s %-10s %9.2f %9.2f %7.2fx %22s\n' "$profile" "$source" "$one" "$two" \
      "$(awk "BEGIN { print $one / $two }")" "$busy"
  done
done
