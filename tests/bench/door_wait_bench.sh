#!/usr/bin/env bash
# The door at the title screen's key wait with the real host back ends: the
# time from process start to that wait, then CPU and wake-ups over 10 s of
# wall time. A drop-file run of a local caller (TRIBBS.SYS, port 0) with the
# none console: a LOCAL run would need a keyboard for its logon.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
REPS=${REPS:-5}
WAIT_SECONDS=${WAIT_SECONDS:-10}
rezadi=$(realpath "$BUILD/tools/rezadi")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
[ -d examples/bbs/TRIBBS ] && cp -r examples/bbs/TRIBBS "$tree/TRIBBS"
mkdir -p "$tree/DOOR" "$tree/NODE"
printf 'TRIBBS\r\nC:\\NODE\r\nBench Board\r\nSam Sysop\r\n0\r\n0\r\nANSI\r\nC:\\TRIBBS\r\nC:\\TRIBBS\\NODE1\r\n' \
  >"$tree/DOOR/REZADI.CFG"
printf '1\r\nJohn Smith\r\nX\r\n10\r\nN\r\nY\r\n60\r\n555-1234\r\nTOWN\r\n12/22/26\r\n1\r\n0\r\n0\r\n0\r\nN\r\nN\r\nB\r\nS\r\nJohn\r\n' \
  >"$tree/NODE/TRIBBS.SYS"
cp examples/bbs/door/REZADI.ANS examples/bbs/door/REZADI.HRS examples/bbs/door/REZADI.DAT "$tree/DOOR/" 2>/dev/null || true

python3 - "$rezadi" "$tree" "$REPS" "$WAIT_SECONDS" <<'PY'
import os, statistics, subprocess, sys, time

rezadi, tree, reps, wait = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
BLOCKING = {7, 23, 35, 230, 232, 270, 271, 281}  # poll select nanosleep clock_nanosleep epoll_wait pselect6 ppoll epoll_pwait

def waiting(pid):
    with open(f"/proc/{pid}/stat") as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    if state != "S":
        return False
    try:
        with open(f"/proc/{pid}/syscall") as f:
            return int(f.read().split()[0]) in BLOCKING
    except (OSError, ValueError):
        return False

def cpu(pid):  # seconds on a CPU, in nanoseconds' precision
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9

def switches(pid):
    n = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                n += int(line.split()[1])
    return n

starts, cpus, wakes = [], [], []
for rep in range(reps):
    begin = time.perf_counter()
    p = subprocess.Popen([rezadi, "--console=none", "--speaker=none", "--com1=none", f"--drive=C:{tree}", "REZADI.CFG"],
                         cwd=os.path.join(tree, "DOOR"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not waiting(p.pid):
        if p.poll() is not None:
            sys.exit(f"rezadi ended before its key wait (exit code {p.returncode})")
    starts.append((time.perf_counter() - begin) * 1000)
    c0, s0 = cpu(p.pid), switches(p.pid)
    time.sleep(wait)
    cpus.append((cpu(p.pid) - c0) / wait * 100)
    wakes.append((switches(p.pid) - s0) / wait)
    p.terminate()
    p.wait()

print(f"{'door_wait/start_to_title_wait':58} {statistics.median(starts):10.3f}  ms target < 10")
print(f"{'door_wait/title_wait_cpu':58} {statistics.median(cpus):10.3f}   % target <= 0.2 of one core")
print(f"{'door_wait/title_wait_wakeups':58} {statistics.median(wakes):10.3f} 1/s target <= 5")
PY
