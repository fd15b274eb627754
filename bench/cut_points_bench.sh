#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints how long finding cut points takes against a plain decode of the same file: scene
# changes and black frames (the pictures decoded, judged at a small size), silences (only the
# sound decoded), and all three in one pass, on a 1080p H.264 video with sound.
#   bench/cut_points_bench.sh [BIN_FOLDER] [SECONDS] [ROUNDS]
set -euo pipefail
bin="${1:-build/bin}"
seconds="${2:-60}"
rounds="${3:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source="$work/source.mp4"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=1920x1080:r=25:d=$seconds" \
  -f lavfi -i "sine=f=440:d=$seconds" -c:v libx264 -preset veryfast -g 50 -c:a aac \
  -shortest "$source"

# The median of the rounds, in seconds.
median() {
  local times=()
  for ((i = 0; i < rounds; i++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

plain=$(median ffmpeg -nostdin -v error -threads 0 -i "$source" -f null -)
printf '%-34s %7.2f s\n' "plain decode (ffmpeg -f null)" "$plain"
for kinds in "scenes" "black" "silence" "scenes black silence"; do
  args=()
  for k in $kinds; do args+=(--split-at "$k"); done
  t=$(median "$bin/quillet-split" "${args[@]}" --list-cut-points "$source")
  printf '%-34s %7.2f s  ratio %.2f\n' "$kinds" "$t" "$(echo "$t / $plain" | bc -l)"
done
