#!/usr/bin/env python3
"""Races against the files of a run: a helper swaps names while volpex runs,
for a bounded number of rounds, and the source must come out of every run
whole. strace holds volpex at each file call for a moment (delay_enter), so
that the swaps land between its checks and its opens.

races.py VOLPEX

- the output name flips between absent and a link to the source;
- bug.bas flips between a regular file and a link to the source, while the
  source asks for a trace.
"""
import os
import subprocess
import sys
import tempfile
import threading

RUNS = 120
SOURCE = b" PRINT 1\r\necho\r\nAGAIN GOTO AGAIN\r\n"
CALLS = "openat,open,newfstatat,fstat,statx,readlinkat,linkat,renameat,renameat2,unlinkat,ftruncate"


def flipper(path, to_link, to_plain, stop):
    rounds = 0
    while not stop.is_set() and rounds < 2_000_000:
        to_link(path)
        to_plain(path)
        rounds += 1


def unlink_quietly(path):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass


def race(volpex, title, name, to_link, to_plain):
    failures = []
    with tempfile.TemporaryDirectory(prefix="volpex-race-") as work:
        src = os.path.join(work, "src.bas")
        with open(src, "wb") as f:
            f.write(SOURCE)
        stop = threading.Event()
        helper = threading.Thread(target=flipper, args=(os.path.join(work, name), to_link, to_plain, stop))
        helper.start()
        try:
            for i in range(RUNS):
                cmd = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"inject={CALLS}:delay_enter=300",
                       volpex, "src.bas", "-q", "-oout.bas"]
                subprocess.run(cmd, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=60,
                               env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
                try:
                    with open(src, "rb") as f:
                        now = f.read()
                except FileNotFoundError:
                    now = None
                if now != SOURCE:
                    failures.append(f"{title}: run {i + 1} {'deleted' if now is None else 'changed'} the source")
                    break
        finally:
            stop.set()
            helper.join()
    print(f"{title}: {RUNS if not failures else i + 1} runs, {'source whole' if not failures else failures[0]}")
    return failures


def main():
    volpex = sys.argv[1]

    def link_to_source(path):
        unlink_quietly(path)
        try:
            os.symlink("src.bas", path)
        except FileExistsError:
            pass

    def plain_file(path):
        tmp = path + ".plain"
        with open(tmp, "wb") as f:
            f.write(b"PLAIN\r\n")
        os.replace(tmp, path)

    failures = []
    failures += race(volpex, "output flips between absent and a link to the source", "out.bas",
                     link_to_source, unlink_quietly)
    failures += race(volpex, "bug.bas flips between a file and a link to the source", "bug.bas",
                     link_to_source, plain_file)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
