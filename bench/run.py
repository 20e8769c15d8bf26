#!/usr/bin/env python3
"""Measures quillix as users install it beside cp, dd bs=512, gencat and msgfmt.

The build in build/ is installed, stripped, under a temporary prefix, and
that installed program is what runs: the same binary a package holds.

Generates its sources in a temporary directory, runs every command several
times interleaved, and prints the median wall time, the ratios to the
references, and the peak resident memory of each run. Measures only: it
asserts nothing about speed.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
RUNS = int(os.environ.get("QUILLIX_BENCH_RUNS", "7"))
# A run on the typical source lasts about a millisecond, mostly the start of
# a process: many more runs keep its median steady.
TYPICAL_RUNS = RUNS * 15


def typical_messages():
    rnd = random.Random(1988)
    words = "the help file message key screen enter press line text table entry number file".split()
    messages = []
    for _ in range(64):
        lines = []
        for _ in range(rnd.randint(12, 22)):
            lines.append(" ".join(rnd.choice(words) for _ in range(rnd.randint(6, 12))))
        messages.append(lines)
    return messages


def write_sources(work):
    messages = typical_messages()
    with open(os.path.join(work, "typical.txt"), "wb") as f:
        f.write(b"Help source of the application\r\n")
        for lines in messages:
            f.write(b"/\r\n")
            for line in lines:
                f.write(line.encode() + b"\r\n")
    rnd = random.Random(64)
    with open(os.path.join(work, "short.txt"), "wb") as f:
        chunk, size = [], 0
        while size < 64 * 1024 * 1024:
            line = b"x" * rnd.randint(0, 78) + b"\r\n"
            chunk.append(line)
            size += len(line)
        f.write(b"".join(chunk))
    with open(os.path.join(work, "long.txt"), "wb") as f:
        for i in range(2000):
            f.write(bytes([97 + i % 26]) * 32000 + b"\r\n")
    # The same 64 messages for the catalog compilers.
    with open(os.path.join(work, "typical.msg"), "w") as f:
        f.write("$set 1\n")
        for k, lines in enumerate(messages, 1):
            f.write("%d %s\n" % (k, "\\n\\\n".join(lines)))
    with open(os.path.join(work, "typical.po"), "w") as f:
        f.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for k, lines in enumerate(messages, 1):
            f.write('msgid "m%d"\nmsgstr ""\n' % k)
            for i, line in enumerate(lines):
                f.write('"%s%s"\n' % (line, "\\n" if i + 1 < len(lines) else ""))
            f.write("\n")


def run(command, stdin_path, cwd):
    with open(stdin_path, "rb") if stdin_path else open(os.devnull, "rb") as stdin:
        status = subprocess.call(command, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 cwd=cwd, start_new_session=True)
    if status != 0:
        sys.exit("failed: %s" % " ".join(command))


def seconds(command, stdin_path, cwd):
    start = time.perf_counter()
    run(command, stdin_path, cwd)
    return time.perf_counter() - start


def peak_kib(command, stdin_path, cwd):
    """Peak resident memory of one run, through GNU time: a child of this
    script would count the script's own memory, which a child keeps as its
    high-water mark across exec."""
    report = os.path.join(cwd, "peak")
    run(["/usr/bin/time", "-f", "%M", "-o", report] + command, stdin_path, cwd)
    with open(report) as f:
        return int(f.read().split()[-1])


def install(work):
    prefix = os.path.join(work, "prefix")
    subprocess.check_call(["cmake", "--install", BUILD, "--prefix", prefix, "--strip"], stdout=subprocess.DEVNULL)
    return os.path.join(prefix, "bin", "quillix")


def quillix_case(program, work, source, count):
    answers = os.path.join(work, source + ".answers")
    with open(answers, "wb") as f:
        f.write(("%s\r\nout.hlp\r\n%d\r\n" % (source, count)).encode())
    return [program], answers


def main():
    if not os.access(os.path.join(BUILD, "quillix"), os.X_OK):
        sys.exit("build the program first: cmake --preset default && cmake --build --preset default")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("GNU time is needed for the memory figures: tools/setup installs it")
    work = tempfile.mkdtemp(prefix="qxbench")
    try:
        program = install(work)
        write_sources(work)
        cases = []
        for name, source, count in (("typical help source, 64 messages", "typical.txt", 64),
                                    ("64 MB of short lines, N = 0", "short.txt", 0),
                                    ("2,000 lines of 32,000 bytes, N = 0", "long.txt", 0)):
            command, answers = quillix_case(program, work, source, count)
            references = {
                "cp": (["cp", source, "cp.out"], None),
                "dd bs=512": (["dd", "if=" + source, "of=dd.out", "bs=512", "status=none"], None),
            }
            if source == "typical.txt":
                references["gencat"] = (["gencat", "typical.cat", "typical.msg"], None)
                references["msgfmt"] = (["msgfmt", "-o", "typical.mo", "typical.po"], None)
            cases.append((name, (command, answers), references))

        print("Quillix benchmark: median of %d runs (%d on the typical source), interleaved with the references\n"
              % (RUNS, TYPICAL_RUNS))
        figures = {}
        for name, (command, answers), references in cases:
            samples = {"quillix": []}
            samples.update({ref: [] for ref in references})
            memory = {}
            commands = {key: (command, answers) if key == "quillix" else references[key] for key in samples}
            for _ in range(TYPICAL_RUNS if name.startswith("typical") else RUNS):
                for key, (cmd, stdin) in commands.items():
                    samples[key].append(seconds(cmd, stdin, work))
            for key, (cmd, stdin) in commands.items():
                memory[key] = peak_kib(cmd, stdin, work)
            medians = {key: statistics.median(values) for key, values in samples.items()}
            figures[name] = (medians, memory)
            print(name)
            for key, value in medians.items():
                ratio = "" if key == "quillix" else "   quillix / %s = %.2f" % (key, medians["quillix"] / value)
                print("  %-10s %8.2f ms  peak %6d KiB%s" % (key, value * 1000, memory[key], ratio))
            print()

        typical, short, long_lines = (figures[name] for name, _, _ in cases)
        print("Goals")
        for label, (medians, _) in (("64 MB short lines", short), ("long lines", long_lines)):
            ratio = medians["quillix"] / medians["dd bs=512"]
            print("  %-22s at most 1.0 x dd bs=512: %.2f %s" % (label, ratio, "met" if ratio <= 1.0 else "MISSED"))
        ratio = typical[0]["quillix"] / typical[0]["gencat"]
        print("  %-22s no slower than gencat:   %.2f %s" % ("typical source", ratio, "met" if ratio <= 1.0 else "MISSED"))
        grown = short[1]["quillix"] - typical[1]["quillix"]
        print("  %-22s peak memory within 1 MiB of the typical run: +%d KiB %s"
              % ("64 MB short lines", grown, "met" if grown <= 1024 else "MISSED"))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
