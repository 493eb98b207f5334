#!/usr/bin/env python3
"""A run killed at any write, or at the step that puts the output in place,
leaves the old output or the whole new one, never a part of either, and no
file of its own behind.

killed_runs.py VOLPEX CASES_DIR

For every golden case that translates (status 0 or 1) a regular source into
a regular output, with an old output in place: the whole new output is taken
from one plain run, then the case is run again under strace with SIGKILL
injected at its 1st, 2nd, ... write until a run is no longer killed, and
once at each call that links or renames the new file into place.
"""
import os
import shutil
import subprocess
import sys
import tempfile

OLD = b"OLD OUTPUT THAT MUST SURVIVE A KILLED RUN\r\n"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def case_args(case):
    path = os.path.join(case, "args")
    if not os.path.exists(path):
        return []
    text = read(path).decode("latin-1")
    if text.endswith("\n"):
        text = text[:-1]
    return text.split("\n") if text else []


def suitable(case):
    for item in ("wrap", "stdin", "close", "stderr", "system"):
        if os.path.exists(os.path.join(case, item)):
            return False
    setup = os.path.join(case, "setup")
    if os.path.exists(setup) and "&" in read(setup).decode("latin-1"):
        return False  # background helpers
    status = 0
    if os.path.exists(os.path.join(case, "status")):
        status = int(read(os.path.join(case, "status")).strip() or b"0")
    return status in (0, 1)


def prepare(case, work):
    if os.path.isdir(os.path.join(case, "in")):
        shutil.copytree(os.path.join(case, "in"), work, symlinks=True, dirs_exist_ok=True)
    setup = os.path.join(case, "setup")
    if os.path.exists(setup):
        subprocess.run(["sh", setup], cwd=work, check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, VOLPEX_CASE=os.path.abspath(case)), timeout=60)


def listing(work):
    found = set()
    for root, dirs, files in os.walk(work):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(root, name), work))
    return found


def main():
    volpex, cases_dir = sys.argv[1], sys.argv[2]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    failures, cases, runs = [], 0, 0
    for name in sorted(os.listdir(cases_dir)):
        case = os.path.abspath(os.path.join(cases_dir, name))
        if not os.path.isdir(case) or not suitable(case):
            continue
        args = case_args(case)
        outs = [a[2:] for a in args[1:] if a.startswith("-o")]
        if not outs or not outs[-1]:
            continue
        out = outs[-1]
        with tempfile.TemporaryDirectory(prefix="volpex-killed-") as base:
            def fresh(tag):
                work = os.path.join(base, tag)
                os.mkdir(work)
                prepare(case, work)
                target = os.path.join(work, out)
                if os.path.lexists(target) and not os.path.isfile(target):
                    return None
                src = os.path.join(work, args[0]) if args else ""
                if not os.path.isfile(src) or os.path.islink(target):
                    return None
                if os.path.exists(target) and os.stat(target).st_nlink != 1:
                    return None
                with open(target, "wb") as f:
                    f.write(OLD)
                return work

            work = fresh("plain")
            if work is None:
                continue
            before = listing(work)
            try:
                subprocess.run([volpex] + args, cwd=work, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, env=env, timeout=20)
            except subprocess.TimeoutExpired:
                failures.append(f"{name}: the plain run did not end within 20 s")
                continue
            new = read(os.path.join(work, out))
            expected_files = listing(work)
            cases += 1
            faults = [("write", n) for n in range(1, 200)] + [("linkat,renameat,renameat2,rename", 1)]
            for calls, n in faults:
                work = fresh(f"{calls.split(',')[0]}-{n}")
                cmd = ["strace", "-f", "-qq", "-o", "/dev/null",
                       "-e", f"inject={calls}:signal=KILL:when={n}", volpex] + args
                try:
                    r = subprocess.run(cmd, cwd=work, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, timeout=20)
                except subprocess.TimeoutExpired:
                    failures.append(f"{name}: killed at {calls} #{n}: the run did not end within 20 s")
                    break
                runs += 1
                killed = r.returncode in (-9, 137)
                got = read(os.path.join(work, out)) if os.path.exists(os.path.join(work, out)) else None
                left = listing(work)
                if got not in (OLD, new):
                    failures.append(f"{name}: killed at {calls} #{n}: the output is neither the old one nor the whole new one ({0 if got is None else len(got)} bytes)")
                elif not left <= expected_files | before:
                    failures.append(f"{name}: killed at {calls} #{n}: left {sorted(left - expected_files - before)}")
                if calls == "write" and not killed:
                    break
    for f in failures:
        print("FAIL:", f)
    print(f"killed runs: {cases} cases, {runs} runs, {len(failures)} failures")
    if cases == 0:
        print("FAIL: no case was run")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
