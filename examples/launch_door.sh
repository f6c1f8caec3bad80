#!/bin/sh
# Starts rezadi for one caller the way a BBS runs a stdio door: the caller's
# connection is this script's standard input and output. The script first
# writes DOOR.SYS for the caller, then runs the door with COM1 on stdio.
#
#   launch_door.sh [OPTION]... BBS_DIR [-- REZADI OPTION...]
#
# BBS_DIR is the directory the door sees as drive C: (it holds door/ with
# REZADI.CFG, and the TRIBBS tree). REZADI.CFG must name the GAP type and, on
# line 2, the DOS directory DOOR.SYS is written to (C:\DOOR is BBS_DIR/door).
#   -n NODE      node number (1)
#   -u NAME      caller's name (required)
#   -l PLACE     caller's location
#   -t MINUTES   time left for the caller (60)
#   -s LEVEL     security level (10)
#   -b BPS       connect speed written in the drop file (38400)
#   -d DIR       host directory for DOOR.SYS (BBS_DIR/door)
#   -r PATH      the rezadi program (rezadi on PATH)
#   -T           the connection is telnet: the door negotiates and escapes IAC
# Options after -- go to rezadi before the configuration, e.g. --console=unix:PATH.
# The exit code is the door's (0 for every end of its own, 1 for a fatal error).
# Nothing but the door may write to standard output: it is the caller's line.
set -eu

node=1 name="" place="" minutes=60 level=10 speed=38400 drop="" rezadi=rezadi line=stdio
usage() {
  echo "usage: launch_door.sh [-n NODE] -u NAME [-l PLACE] [-t MINUTES] [-s LEVEL] [-b BPS]" \
       "[-d DIR] [-r REZADI] [-T] BBS_DIR [-- REZADI OPTION...]" >&2
  exit 2
}
number() {
  case $2 in
    '' | *[!0-9]*) echo "launch_door.sh: $1 must be a number: $2" >&2; exit 2 ;;
  esac
}
while getopts n:u:l:t:s:b:d:r:T opt; do
  case $opt in
    n) number -n "$OPTARG"; node=$OPTARG ;;
    u) name=$OPTARG ;;
    l) place=$OPTARG ;;
    t) number -t "$OPTARG"; minutes=$OPTARG ;;
    s) number -s "$OPTARG"; level=$OPTARG ;;
    b) number -b "$OPTARG"; speed=$OPTARG ;;
    d) drop=$OPTARG ;;
    r) rezadi=$OPTARG ;;
    T) line=stdio,telnet ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] && [ -n "$name" ] || usage
bbs=$(cd "$1" && pwd)
shift
[ "${1:-}" = -- ] && shift
[ -n "$drop" ] || drop=$bbs/door

# DOOR.SYS, all 52 lines of the GAP layout, CR LF ended. A CR or LF inside a
# value would shift every later line, so they are taken out.
fields() {
  for value in "$@"; do printf '%s\r\n' "$(printf '%s' "$value" | tr -d '\r\n')"; done
}
today=$(date +%m/%d/%y) now=$(date +%H:%M)
{
  fields COM1: "$speed" 8 "$node" N Y Y Y Y       # 1-9: port, speed, data bits, node, locked, toggles
  fields "$name" "$place" "" "" ""                # 10-14: name, location, two phones, password
  fields "$level" 1 "$today" $((minutes * 60)) "$minutes" GR 23 Y  # 15-22
  fields 1 1 12/31/99 1 Z 0 0 0 9999 01/01/80     # 23-32: conferences ... birth date
  fields 'C:\DOOR\' 'C:\DOOR\' "" "$name"         # 33-36: directories, sysop, alias
  fields 00:00 N Y Y 7 0 "$today" "$now" "$now"   # 37-45
  fields 9999 0 0 0 "" 0 0                        # 46-52
} >"$drop/DOOR.SYS.new"
mv "$drop/DOOR.SYS.new" "$drop/DOOR.SYS"

cd "$bbs/door"
exec "$rezadi" --drive=C:"$bbs" --com1="$line" "$@" REZADI.CFG
