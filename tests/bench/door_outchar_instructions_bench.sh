#!/usr/bin/env bash
# Component figures that the load of a shared machine does not move: the
# instructions one byte of a screen costs through outChar (the local
# emulator alone, then through the FOSSIL and the UART model to a socket),
# counted by callgrind over 1 MB with the program's start taken off.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
bench="$BUILD/tests/bench/door_outchar_bench"
command -v valgrind >/dev/null || { echo "door_outchar_instructions: valgrind not installed"; exit 0; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
  REZADI_OUTCHAR_ONCE=$1 valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$bench" 2>&1 |
    sed -n 's/.*refs: *//p' | tr -d ,
}
awk -v s="$(count boot)" -v l="$(count local)" -v f="$(count fossil)" -v u="$(count uart)" -v b=$((16 * 65536)) 'BEGIN {
  l = (l - s) / b; f = (f - s) / b; u = (u - s) / b
  printf "%-58s %10.1f %-4s %s\n", "door_outchar/instructions_per_byte_local", l, "", "the emulator and outChar alone"
  printf "%-58s %10.1f %-4s %s\n", "door_outchar/instructions_per_byte_fossil", f, "", sprintf("%.1f of them the port layer and machine", f - l)
  printf "%-58s %10.1f %-4s %s\n", "door_outchar/instructions_per_byte_uart", u, "", sprintf("%.1f of them the UART driver and machine", u - l)
}'
