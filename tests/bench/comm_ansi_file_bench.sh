#!/usr/bin/env bash
# The door shows a 64 KB ANSI title file to a socket caller (fd:N, the door's
# own UART driver): system calls that write to the caller per 1000 bytes the
# caller receives (it answers the first more prompt with N), counted with
# strace.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
REPS=${REPS:-5}
rezadi=$(realpath "$BUILD/tools/rezadi")
command -v strace >/dev/null || { echo "comm_ansi_file: strace not installed"; exit 0; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp -r examples/bbs/. "$tree/"
cfg="$tree/door/REZADI.CFG"
# The UART driver instead of the FOSSIL.
python3 - "$cfg" <<'PY'
import sys
p = sys.argv[1]
lines = open(p, "rb").read().split(b"\r\n")
lines[5] = b"0"
open(p, "wb").write(b"\r\n".join(lines))
PY
python3 - "$tree/door/REZADI.ANS" <<'PY'
import sys
line = b"\x1b[0;1;33;40mRoreraz \x1b[0;37;44m Paging \xcd\xcd\xcd\xcd \x1b[0;36;40mService\r\n"
art = (line * (65536 // len(line) + 1))[:65536]
open(sys.argv[1], "wb").write(art)
PY

python3 - "$rezadi" "$tree" "$REPS" <<'PY'
import os, re, socket, statistics, subprocess, sys, tempfile

rezadi, tree, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])
per_kb = []
for _ in range(reps):
    ours, theirs = socket.socketpair()
    trace = tempfile.NamedTemporaryFile(delete=False).name
    fd = theirs.fileno()
    cmd = ["strace", "-f", "-qq", "-e", "trace=write,writev,sendto,sendmsg", "-e", "signal=none", "-o", trace,
           rezadi, "--drive=C:" + tree, "--speaker=none", "--com1=fd:%d" % fd, "--com2=fd:%d" % fd, "REZADI.CFG"]
    proc = subprocess.Popen(cmd, cwd=os.path.join(tree, "door"), pass_fds=(fd,), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    theirs.close()
    got = b""
    answered = False
    while b"Press Any Key" not in got:
        chunk = ours.recv(1 << 20)
        if not chunk:
            break
        got += chunk
        if not answered and b"<N>onstop" in got:
            ours.sendall(b"N")  # the rest without more prompts
            answered = True
    ours.close()
    proc.wait(timeout=30)
    calls = 0
    with open(trace) as f:
        for line in f:
            m = re.match(r"\d+\s+(write|writev|sendto|sendmsg)\((\d+),", line)
            if m and int(m.group(2)) == fd:
                calls += 1
    os.unlink(trace)
    per_kb.append(calls * 1000.0 / max(len(got), 1))
print("comm_ansi_file: %d bytes to the caller, %.3f write calls per 1000 bytes (median of %d)"
      % (len(got), statistics.median(per_kb), reps))
PY
