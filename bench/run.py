#!/usr/bin/env python3
"""Measures quillix as users install it against a floor, cp, dd bs=512,
gencat and msgfmt, and quillix-build against its floor and dd bs=512
conv=fsync.

The build in build/ is installed, stripped, under a temporary prefix, and
that installed program is what runs: the same binary a package holds. When
the install holds quillix-build as well, it is measured too; otherwise a
line says it was skipped.

The floor (bench/floor.c, built here with cc -O2 -static) is the least a
program can do for the same job with the same system calls: it reads the
same answers from standard input, prints the same transcript and writes the
same help file in the same 512-byte blocks. Before any timing, each source
is built by quillix and by the floor and the two help files are compared;
the benchmark stops if they differ.

Every round runs each command once, in an order shuffled anew for each
round. Each ratio is taken pair by pair, quillix's time over the
reference's time in the same round, and printed as the minimum, median and
maximum over the rounds. quillix-build flushes the help file to the disk
before it renames it over the target, so its reference among the common
tools is dd bs=512 conv=fsync, which flushes what it wrote too; quillix,
which does not, is set beside dd bs=512. The goals close the output, each
with its limit, the spread of its ratio and whether this run met it (the
median at most the limit). Peak resident memory is that of one more run of
each command. QUILLIX_BENCH_RUNS sets the rounds (15 times as many on the
typical source, whose run lasts about a millisecond); QUILLIX_BENCH_HUGE=1
adds the peak memory on sources of 256 MB and 1 GB. Measures only: it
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
FLOOR_SOURCE = os.path.join(ROOT, "bench", "floor.c")
RUNS = int(os.environ.get("QUILLIX_BENCH_RUNS", "7"))
# A run on the typical source lasts about a millisecond, mostly the start of
# a process: many more rounds keep its medians steady.
TYPICAL_RUNS = RUNS * 15
HUGE = os.environ.get("QUILLIX_BENCH_HUGE", "") not in ("", "0")
MIB = 1024 * 1024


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
        while size < 64 * MIB:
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


def write_huge_source(work, name, size):
    """A source of short lines of about size bytes: the 64 MB one repeated."""
    path = os.path.join(work, name)
    with open(os.path.join(work, "short.txt"), "rb") as f:
        block = f.read()
    with open(path, "wb") as f:
        for _ in range(max(1, size // len(block))):
            f.write(block)
    return name


def spawn(command, stdin_path, stdout_path=os.devnull):
    """Starts command in a session of its own, its standard input read from
    stdin_path (or empty), its output thrown away unless stdout_path says
    where; returns its process id. posix_spawn keeps the cost of starting
    it small beside the millisecond a typical run lasts."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, stdin_path or os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    return os.posix_spawnp(command[0], command, os.environ, file_actions=actions, setsid=True)


def run(command, stdin_path, stdout_path=os.devnull):
    pid = spawn(command, stdin_path, stdout_path)
    _, status = os.waitpid(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(command))


def seconds(command, stdin_path):
    start = time.perf_counter()
    run(command, stdin_path)
    return time.perf_counter() - start


def peak_kib(command, stdin_path):
    """Peak resident memory of one run, through GNU time: a child of this
    script would count the script's own memory, which a child keeps as its
    high-water mark across exec."""
    run(["/usr/bin/time", "-f", "%M", "-o", "peak"] + command, stdin_path)
    with open("peak") as f:
        return int(f.read().split()[-1])


def install(work):
    prefix = os.path.join(work, "prefix")
    subprocess.check_call(["cmake", "--install", BUILD, "--prefix", prefix, "--strip"], stdout=subprocess.DEVNULL)
    program = os.path.join(prefix, "bin", "quillix")
    build = os.path.join(prefix, "bin", "quillix-build")
    return program, build if os.access(build, os.X_OK) else None


def build_floor(work):
    floor = os.path.join(work, "floor")
    built = subprocess.run(["cc", "-O2", "-static", "-o", floor, FLOOR_SOURCE], capture_output=True, text=True)
    if built.returncode != 0:
        sys.exit("the floor does not build with cc -O2 -static (static glibc is libc6-dev's libc.a):\n"
                 + built.stderr)
    return floor


def answers_for(source, count):
    answers = source + ".answers"
    with open(answers, "wb") as f:
        f.write(("%s\r\nout.hlp\r\n%d\r\n" % (source, count)).encode())
    return answers


def same_bytes(first, second):
    with open(first, "rb") as a, open(second, "rb") as b:
        while True:
            x, y = a.read(MIB), b.read(MIB)
            if x != y:
                return False
            if not x:
                return True


def check_floor(commands, source):
    """Builds the source with quillix, the floor and quillix-build and stops
    the benchmark unless every help file holds the same bytes: the floor
    must do the same job. A transcript that differs is only said."""
    made = {}
    transcripts = {}
    for key in ("quillix", "floor", "quillix-build", "floor -n"):
        if key not in commands:
            continue
        command, stdin = commands[key]
        transcript = "transcript." + key.replace(" ", "")
        run(command, stdin, transcript)
        made[key] = "check." + key.replace(" ", "")
        os.replace("out.hlp", made[key])
        transcripts[key] = transcript
    for key, path in made.items():
        if not same_bytes(made["quillix"], path):
            sys.exit("%s: the help file of %s differs from quillix's: the floor no longer does the same job"
                     % (source, key))
    if not same_bytes(transcripts["quillix"], transcripts["floor"]):
        print("note: on %s the floor's transcript differs from quillix's" % source)
    for path in list(made.values()) + list(transcripts.values()):
        os.remove(path)


def pair_ratios(samples, numerator, denominator):
    return [a / b for a, b in zip(samples[numerator], samples[denominator])]


def spread(values):
    return min(values), statistics.median(values), max(values)


def kib(value):
    return "%.1f MiB" % (value / 1024)


def measure(case, rounds):
    name, commands, pairs = case
    samples = {key: [] for key in commands}
    order = list(commands)
    for _ in range(rounds):
        random.shuffle(order)
        for key in order:
            command, stdin = commands[key]
            samples[key].append(seconds(command, stdin))
    memory = {key: peak_kib(command, stdin) for key, (command, stdin) in commands.items()}
    ratios = {(a, b): spread(pair_ratios(samples, a, b)) for a, b in pairs}

    print("%s, %d rounds" % (name, rounds))
    for key in commands:
        print("  %-14s %9.2f ms   peak %s" % (key, statistics.median(samples[key]) * 1000, kib(memory[key])))
    print("  %-30s %6s %6s %6s" % ("pair ratio", "min", "median", "max"))
    for (a, b), (low, middle, high) in ratios.items():
        print("  %-30s %6.2f %6.2f %6.2f" % ("%s / %s" % (a, b), low, middle, high))
    print()
    return ratios, memory


def goal(label, value, limit):
    """One goal's line: the median (or the single figure) against its
    limit, with the spread of the pair ratios when there is one; returns
    whether it was met."""
    if isinstance(value, tuple):
        low, middle, high = value
        figures = "%6.3f %6.3f %6.3f" % (low, middle, high)
    else:
        middle = value
        figures = "%6s %6.3f %6s" % ("", value, "")
    met = middle <= limit
    print("  %-56s %s %6.2f  %s" % (label, figures, limit, "met" if met else "MISSED"))
    return met


def main():
    if not os.access(os.path.join(BUILD, "quillix"), os.X_OK):
        sys.exit("build the program first: cmake --preset default && cmake --build --preset default")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("GNU time is needed for the memory figures: tools/setup installs it")
    work = tempfile.mkdtemp(prefix="qxbench")
    try:
        os.chdir(work)
        program, build_program = install(work)
        floor = build_floor(work)
        write_sources(work)

        cases = []
        for name, source, count in (("typical help source, 64 messages, 58 KB", "typical.txt", 64),
                                    ("64 MB of short lines, N = 0", "short.txt", 0),
                                    ("2,000 lines of 32,000 bytes, N = 0", "long.txt", 0)):
            answers = answers_for(source, count)
            commands = {"quillix": ([program], answers), "floor": ([floor], answers)}
            pairs = [("quillix", "floor")]
            if build_program:
                command_line = ["-n", str(count), "-o", "out.hlp", source]
                commands["quillix-build"] = ([build_program] + command_line, None)
                commands["floor -n"] = ([floor] + command_line, None)
            commands["cp"] = (["cp", source, "cp.out"], None)
            commands["dd bs=512"] = (["dd", "if=" + source, "of=dd.out", "bs=512", "status=none"], None)
            if build_program:
                commands["dd conv=fsync"] = (["dd", "if=" + source, "of=ddsync.out", "bs=512", "conv=fsync",
                                              "status=none"], None)
            pairs += [("quillix", "cp"), ("quillix", "dd bs=512")]
            if source == "typical.txt":
                commands["gencat"] = (["gencat", "typical.cat", "typical.msg"], None)
                commands["msgfmt"] = (["msgfmt", "-o", "typical.mo", "typical.po"], None)
                pairs += [("quillix", "gencat"), ("quillix", "msgfmt")]
            if build_program:
                pairs += [("quillix-build", "floor -n"), ("quillix-build", "dd conv=fsync"),
                          ("quillix-build", "dd bs=512")]
            check_floor(commands, source)
            cases.append(((name, commands, pairs), TYPICAL_RUNS if source == "typical.txt" else RUNS))

        print("Quillix benchmark: %d rounds (%d on the typical source), each in a shuffled order; each ratio is\n"
              "taken within a round and given as its minimum, median and maximum over the rounds\n" % (RUNS, TYPICAL_RUNS))
        if not build_program:
            print("quillix-build: not in the install, skipped\n")
        results = [measure(case, rounds) for case, rounds in cases]

        peaks = [("64 MB of short lines", results[1][1]), ("2,000 long lines", results[2][1])]
        if HUGE:
            print("Peak memory on huge sources (QUILLIX_BENCH_HUGE=1), one run each")
            for label, size in (("256 MB of short lines", 256 * MIB), ("1 GB of short lines", 1024 * MIB)):
                source = write_huge_source(work, "huge.txt", size)
                answers = answers_for(source, 0)
                commands = {"quillix": ([program], answers), "floor": ([floor], answers)}
                if build_program:
                    commands["quillix-build"] = ([build_program, "-n", "0", "-o", "out.hlp", source], None)
                memory = {}
                for key, (command, stdin) in commands.items():
                    memory[key] = peak_kib(command, stdin)
                print("  %-22s %s" % (label, "   ".join("%s %s" % (key, kib(v)) for key, v in memory.items())))
                peaks.append((label, memory))
                os.remove(source)
                os.remove("out.hlp")
            print()

        typical_ratios, typical_memory = results[0]
        short_ratios, long_ratios = results[1][0], results[2][0]
        print("Goals: each ratio's min, median and max over the rounds; a goal is met when the median is at\n"
              "most its limit")
        print("  %-56s %6s %6s %6s %6s" % ("goal", "min", "median", "max", "limit"))
        met = [goal("quillix, typical source / floor", typical_ratios[("quillix", "floor")], 1.3),
               goal("quillix, typical source / gencat", typical_ratios[("quillix", "gencat")], 0.9),
               goal("quillix, 64 MB of short lines / dd bs=512", short_ratios[("quillix", "dd bs=512")], 0.95),
               goal("quillix, long lines / dd bs=512", long_ratios[("quillix", "dd bs=512")], 0.8)]
        if build_program:
            met += [goal("quillix-build, typical source / floor -n", typical_ratios[("quillix-build", "floor -n")],
                         1.1),
                    goal("quillix-build, 64 MB of short lines / dd conv=fsync",
                         short_ratios[("quillix-build", "dd conv=fsync")], 0.9)]
        sizes = ", ".join(label for label, _ in peaks)
        for key in ("quillix", "quillix-build") if build_program else ("quillix",):
            grown = max(memory[key] - typical_memory[key] for _, memory in peaks) / 1024
            met.append(goal("%s peak memory, most above the typical run, MiB" % key, grown, 1.0))
        print("  (peak memory on: %s)" % sizes)
        if not HUGE:
            print("  peak memory up to 1 GB: not measured (QUILLIX_BENCH_HUGE=1 measures it)")
        print("%d of %d goals met in this run" % (sum(met), len(met)))
    finally:
        os.chdir(ROOT)
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
