#!/usr/bin/env bash
# Feeds the program input far beyond anything a person types, through a pipe,
# and reports its exit status, time and peak resident size:
#   1. a single word of 1 GB without white space, then option 3;
#   2. 100 MB of random words (digits, signs and points), which must be read
#      to their end.
# Usage: tools/input_at_scale.sh [path to newton] (default build/release/newton)
set -euo pipefail
newton=${1:-build/release/newton}
[ -x "$newton" ] || { echo "no program at $newton: build the release preset first" >&2; exit 1; }

measure() {  # label, then the command producing the input
  local label=$1
  shift
  local report
  report=$(mktemp)
  set +e
  "$@" | /usr/bin/time -f "%e s, peak resident %M KB" -o "$report" "$newton" >/dev/null
  local status=${PIPESTATUS[1]}
  set -e
  echo "$label: exit status $status, $(cat "$report")"
  rm -f "$report"
}

one_huge_word() {
  head -c 1000000000 /dev/zero | tr '\0' '7'
  printf '\n3\n'
}

random_words() {
  # Every random byte becomes one character of a small alphabet, so that most
  # words are numbers or near-numbers. The digit 3 is left out: as the main
  # menu's answer it would end the program long before its input ends.
  local alphabet='012456789 .+-' set=''
  while [ ${#set} -lt 256 ]; do set+="$alphabet"; done
  head -c 100000000 /dev/urandom | tr '\000-\377' "${set:0:256}"
}

measure "1 GB word" one_huge_word
measure "100 MB of random words" random_words
