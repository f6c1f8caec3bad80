#!/bin/sh
# Starts rezadi for one caller the way a BBS runs a stdio door: the caller's
# connection is this script's standard input and output. The script first
# writes the drop file the node's configuration reads, then runs the door
# with COM1 on stdio and the node's console on a Unix socket.
#
#   launch_door.sh [OPTION]... BBS_DIR [-- REZADI OPTION...]
#
# BBS_DIR is the directory the door sees as drive C: (it holds door/, the
# door's directory, and the TRIBBS tree). The node's configuration file in
# door/ says which drop file to write (line 1: GAP for DOOR.SYS, DOOR32 for
# DOOR32.SYS) and where (line 2, a DOS directory; C:\DOOR\NODE1 is
# BBS_DIR/door/NODE1, made when missing). Give each node a configuration of
# its own, so that two nodes never share a drop file.
#   -n NODE      node number (1)
#   -f CONFIG    the node's configuration file in BBS_DIR/door (REZADI.CFG)
#   -u NAME      caller's name (required)
#   -l PLACE     caller's location
#   -t MINUTES   time left for the caller (60)
#   -s LEVEL     security level (10)
#   -b BPS       connect speed written in the drop file (38400)
#   -c SOCKET    the node's console socket, for rezadi --attach=SOCKET, or
#                none ($XDG_RUNTIME_DIR/rezadi/nodeNODE.sock, or
#                /run/rezadi/nodeNODE.sock without XDG_RUNTIME_DIR); its
#                directory is made, owner-only, when missing
#   -r PATH      the rezadi program (rezadi on PATH)
#   -T           the connection is telnet: the door negotiates and escapes IAC
# Options after -- go to rezadi before the configuration, e.g. --speaker=audio.
# The exit code is the door's (0 for every end of its own, 1 for a fatal
# error); 2 when this script refuses its arguments.
# Nothing but the door may write to standard output: it is the caller's line.
set -eu

node=1 config=REZADI.CFG name="" place="" minutes=60 level=10 speed=38400 console="" rezadi=rezadi line=stdio
usage() {
  echo "usage: launch_door.sh [-n NODE] [-f CONFIG] -u NAME [-l PLACE] [-t MINUTES] [-s LEVEL]" \
       "[-b BPS] [-c SOCKET|none] [-r REZADI] [-T] BBS_DIR [-- REZADI OPTION...]" >&2
  exit 2
}
die() {
  echo "launch_door.sh: $*" >&2
  exit 2
}
number() {
  case $2 in
    '' | *[!0-9]*) die "$1 must be a number: $2" ;;
  esac
}
while getopts n:f:u:l:t:s:b:c:r:T opt; do
  case $opt in
    n) number -n "$OPTARG"; node=$OPTARG ;;
    f) config=$OPTARG ;;
    u) name=$OPTARG ;;
    l) place=$OPTARG ;;
    t) number -t "$OPTARG"; minutes=$OPTARG ;;
    s) number -s "$OPTARG"; level=$OPTARG ;;
    b) number -b "$OPTARG"; speed=$OPTARG ;;
    c) console=$OPTARG ;;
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
[ -f "$bbs/door/$config" ] || die "no configuration $bbs/door/$config"
[ -n "$console" ] || console=${XDG_RUNTIME_DIR:-/run}/rezadi/node$node.sock

# Line N of the configuration as the door takes it: without its line break
# and the spaces around it.
config_line() {
  sed -n "$1{s/\r\$//;s/^ *//;s/ *\$//;p;q;}" "$bbs/door/$config"
}
upper() { printf '%s' "$1" | tr a-z A-Z; }  # ASCII letters, as the door compares names

# The host directory of a DOS directory on drive C:, found as the door finds
# it: each name as written, else the one of the same name in another case
# that sorts first; a missing one is made. A relative path starts in door/,
# an empty one is the root.
host_dir() {
  LC_ALL=C  # names sort byte by byte, as the door sorts them
  path=$(upper "$1" | tr '\\' /)
  case $path in
    C:*) path=${path#C:} ;;
    ?:*) die "$config names drive ${path%%:*}: for the drop file; only C: ($bbs) is known here" ;;
  esac
  case $path in '' | /*) dir=$bbs ;; *) dir=$bbs/door ;; esac
  set -f
  old_ifs=$IFS IFS=/
  for part in $path; do
    IFS=$old_ifs
    case $part in
      '' | .) continue ;;
      ..) [ "$dir" = "$bbs" ] || dir=${dir%/*}; continue ;;
    esac
    if [ ! -e "$dir/$part" ]; then
      set +f
      for entry in "$dir"/*; do
        [ "$(upper "${entry##*/}")" = "$part" ] && { part=${entry##*/}; break; }
      done
      set -f
    fi
    dir=$dir/$part
  done
  IFS=$old_ifs
  set +f
  mkdir -p "$dir" || die "cannot make the drop directory $dir"
  printf '%s\n' "$dir"
}

# One value a line, CR LF ended. A CR or LF inside a value would shift every
# later line, so they are taken out.
fields() {
  for value in "$@"; do printf '%s\r\n' "$(printf '%s' "$value" | tr -d '\r\n')"; done
}
today=$(date +%m/%d/%y) now=$(date +%H:%M)
door_sys() {  # all 52 lines of the GAP layout
  fields COM1: "$speed" 8 "$node" N Y Y Y Y       # 1-9: port, speed, data bits, node, locked, toggles
  fields "$name" "$place" "" "" ""                # 10-14: name, location, two phones, password
  fields "$level" 1 "$today" $((minutes * 60)) "$minutes" GR 23 Y  # 15-22
  fields 1 1 12/31/99 1 Z 0 0 0 9999 01/01/80     # 23-32: conferences ... birth date
  fields 'C:\DOOR\' 'C:\DOOR\' "" "$name"         # 33-36: directories, sysop, alias
  fields 00:00 N Y Y 7 0 "$today" "$now" "$now"   # 37-45
  fields 9999 0 0 0 "" 0 0                        # 46-52
}
door32_sys() {
  # Comm type 2 (telnet) or 1 (a plain line), on handle 0, standard input.
  case $line in *,telnet) comm=2 ;; *) comm=1 ;; esac
  fields "$comm" 0 "$speed" "rezadi launch_door.sh" 1  # 1-5: comm type, handle, speed, BBS, user record
  fields "$name" "$name" "$level" "$minutes" 1 "$node" # 6-11: name, handle, level, minutes, ANSI, node
}

type=$(upper "$(config_line 1)")
case $type in
  GAP) file=DOOR.SYS write=door_sys ;;
  DOOR32) file=DOOR32.SYS write=door32_sys ;;
  *) die "$config names the BBS type '$type'; this script writes GAP (DOOR.SYS) or DOOR32 (DOOR32.SYS)" ;;
esac
drop=$(host_dir "$(config_line 2)")
{ $write >"$drop/$file.new" && mv "$drop/$file.new" "$drop/$file"; } || die "cannot write $drop/$file"

if [ "$console" != none ]; then
  socket_dir=$(dirname "$console")
  [ -d "$socket_dir" ] || { mkdir -p "$(dirname "$socket_dir")" && mkdir -m 0700 "$socket_dir"; } ||
    die "cannot make $socket_dir for the console socket: make it as root" \
        "(install -d -m 0700 -o $(id -un) $socket_dir), or give -c SOCKET or -c none"
  set -- --console=unix:"$console" "$@"
fi
cd "$bbs/door"
exec "$rezadi" --drive=C:"$bbs" --com1="$line" "$@" "$config"
