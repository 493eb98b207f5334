#!/usr/bin/env python3
"""concurrency.py VOLPEX [--lock-timeout]

Runs of volpex on one disk image at once, files changed under a running volpex,
and the syncs that make a replacement survive a power cut:

  - 100 pairs of runs started together on one image that holds KEEP.BAS: after
    each pair both programs are on the image (or a run said why it did not put
    its program, with status 2), and KEEP.BAS reads back byte-identical;
  - one run held by strace just before it links its new image, a second run
    started 0.3 s later: the second waits, and both programs end on the image;
  - the image edited in place by imgtool while a run is held just before its
    rename: "changed during the run", status 2, imgtool's file kept;
  - the same, and a source rewritten in place with the same size between the
    passes, on a file system with 1-second timestamps (an ext4 with 128-byte
    inodes, loop-mounted; skipped with the reason when this machine cannot);
  - strace shows each new file synced before its rename and its folder synced
    after it;
  - an output written in place (its folder refuses new files): a run that
    fails, and one killed, leave the old output byte-identical;
  - with --lock-timeout: a run on an image another program holds locked waits
    10 s, then says so, status 2, the image byte-identical; and the same, at
    the same time, for a cassette file.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

VOLPEX = os.path.abspath(sys.argv[1])
# LeakSanitizer (in an ASan build) does not run under a tracer.
os.environ["ASAN_OPTIONS"] = "detect_leaks=0"
failures = 0


def fail(what):
    global failures
    failures += 1
    print("FAIL", what)


def ok(what):
    print("ok  ", what)


# --- the RS-DOS directory, read as Disk BASIC reads it --------------------------
def disk_files(image):
    """{name: bytes} of the files on an image, up to the first never-used entry."""
    fat = image[(17 * 18 + 1) * 256:(17 * 18 + 2) * 256]
    files = {}
    for e in range(72):
        d = image[(17 * 18 + 2) * 256 + 32 * e:][:32]
        if d[0] == 0xFF:
            break
        if d[0] == 0:
            continue
        name = d[:8].decode("latin-1").rstrip() + "." + d[8:11].decode("latin-1").rstrip()
        data, g, last = b"", d[13], d[14] * 256 + d[15]
        for _ in range(68):
            track = g // 2 + (1 if g >= 34 else 0)
            at = (track * 18 + (g % 2) * 9) * 256
            nxt = fat[g]
            if nxt >= 0xC0:
                sectors = nxt - 0xC0
                data += image[at:at + max(sectors - 1, 0) * 256] + (image[at + (sectors - 1) * 256:][:last] if sectors else b"")
                break
            data += image[at:at + 9 * 256]
            g = nxt
        files[name] = data
    return files


def run(args, cwd, **kw):
    return subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60, **kw)


def source(path, word):
    with open(path, "w") as f:
        f.write(f' PRINT "{word}"\n GOSUB SHOW\n END\nSHOW PRINT "{word} AGAIN"\n RETURN\n')


work = tempfile.mkdtemp(prefix="volpex-concurrency-")


def fresh(name):
    d = os.path.join(work, name)
    os.makedirs(d)
    return d


base = fresh("base")
source(os.path.join(base, "keep.bas"), "KEEP")
source(os.path.join(base, "a.bas"), "A")
source(os.path.join(base, "b.bas"), "B")
if run([VOLPEX, "keep.bas", "-oKEEP.BAS", "-dimg.dsk", "-q"], base).returncode != 0:
    fail("the image with KEEP.BAS could not be made")
    sys.exit(1)
with open(os.path.join(base, "img.dsk"), "rb") as f:
    BASE_IMAGE = f.read()
KEEP = disk_files(BASE_IMAGE)["KEEP.BAS"]


def pair_dir(name):
    d = fresh(name)
    for f in ("a.bas", "b.bas"):
        shutil.copy(os.path.join(base, f), d)
    with open(os.path.join(d, "img.dsk"), "wb") as f:
        f.write(BASE_IMAGE)
    return d


def image_of(d):
    with open(os.path.join(d, "img.dsk"), "rb") as f:
        return f.read()


def lock_timeout():
    d = pair_dir("timeout")
    tape = b"A TAPE ANOTHER RUN HOLDS\n"
    with open(os.path.join(d, "tape.cas"), "wb") as f:
        f.write(tape)
    holders = [subprocess.Popen(["flock", name, "sleep", "12"], cwd=d) for name in ("img.dsk", "tape.cas")]
    time.sleep(0.3)
    start = time.monotonic()
    runs = [subprocess.Popen([VOLPEX, "a.bas", "-oA.BAS", "-dimg.dsk", "-q"], cwd=d, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT),
            subprocess.Popen([VOLPEX, "b.bas", "-oB.BAS", "-ctape.cas", "-q"], cwd=d, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)]
    done = []
    for p in runs:
        out = p.communicate(timeout=60)[0].decode()
        done.append((p.returncode, out, time.monotonic() - start))
    for h in holders:
        h.kill()
        h.wait()
    with open(os.path.join(d, "tape.cas"), "rb") as f:
        tape_now = f.read()
    for what, (status, out, took), said, kept in (
            ("image", done[0], "volpex: disk image img.dsk is in use by another program\n", image_of(d) == BASE_IMAGE),
            ("cassette file", done[1], "volpex: cassette file tape.cas is in use by another program\n",
             tape_now == tape)):
        if status != 2 or out != said:
            fail(f"lock timeout, {what}: status {status}: {out!r}")
        elif not 9.5 <= took <= 11.5:
            fail(f"lock timeout, {what}: gave up after {took:.1f} s")
        elif not kept:
            fail(f"lock timeout: the {what} changed")
        else:
            ok(f"a locked {what}: waited {took:.1f} s, then said so, status 2, nothing changed")


if len(sys.argv) > 2 and sys.argv[2] == "--lock-timeout":
    if shutil.which("flock") is None:
        print("SKIP the lock timeout: flock(1) is not installed")
        sys.exit(0)
    lock_timeout()
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failures else 0)


# --- 100 pairs ---------------------------------------------------------------------
def check_pair(d, ra, rb, what):
    files = disk_files(image_of(d))
    problems = []
    if files.get("KEEP.BAS") != KEEP:
        problems.append("KEEP.BAS is not byte-identical")
    for name, r in (("A.BAS", ra), ("B.BAS", rb)):
        if name in files:
            if r.returncode != 0:
                problems.append(f"{name} is on the image but its run said {r.stdout!r}")
        elif r.returncode != 2 or b"disk image" not in r.stdout:
            problems.append(f"{name} is missing, its run: status {r.returncode} {r.stdout!r}")
    if problems:
        fail(what + ": " + "; ".join(problems))
    return not problems


PAIRS, AT_ONCE = 100, 10
both = good = 0
for start in range(0, PAIRS, AT_ONCE):
    running = []
    for i in range(start, start + AT_ONCE):
        d = pair_dir(f"pair{i}")
        pa = subprocess.Popen([VOLPEX, "a.bas", "-oA.BAS", "-dimg.dsk", "-q"], cwd=d, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        pb = subprocess.Popen([VOLPEX, "b.bas", "-oB.BAS", "-dimg.dsk", "-q"], cwd=d, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        running.append((d, pa, pb))
    for d, pa, pb in running:
        ra = subprocess.CompletedProcess(pa.args, pa.wait(60), pa.stdout.read())
        rb = subprocess.CompletedProcess(pb.args, pb.wait(60), pb.stdout.read())
        pa.stdout.close()
        pb.stdout.close()
        if check_pair(d, ra, rb, os.path.basename(d)):
            good += 1
            both += ra.returncode == 0 and rb.returncode == 0
        shutil.rmtree(d, ignore_errors=True)
if good == PAIRS:
    ok(f"{PAIRS} pairs of runs on one image: every program kept ({both} pairs both put theirs)")

have_strace = shutil.which("strace") is not None
have_imgtool = shutil.which("imgtool") is not None


def held(args, cwd, inject, path=None):
    """volpex under strace, held by a delay that `inject` names."""
    s = ["strace", "-f", "-qq", "-o", "/dev/null"] + (["-P", path] if path else []) + ["-e", "inject=" + inject]
    return subprocess.Popen(s + [VOLPEX] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def finish(p):
    out = p.communicate(timeout=60)[0]
    return subprocess.CompletedProcess(p.args, p.returncode, out)


# --- the deterministic pair ---------------------------------------------------------
if have_strace:
    d = pair_dir("held_pair")
    pa = held(["a.bas", "-oA.BAS", "-dimg.dsk", "-q"], d, "linkat:delay_enter=700000:when=2")
    time.sleep(0.3)
    t = time.monotonic()
    rb = run([VOLPEX, "b.bas", "-oB.BAS", "-dimg.dsk", "-q"], d)
    waited = time.monotonic() - t
    ra = finish(pa)
    if check_pair(d, ra, rb, "a run held before its link, another started 0.3 s later"):
        if ra.returncode != 0 or rb.returncode != 0:
            fail(f"the held pair: status {ra.returncode} and {rb.returncode}")
        else:
            ok(f"a run held before its link: the second waited ({waited:.2f} s), both programs on the image")
else:
    print("SKIP the held pair: strace is not installed")


# --- changed in place during the run -------------------------------------------------
def image_edited_in_place(d, what):
    """A run held just before its rename (its second look at the image) while imgtool puts a file."""
    with open(os.path.join(d, "other.bas"), "w") as f:
        f.write('10 PRINT "OTHER"\n')
    img = os.path.join(d, "img.dsk")
    p = held(["a.bas", "-oA.BAS", "-dimg.dsk", "-q"], d, "lseek:delay_enter=700000", img)
    time.sleep(0.25)
    put = run(["imgtool", "put", "coco_jvc_rsdos", "img.dsk", "other.bas", "OTHER.BAS", "--filter=ascii",
               "--ftype=basic", "--ascii=ascii"], d)
    r = finish(p)
    files = disk_files(image_of(d))
    if put.returncode != 0:
        fail(f"{what}: imgtool put failed: {put.stdout!r}")
    elif r.returncode != 2 or r.stdout != b"volpex: disk image img.dsk changed during the run\n":
        fail(f"{what}: status {r.returncode}: {r.stdout!r}")
    elif "OTHER.BAS" not in files or "A.BAS" in files or files.get("KEEP.BAS") != KEEP:
        fail(f"{what}: the image holds {sorted(files)}")
    else:
        ok(f"{what}: changed during the run, status 2, imgtool's file kept")


def source_rewritten_same_size(d, what):
    """The source rewritten in place, with the same size, while the check between the passes is held."""
    src = os.path.join(d, "s.bas")
    old = ' GOSUB ONE\n END\nONE PRINT "1"\n RETURN\nTWO PRINT "2"\n RETURN\n'
    new = ' GOSUB TWO\n END\nTWO PRINT "2"\n RETURN\nONE PRINT "1"\n RETURN\n'
    assert len(old) == len(new)
    with open(src, "w") as f:
        f.write(old)
    with open(os.path.join(d, "ref.bas"), "w") as f:
        f.write(old)
    ref = run([VOLPEX, "ref.bas", "-oREF.BAS", "-q"], d)
    p = held([src, "-oS.BAS", "-q"], d, "newfstatat:delay_enter=500000:when=3", src)
    time.sleep(0.2)
    with open(src, "r+") as f:  # in place: same file, same size
        f.write(new)
    r = finish(p)
    with open(os.path.join(d, "REF.BAS"), "rb") as f:
        want = f.read()
    got = open(os.path.join(d, "S.BAS"), "rb").read() if os.path.exists(os.path.join(d, "S.BAS")) else b""
    if ref.returncode != 0:
        fail(f"{what}: the reference run failed")
    elif r.returncode == 0 and got != want:
        fail(f"{what}: status 0 and an output that is not the translation of the source as it was read")
    elif r.returncode not in (0, 2):
        fail(f"{what}: status {r.returncode}: {r.stdout!r}")
    else:
        said = "status 0, the translation of the source as read" if r.returncode == 0 else "changed during the run"
        ok(f"{what}: {said}")


if have_strace and have_imgtool:
    image_edited_in_place(pair_dir("edited"), "an image edited in place by imgtool")
    source_rewritten_same_size(fresh("rewritten"), "a source rewritten with the same size")
else:
    print("SKIP the in-place edits: strace or imgtool is not installed")

# --- a file system with 1-second timestamps ------------------------------------------
coarse = os.path.join(work, "coarse")
mounted = False
why = None
if os.geteuid() != 0:
    why = "not root: no file system can be made and mounted for the test"
elif not (shutil.which("mkfs.ext4") and have_strace and have_imgtool):
    why = "mkfs.ext4, strace or imgtool is not installed"
else:
    os.makedirs(coarse)
    fs = os.path.join(work, "coarse.img")
    with open(fs, "wb") as f:
        f.truncate(32 << 20)
    made = run(["mkfs.ext4", "-q", "-F", "-I", "128", fs], work)
    m = run(["mount", "-o", "loop", fs, coarse], work) if made.returncode == 0 else made
    if m.returncode != 0:
        why = "this machine does not loop-mount a file system: " + m.stdout.decode(errors="replace").strip()
    else:
        mounted = True
if why:
    print("SKIP the 1-second timestamps:", why)
else:
    try:
        d = os.path.join(coarse, "edited")
        os.makedirs(d)
        for f in ("a.bas",):
            shutil.copy(os.path.join(base, f), d)
        with open(os.path.join(d, "img.dsk"), "wb") as f:
            f.write(BASE_IMAGE)
        image_edited_in_place(d, "1-second timestamps: an image edited in place by imgtool")
        d = os.path.join(coarse, "rewritten")
        os.makedirs(d)
        source_rewritten_same_size(d, "1-second timestamps: a source rewritten with the same size")
    finally:
        run(["umount", coarse], work)

# --- the syncs --------------------------------------------------------------------------
if have_strace:
    d = pair_dir("syncs")
    with open(os.path.join(d, "A.BAS"), "w") as f:
        f.write("THE OLD OUTPUT\n")
    log = os.path.join(d, "strace.log")
    r = run(["strace", "-f", "-qq", "-y", "-o", log, "-e", "trace=fsync,linkat,renameat,renameat2", VOLPEX, "a.bas",
             "-oA.BAS", "-dimg.dsk", "-q"], d)
    calls = open(log).read().splitlines()
    folder = os.path.realpath(d)
    for name in ("A.BAS", "img.dsk"):
        renames = [i for i, c in enumerate(calls) if c.split("(")[0].endswith(("renameat", "renameat2")) and
                   f'"{name}"' in c]
        if r.returncode != 0 or len(renames) != 1:
            fail(f"syncs of {name}: status {r.returncode}, renames {len(renames)}")
            continue
        at = renames[0]
        before = [c for c in calls[:at] if "fsync(" in c]
        after = [c for c in calls[at + 1:] if "fsync(" in c]
        if not before or f"<{folder}>" in before[-1]:
            fail(f"syncs of {name}: no sync of the new file before its rename: {calls}")
        elif not after or f"<{folder}>" not in after[0]:
            fail(f"syncs of {name}: no sync of its folder after its rename: {calls}")
        else:
            ok(f"{name}: the new file synced before its rename, the folder after it")
else:
    print("SKIP the syncs: strace is not installed")

# --- an output written in place ----------------------------------------------------------
# The run is made without the capabilities that let root write any folder.
NO_OVERRIDE = ["setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"]
if shutil.which("setpriv") and have_strace:
    for how in ("fails", "is killed"):
        d = fresh("in_place_" + how.replace(" ", "_"))
        src = os.path.join(d, "a.bas")
        shutil.copy(os.path.join(base, "a.bas"), src)
        out = os.path.join(d, "A.BAS")
        with open(out, "w") as f:
            f.write("THE OLD OUTPUT\n")
        os.chmod(out, 0o666)
        os.chmod(src, 0o666)
        os.chmod(d, 0o555)
        # Held at the check between the passes, after pass 1.
        p = subprocess.Popen(NO_OVERRIDE + ["strace", "-f", "-qq", "-o", "/dev/null", "-P", src, "-e",
                                            "inject=newfstatat:delay_enter=500000:when=3", VOLPEX, src, "-oA.BAS"],
                             cwd=d, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        time.sleep(0.2)
        if how == "fails":
            with open(src, "a") as f:
                f.write(" END\n")
            r = finish(p)
            said = r.stdout.decode()
            if r.returncode != 2 or "changed during the run" not in said:
                fail(f"in place, a run that {how}: status {r.returncode}: {said!r}")
        else:
            os.killpg(p.pid, signal.SIGKILL)
            p.communicate()
        os.chmod(d, 0o755)
        if open(out).read() != "THE OLD OUTPUT\n":
            fail(f"in place, a run that {how}: the old output changed: {open(out).read()!r}")
        else:
            ok(f"an output written in place, a run that {how}: the old output byte-identical")
    # And a run that ends well writes it.
    d = fresh("in_place_whole")
    shutil.copy(os.path.join(base, "a.bas"), d)
    with open(os.path.join(d, "A.BAS"), "w") as f:
        f.write("THE OLD OUTPUT\n")
    os.chmod(os.path.join(d, "A.BAS"), 0o666)
    os.chmod(d, 0o555)
    r = run(NO_OVERRIDE + [VOLPEX, "a.bas", "-oA.BAS", "-q"], d)
    os.chmod(d, 0o755)
    ref = run([VOLPEX, "a.bas", "-oREF.BAS", "-q"], d)
    if r.returncode != 0 or open(os.path.join(d, "A.BAS"), "rb").read() != open(os.path.join(d, "REF.BAS"), "rb").read():
        fail(f"in place, a whole run: status {r.returncode}, {r.stdout!r}")
    else:
        ok("an output written in place, a whole run: the new output")
else:
    print("SKIP the in-place output: setpriv or strace is not installed")

shutil.rmtree(work, ignore_errors=True)
print("failures:", failures)
sys.exit(1 if failures else 0)
