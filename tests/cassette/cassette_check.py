#!/usr/bin/env python3
"""volpex -cTAPE against readers of its own and MAME's castool.

cassette_check.py VOLPEX SOURCE_DIR

For programs whose tape data is empty, short, exactly 255 and 256 bytes, and
several blocks long, tokenized (the default) and as ASCII text (-a):
  - the .cas is read block by block: the leaders of 128 bytes 0x55, the sync
    bytes, the block types in order (filename, data..., end of file), the
    lengths (255 but the last), the checksums, the filename block's fields
    (file type 0, the ASCII and gap flags 0 for a tokenized program, 0xFF
    for text); a tokenized program's blocks follow its filename block's
    leader and one gap back to back, an ASCII one's each after a leader;
  - the data joined is the output with CR line ends (-a), or a tokenized
    program that the tests' own reader (tests/basic/coco_basic.py) finds
    whole, linked from $2601, and listing as the output;
  - the line "NAME put on TAPE - B bytes, N blocks, S seconds" says the
    tokenized program's size, counts those blocks, and S is the length of
    the .wav of the same program;
  - the .wav (mono, 8 bits, 44,100 Hz) decoded by a zero-crossing reader is
    the .cas's stream, with half a second of silence at the start, at each
    gap (after the filename block; with -a before every block but the
    first) and at the end;
  - castool (MAME, package mame-tools) converts every .cas to sound, and
    the same reader finds the .cas's blocks in castool's sound (skipped with
    the reason when castool is missing).
Then: a program too long for a tape is refused after the run and leaves the
tape as it was; a run killed at any write, sync, link or rename leaves the
old tape or the whole new one (with strace, not under an emulator); and the
README's commands of "Onto a cassette" run as they stand, each in a folder
with src/guess.bas, and leave the tapes they name readable.

VOLPEX_EMULATOR (wine): the program is another system's, run by it.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "basic"))
import coco_basic  # noqa: E402

failures = []


def fail(what):
    print("FAIL", what)
    failures.append(what)


def ok(what):
    print("ok  ", what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


# --- the .cas reader -----------------------------------------------------------

class TapeFault(Exception):
    pass


def read_blocks(stream, leaders=True):
    """The blocks of a stream as (type, data, checksum); with `leaders`, every
    block must follow a leader of exactly 128 bytes 0x55 (its own 0x55 then
    starts it), and nothing may follow the end-of-file block."""
    blocks, at = [], 0
    while at < len(stream):
        if leaders:
            if stream[at:at + 128] != b"\x55" * 128:
                raise TapeFault(f"no leader of 128 bytes 0x55 at byte {at}")
            at += 128
        else:
            while at < len(stream) and stream[at] == 0x55 and stream[at + 1:at + 2] == b"\x55":
                at += 1
        if stream[at:at + 2] != b"\x55\x3c":
            raise TapeFault(f"no 0x55 0x3C at byte {at}: {stream[at:at + 2].hex()}")
        if at + 4 > len(stream):
            raise TapeFault(f"a block cut short at byte {at}")
        kind, length = stream[at + 2], stream[at + 3]
        data = stream[at + 4:at + 4 + length]
        if at + 6 + length > len(stream):
            raise TapeFault(f"a block cut short at byte {at}")
        checksum = stream[at + 4 + length]
        if checksum != (kind + length + sum(data)) % 256:
            raise TapeFault(f"block {len(blocks)}: checksum {checksum:#04x}, not {(kind + length + sum(data)) % 256:#04x}")
        if stream[at + 5 + length] != 0x55:
            raise TapeFault(f"block {len(blocks)}: no trailing 0x55")
        blocks.append((kind, bytes(data), checksum))
        at += 6 + length
        if kind == 0xFF:
            break
    if leaders and at != len(stream):
        raise TapeFault(f"{len(stream) - at} bytes after the end-of-file block")
    return blocks


def read_tokenized_blocks(stream):
    """The blocks of a tokenized program's stream: the filename block after a
    leader, then a leader and every other block back to back."""
    first = read_blocks(stream[:128 + 6 + 15])
    rest = stream[128 + 6 + 15:]
    if rest[:128] != b"\x55" * 128:
        raise TapeFault("no leader after the filename block")
    return first + read_blocks(rest[128:], leaders=False)


def check_cas(stream, name, text, tokenized=False, output=None):
    """The faults of a .cas for the program `name` whose tape data is `text`:
    as ASCII, the output with CR line ends; tokenized, the program made from
    the ASCII `output` (its joined data is read by the tests' own reader)."""
    try:
        blocks = read_tokenized_blocks(stream) if tokenized else read_blocks(stream)
    except TapeFault as e:
        return [str(e)]
    faults = []
    if text is None:
        text = b"".join(d for k, d, _ in blocks if k == 0x01)
    kinds = [b[0] for b in blocks]
    want = [0x00] + [0x01] * ((len(text) + 254) // 255) + [0xFF]
    if kinds != want:
        faults.append(f"block types {kinds}, not {want}")
        return faults
    fn = blocks[0][1]
    flags = 0x00 if tokenized else 0xFF
    if len(fn) != 15:
        faults.append(f"filename block of {len(fn)} bytes")
    elif fn[:8] != name.encode().ljust(8):
        faults.append(f"name {fn[:8]!r}")
    elif fn[8:] != bytes([0x00, flags, flags, 0, 0, 0, 0]):
        faults.append(f"file type, ASCII and gap flags, addresses {fn[8:].hex()}")
    data = blocks[1:-1]
    for i, (_, d, _) in enumerate(data):
        if len(d) != 255 and i != len(data) - 1 or not d:
            faults.append(f"data block {i + 1} of {len(d)} bytes")
    if blocks[-1][1]:
        faults.append("an end-of-file block with data")
    joined = b"".join(d for _, d, _ in data)
    if joined != text:
        faults.append("the data joined is not the " + ("tokenized program" if tokenized else "output with CR line ends"))
    if tokenized and output is not None:
        faults += coco_basic.check(joined, output, disk_form=False)
    return faults


# --- the zero-crossing reader --------------------------------------------------

def wav_samples(path):
    with wave.open(path, "rb") as w:
        channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(frames)
    if width == 1:
        values = [b - 128 for b in raw]
        peak = 127
    elif width == 2:
        values = list(struct.unpack(f"<{len(raw) // 2}h", raw))
        peak = 32767
    else:
        raise TapeFault(f"{width * 8}-bit samples")
    if channels > 1:
        values = values[::channels]
    return values, rate, peak, (channels, width)


def decode(path):
    """The sound of a tape as stretches of silence and of bits: a list of
    ("silence", seconds) and ("bits", [0/1...]) in order. A bit is one cycle:
    two half cycles between the places where the signal passes to the other
    side of the middle (by more than a tenth of the peak, so that noise and
    the polarity do not matter), a short cycle (above 1,600 Hz) a 1, a long
    one a 0. 2 ms near the middle are silence."""
    values, rate, peak, _ = wav_samples(path)
    level, quiet, n = peak // 10, int(rate * 0.002), len(values)
    parts, i = [], 0
    while i < n:
        j = i
        while j < n and abs(values[j]) <= level:
            j += 1
        parts.append(("silence", (j - i) / rate))
        if j == n:
            break
        flips, side, last, k = [j], values[j] > 0, j, j
        while k < n and k - last <= quiet:
            if abs(values[k]) > level:
                last = k
                if (values[k] > 0) != side:
                    side = not side
                    flips.append(k)
            k += 1
        flips.append(last + 1)
        halves = len(flips) - 1
        bits = []
        for h in range(0, halves, 2):
            cycle = flips[h + 2] - flips[h] if h + 2 <= halves else 2 * (flips[h + 1] - flips[h])
            bits.append(1 if cycle < rate / 1600.0 else 0)
        parts.append(("bits", bits))
        i = last + 1
    return parts


def bytes_of(bits):
    """Bits, least significant first, as bytes; None when they are no whole bytes."""
    if len(bits) % 8:
        return None
    return bytes(sum(bits[b + i] << i for i in range(8)) for b in range(0, len(bits), 8))


def blocks_in_bits(bits):
    """The blocks found in a bit stream by their sync byte 0x3C after a 0x55,
    at whatever bit they start (castool's sound is searched this way)."""
    found, at = [], 0
    while at + 16 <= len(bits):
        window = sum(bits[at + i] << i for i in range(16))
        if window != 0x3C55:
            at += 1
            continue
        at += 16
        rest = bytes_of(bits[at:at + 8 * ((len(bits) - at) // 8)])
        kind, length = rest[0], rest[1]
        data, checksum = rest[2:2 + length], rest[2 + length]
        found.append((kind, bytes(data), checksum))
        at += 8 * (length + 4)
    return found


# --- running volpex ---------------------------------------------------------

emulator = os.environ.get("VOLPEX_EMULATOR", "")


def vx(volpex, args, cwd):
    cmd = ([emulator] if emulator else []) + [volpex] + args
    r = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=120)
    return r.returncode, r.stdout.decode("latin-1")


def program_of(size):
    """A source whose tape text is `size` bytes: lines N PRINT "XX...", CR ended."""
    lines, total, number = [], 0, 1
    while total < size:
        head = len(f'{number} PRINT ""') + 1
        room = size - total - head
        if room < 0: # too little for another line: lengthen the last one
            lines[-1] = lines[-1][:-1] + "Y" * (size - total) + '"'
            break
        width = min(room, 60 + number % 17)
        lines.append(' PRINT "' + "X" * width + '"')
        total += head + width
        number += 1
    return "".join(line + "\n" for line in lines)


def tokenized_program_of(size):
    """A source whose tokenized program is `size` bytes: lines N PRINT "XX...",
    9 bytes and one for each X (link, number, the PRINT token, a blank, the
    quotes, $00), and the end link's 2."""
    lines, room = [], size - 2
    while room > 0:
        if room < 9: # too little for another line: lengthen the last one
            lines[-1] = lines[-1][:-1] + "Y" * room + '"'
            break
        width = min(room - 9, 60 + len(lines) % 17)
        if room - 9 - width in range(1, 9):
            width = room - 9
        lines.append(' PRINT "' + "X" * width + '"')
        room -= 9 + width
    return "".join(line + "\n" for line in lines)


def main():
    volpex = os.path.abspath(sys.argv[1])
    root = os.path.abspath(sys.argv[2])
    castool = shutil.which("castool")
    if not castool:
        print("skip castool: not found (apt-get install mame-tools)")
    work = tempfile.mkdtemp(prefix="volpex-cassette-")
    try:
        demo = read(os.path.join(root, "examples/demo.bas")).decode()
        # Tokenized: the empty program is its end link alone, 2 bytes.
        for name, source, size in [("EMPTY", "", 2), ("SHORT", " PRINT \"HI\"\n", None),
                                   ("EXACT", tokenized_program_of(255), 255),
                                   ("ONEMORE", tokenized_program_of(256), 256), ("DEMO", demo, None),
                                   ("LONG", tokenized_program_of(2000), 2000)]:
            run_program(volpex, work, castool, name, source, size)
        for name, source, size in [("EMPTY", "", 0), ("SHORT", " PRINT \"HI\"\n", None),
                                   ("EXACT", program_of(255), 255), ("ONEMORE", program_of(256), 256),
                                   ("DEMO", demo, None), ("LONG", program_of(2000), 2000)]:
            run_program(volpex, work, castool, name, source, size, ascii=True)
        too_long(volpex, work)
        killed(volpex, work)
        readme_blocks(volpex, root, work, castool)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(failures)} failure(s)" if failures else "all cassette checks passed")
    return 1 if failures else 0


def tape_data_of(here, name, tokenized):
    """What a program's tape holds as data: the output with CR line ends, or
    the tokenized program its .cas holds (checked by check_cas)."""
    text = read(os.path.join(here, f"{name}.BAS")).replace(b"\r\n", b"\r")
    if not tokenized:
        return text
    cas = read(os.path.join(here, f"{name}.CAS"))
    return b"".join(d for k, d, _ in read_tokenized_blocks(cas) if k == 0x01)


def run_program(volpex, work, castool, name, source, size=None, ascii=False):
    """A program on a tape, tokenized or with -a as ASCII text; `size`: the
    bytes its tape data must have."""
    form = "ASCII" if ascii else "tokenized"
    what = f"{name} ({form})"
    here = os.path.join(work, name.lower() + ("_a" if ascii else ""))
    os.mkdir(here)
    with open(os.path.join(here, "src.bas"), "w", newline="\n") as f:
        f.write(source)
    switches = ["-a"] if ascii else []
    status, said = vx(volpex, ["src.bas", f"-o{name}.BAS", f"-c{name}.CAS"] + switches, here)
    if status != 0:
        return fail(f"{what}: status {status}: {said}")
    output = read(os.path.join(here, f"{name}.BAS")).decode("latin-1")
    cas = read(os.path.join(here, f"{name}.CAS"))
    faults = check_cas(cas, name, None if not ascii else tape_data_of(here, name, False), not ascii, output)
    if faults:
        return fail(f"{what} {name}.CAS: " + "; ".join(faults))
    text = tape_data_of(here, name, not ascii)
    if size is not None and len(text) != size:
        return fail(f"{what}: the tape data has {len(text)} bytes, not {size}")
    blocks = read_blocks(cas) if ascii else read_tokenized_blocks(cas)
    ok(f"{what} {name}.CAS ({len(text)} bytes, {len(blocks)} blocks) read back block by block")

    status, said_wav = vx(volpex, ["src.bas", f"-o{name}.BAS", f"-c{name}.wav", "-q"] + switches, here)
    wav_path = os.path.join(here, f"{name}.wav")
    if status != 0 or said_wav:
        return fail(f"{what} {name}.wav: status {status}, printed {said_wav!r}")
    values, rate, _, wav_form = wav_samples(wav_path)
    if (rate, wav_form) != (44100, (1, 1)):
        return fail(f"{what} {name}.wav: {rate} Hz, {wav_form[0]} channel(s) of {wav_form[1] * 8} bits")
    in_memory = len(tape_data_of(here, name, True)) if not ascii else None
    line = said.splitlines()[-1]
    tenths = (len(values) * 10 + rate // 2) // rate # the sound's length, rounded to a tenth of a second
    if ascii:
        # The size in the CoCo's memory: the tokenized program of the same output.
        status, said_tok = vx(volpex, ["src.bas", f"-o{name}.BAS", f"-c{name}_T.CAS"], here)
        cas_t = read(os.path.join(here, f"{name}_T.CAS"))
        in_memory = len(b"".join(d for k, d, _ in read_tokenized_blocks(cas_t) if k == 0x01))
    want = (f"{name} put on {name}.CAS - {in_memory:,} bytes, {len(blocks)} blocks, "
            f"{tenths // 10}.{tenths % 10} seconds")
    if line != want:
        fail(f"{what}: said {line!r}, not {want!r}")
    else:
        ok(f"{what}: {line}")

    parts = decode(wav_path)
    kinds = [p[0] for p in parts]
    stretches_wanted = len(blocks) if ascii else 2
    want_kinds = ["silence"] + ["bits", "silence"] * stretches_wanted
    if kinds != want_kinds:
        return fail(f"{what} {name}.wav: {len(parts)} stretches of sound and silence, not {len(want_kinds)}")
    silences = [p[1] for p in parts if p[0] == "silence"]
    if any(abs(s - 0.5) > 0.002 for s in silences):
        fail(f"{what} {name}.wav: silences of {sorted(set(round(s, 3) for s in silences))} seconds, not 0.5")
    stretches = [bytes_of(p[1]) for p in parts if p[0] == "bits"]
    if any(s is None for s in stretches):
        return fail(f"{what} {name}.wav: a stretch of sound that is no whole bytes")
    if b"".join(stretches) != cas:
        return fail(f"{what} {name}.wav: the bytes of its sound are not the stream of {name}.CAS")
    if ascii and any(s[:128] != b"\x55" * 128 or len(read_blocks(s)) != 1 for s in stretches):
        return fail(f"{what} {name}.wav: a stretch of sound is not one leader and one block")
    if not ascii and (len(read_blocks(stretches[0])) != 1 or stretches[1][:128] != b"\x55" * 128 or
                      len(read_blocks(stretches[1][128:], leaders=False)) != len(blocks) - 1):
        return fail(f"{what} {name}.wav: not the filename block, a gap, and the other blocks back to back")
    ok(f"{what} {name}.wav decoded is the stream of {name}.CAS" +
       (", each block after a half-second gap" if ascii else ", one half-second gap after the filename block"))

    if not castool:
        return
    theirs = os.path.join(here, f"{name}.castool.wav")
    r = subprocess.run([castool, "convert", "coco", os.path.join(here, f"{name}.CAS"), theirs],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0 or not os.path.exists(theirs):
        return fail(f"castool convert coco {name}.CAS: status {r.returncode}: {r.stdout.decode(errors='replace')}")
    found = []
    for part in decode(theirs):
        if part[0] == "bits":
            found += blocks_in_bits(part[1])
    if found != blocks:
        return fail(f"{what} castool's sound of {name}.CAS: {len(found)} blocks decoded, not its {len(blocks)}")
    ok(f"{what} castool converts {name}.CAS, and its sound holds the same {len(blocks)} blocks")


def too_long(volpex, work):
    """The most a tape takes, tokenized and as ASCII text: one byte more is
    refused after the run and leaves the old tape."""
    for ascii, program in ((False, tokenized_program_of), (True, program_of)):
        form, switches = ("ASCII", ["-a"]) if ascii else ("tokenized", [])
        here = os.path.join(work, "too_long" + ("_a" if ascii else ""))
        os.mkdir(here)
        with open(os.path.join(here, "src.bas"), "w") as f:
            f.write(program(261121))
        with open(os.path.join(here, "BIG.CAS"), "wb") as f:
            f.write(b"OLD TAPE")
        status, said = vx(volpex, ["src.bas", "-oBIG.BAS", "-cBIG.CAS"] + switches, here)
        want = "volpex: cassette file BIG.CAS has no room for BIG: it has 261121 bytes, at most 261120 go on a tape"
        if status != 2 or said.splitlines()[-1] != want:
            fail(f"too long ({form}): status {status}, said {said.splitlines()[-1]!r}")
        elif read(os.path.join(here, "BIG.CAS")) != b"OLD TAPE":
            fail(f"too long ({form}): the old tape changed")
        else:
            ok(f"{'an' if ascii else 'a'} {form} program of 261121 bytes is too long for a tape, which stays as it was")
        with open(os.path.join(here, "src.bas"), "w") as f:
            f.write(program(261120))
        status, said = vx(volpex, ["src.bas", "-oBIG.BAS", "-cBIG.CAS", "-q"] + switches, here)
        output = read(os.path.join(here, "BIG.BAS"))
        text = output.replace(b"\r\n", b"\r") if ascii else None
        faults = check_cas(read(os.path.join(here, "BIG.CAS")), "BIG", text, not ascii,
                           output.decode("latin-1")) if status == 0 else [said]
        if not faults and len(tape_data_of(here, "BIG", not ascii)) != 261120:
            faults = ["not 261120 bytes of data"]
        if faults:
            fail(f"261120 bytes ({form}): " + "; ".join(faults))
        else:
            ok(f"{'an' if ascii else 'a'} {form} program of 261120 bytes goes on a tape of 1024 data blocks")


def killed(volpex, work):
    if emulator:
        return print("skip killed runs: strace does not follow the emulator's processes the same way")
    if not shutil.which("strace"):
        return print("skip killed runs: strace not found")
    here = os.path.join(work, "killed")
    os.mkdir(here)
    with open(os.path.join(here, "k_src.bas"), "w") as f:
        f.write(" PRINT \"KILLED\"\n")
    old = b"OLD TAPE THAT MUST SURVIVE"
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")

    def fresh():
        for entry in os.listdir(here):
            if entry != "k_src.bas":
                os.remove(os.path.join(here, entry))
        with open(os.path.join(here, "k.cas"), "wb") as f:
            f.write(old)

    fresh()
    subprocess.run([volpex, "k_src.bas", "-oK.BAS", "-ck.cas"], cwd=here, stdout=subprocess.DEVNULL, env=env)
    new = read(os.path.join(here, "k.cas"))
    olds = news = bad = 0
    faults = [("write", n) for n in range(1, 13)] + [("fsync", 1)] + \
             [("linkat,renameat,renameat2", n) for n in range(1, 5)]
    for calls, n in faults:
        fresh()
        subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"inject={calls}:signal=KILL:when={n}",
                        volpex, "k_src.bas", "-oK.BAS", "-ck.cas"], cwd=here, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env)
        got = read(os.path.join(here, "k.cas"))
        if got == old:
            olds += 1
        elif got == new:
            news += 1
        else:
            fail(f"killed at {calls} #{n}: the tape is neither the old one nor the whole new one")
            bad += 1
        for left in os.listdir(here):
            if left.startswith(".k.cas.volpex-") and (calls in ("write", "fsync") or read(os.path.join(here, left)) != new):
                fail(f"killed at {calls} #{n}: left {left}")
                bad += 1
    if olds == 0 or news == 0:
        fail(f"killed runs: {olds} left the old tape, {news} the new one")
    elif not bad:
        ok(f"killed runs ({olds} old, {news} new)")


def readme_blocks(volpex, root, work, castool):
    blocks, inside, block = [], False, None
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                inside = line.strip() == "## Onto a cassette"
            elif inside and block is None and line.startswith("```sh"):
                block = []
            elif block is not None and line.startswith("```"):
                blocks.append(block)
                block = None
            elif block is not None:
                block.append(line.split("   #")[0].rstrip())
    if len(blocks) < 2:
        fail(f"README: {len(blocks)} sh blocks in Onto a cassette, not 2")
    bin_dir = os.path.join(work, "bin")
    os.mkdir(bin_dir)
    with open(os.path.join(bin_dir, "volpex"), "w") as f:
        f.write("#!/bin/sh\nexec " + (f"'{emulator}' " if emulator else "") + f"'{volpex}' \"$@\"\n")
    os.chmod(os.path.join(bin_dir, "volpex"), 0o755)
    for number, block in enumerate(blocks, 1):
        script = "\n".join(block)
        if "castool" in script and not castool:
            print(f"skip README block {number}: castool not found")
            continue
        here = os.path.join(work, f"readme{number}")
        os.makedirs(os.path.join(here, "src"))
        shutil.copy(os.path.join(root, "examples/demo.bas"), os.path.join(here, "src/guess.bas"))
        r = subprocess.run(["bash", "-e", "-c", script], cwd=here, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           env=dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"]))
        if r.returncode != 0:
            fail(f"README block {number}: {script!r}: {r.stdout.decode(errors='replace')}")
            continue
        outputs = [w[2:] for line in block for w in line.split() if w.startswith("-o")]
        output = read(os.path.join(here, outputs[-1] if outputs else "GUESS.BAS"))
        ascii = any(w == "-a" for line in block for w in line.split())
        text = output.replace(b"\r\n", b"\r") if ascii else None
        tapes = [w[2:].split(",")[0] for line in block for w in line.split() if w.startswith("-c")]
        faults = []
        for tape in tapes:
            if tape.lower().endswith(".cas"):
                stream = read(os.path.join(here, tape))
            else:
                parts = [p for p in decode(os.path.join(here, tape)) if p[0] == "bits"]
                stream = b"".join(bytes_of(p[1]) or b"" for p in parts)
            faults += check_cas(stream, "GUESS", text, not ascii, output.decode("latin-1"))
        if faults or not tapes:
            fail(f"README block {number}: {'; '.join(faults) or 'no -c'}")
        else:
            ok(f"README block {number}: {' '.join(tapes)}")


if __name__ == "__main__":
    sys.exit(main())
