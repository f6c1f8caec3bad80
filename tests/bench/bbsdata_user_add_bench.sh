#!/usr/bin/env bash
# tribbs-data user add filling an empty USERS.IDX with 60,000 names from one
# list (user add MAINDIR --from=FILE), sequential names and random ones, one
# run each (ADD_REPS for more); and one name added per run of the program,
# the cost of a BBS's script that calls it once per new user.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build-bench}
ADD_REPS=${ADD_REPS:-1}
tribbs_data=$(realpath "$BUILD/tools/tribbs-data")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$tribbs_data" "$work" "$ADD_REPS" <<'PY'
import os, random, statistics, subprocess, sys, time

tribbs_data, work, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])

def lists():
    sequential = ["%d CALLER NUMBER %05d" % (i + 1, i) for i in range(60000)]
    r, seen = random.Random(20261224), set()
    while len(seen) < 60000:
        seen.add("".join(r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(r.randint(6, 14))))
    rand = ["%d %s" % (i + 1, name) for i, name in enumerate(sorted(seen, key=lambda _: r.random()))]
    return {"sequential": sequential, "random": rand}

# C:\TRIBBS as the guide sets it up: the names as they are on the disk.
DRIVE, MAIN = "--drive=C:" + work, "C:\\TRIBBS"

def empty_tree():
    main = os.path.join(work, "TRIBBS")
    subprocess.run(["rm", "-rf", main], check=True)
    os.makedirs(os.path.join(main, "MWORK"))
    open(os.path.join(main, "MWORK", "USERS.IDX"), "wb").close()

for kind, lines in lists().items():
    path = os.path.join(work, kind + ".txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    times = []
    for _ in range(reps):
        empty_tree()
        begin = time.perf_counter()
        p = subprocess.run([tribbs_data, DRIVE, "user", "add", MAIN, "--from=" + path], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        times.append(time.perf_counter() - begin)
        if p.returncode != 0:
            sys.exit("user add failed: " + p.stderr.decode()[-300:])
    print(f"{'user_add/60000_' + kind + '_names_from_a_list':58} {statistics.median(times):10.3f}   s target < 60")

empty_tree()
times = []
for i in range(200):
    begin = time.perf_counter()
    subprocess.run([tribbs_data, DRIVE, "user", "add", MAIN, "CALLER NUMBER %05d" % i, str(i + 1)], check=True,
                   stdout=subprocess.DEVNULL)
    times.append((time.perf_counter() - begin) * 1000)
print(f"{'user_add/one_name_per_run_of_the_program':58} {statistics.median(times):10.3f}  ms")
PY
