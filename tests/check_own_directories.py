"""Every test writes only under a directory of its own (mkdtemp): a fixed
directory below /tmp or $TMPDIR lets two runs on one machine break each
other. Lists each test source line that builds such a path and fails."""
import pathlib
import re
import sys

# A temporary directory's name taken as it is, not made unique by mkdtemp.
FIXED = [
    (re.compile(r"temp_directory_path\(\)"), re.compile(r"XXXXXX")),  # C++: only as mkdtemp's pattern
    (re.compile(r"getenv\(\s*\"(TMPDIR|TMP|TEMP)\"\s*\)"), None),
    (re.compile(r"tempfile\.gettempdir\(\)|environ(\.get\(|\[)\s*[\"'](TMPDIR|TMP|TEMP)[\"']"), None),
    (re.compile(r"\$\{?TMPDIR\b|[\"'(=\s]/tmp/[\w.-]"), None),  # shell and scripts
]


def offences(path):
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        for pattern, allowed in FIXED:
            if pattern.search(line) and not (allowed and allowed.search(line)):
                yield number, line.strip()


def main(root):
    found = 0
    for path in sorted(pathlib.Path(root).rglob("*")):
        if "corpus" in path.parts or path.suffix not in (".cpp", ".h", ".py", ".sh", "") or not path.is_file():
            continue
        if path.name == pathlib.Path(__file__).name:
            continue
        for number, line in offences(path):
            print("%s:%d: fixed temporary path: %s" % (path.relative_to(root), number, line))
            found += 1
    print("%d fixed temporary paths" % found)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
