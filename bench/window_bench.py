#!/usr/bin/env python3
"""Drives the built editor in a real window and measures what it costs.

Run it through bench/window_bench.sh, which starts a virtual display with a
window manager and private settings folders. Each case starts the editor
with --new-instance on generated files, sends it keys with xdotool, and waits
for it to go idle: its CPU time (utime + stime from /proc/PID/stat, with the
time of the children it has waited for and of those still running) unchanged
for a while. The editor's CPU and memory are printed beside the same work done
by sed, ripgrep or Vim in the same sitting. Nothing is asserted on time.

Time to the first paint after Replace All is not measured: nothing outside
the process tells when a paint reaches the screen short of grabbing the
screen over and over, which would itself load the two cores the editor runs
on. The wall time to idle is printed instead.
"""

import argparse
import datetime
import os
import re
import resource
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
HANG = "DID NOT GO IDLE (hang?)"


def log(*parts):
    print("..", *parts, file=sys.stderr, flush=True)


class SetupError(Exception):
    pass


# ---- Input files, made from the headers on this machine


def headers_under(folder):
    """Every regular *.h file under folder, in sorted path order."""
    found = []
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            if name.endswith(".h"):
                path = os.path.join(top, name)
                if os.path.isfile(path):
                    found.append(path)
    return sorted(found, key=os.fsencode)


def concatenated(paths, target, out_path):
    """Writes paths' contents one after the other until target bytes are
    reached (going round again if they hold fewer); returns the size."""
    written = 0
    with open(out_path, "wb") as out:
        while written < target:
            before = written
            for path in paths:
                with open(path, "rb") as f:
                    data = f.read()
                out.write(data)
                written += len(data)
                if written >= target:
                    break
            if written == before:
                raise SetupError("no header has any bytes")
    return written


def make_inputs(folder, quick):
    mb = 1 << 20
    sizes = {
        "c10": (1 if quick else 10) * mb,
        "c50": (5 if quick else 50) * mb,
        "line": (1 if quick else 10) * mb,
        "headers": 100 if quick else 400,
        "f4_headers": 43 if quick else 173,
    }
    linux_first = headers_under("/usr/include/linux")
    everything = headers_under("/usr/include")
    if not everything:
        raise SetupError("no headers under /usr/include")
    seen = set(linux_first)
    ordered = linux_first + [p for p in everything if p not in seen]
    inputs = {"sizes": sizes}

    inputs["c10"] = os.path.join(folder, "ten.c")
    inputs["c10_bytes"] = concatenated(ordered, sizes["c10"], inputs["c10"])
    inputs["c50"] = os.path.join(folder, "fifty.c")
    inputs["c50_bytes"] = concatenated(ordered, sizes["c50"], inputs["c50"])

    header_dir = os.path.join(folder, "headers")
    chosen = everything[: sizes["headers"]]
    copies = []
    for path in chosen:
        copy = os.path.join(header_dir, os.path.relpath(path, "/usr/include"))
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        shutil.copyfile(path, copy)
        copies.append(copy)
    inputs["headers"] = copies
    inputs["headers_bytes"] = sum(os.path.getsize(p) for p in copies)

    small = os.path.join(folder, "caller.c")
    with open(small, "w") as f:
        f.write("#include <linux/types.h>\n\nint main(void)\n{\n    return 0;\n}\n")
    inputs["f4_files"] = copies[: sizes["f4_headers"]] + [small]
    # F4 on a word every header uses: the lookup judges its occurrences
    # file by file until one defines it.
    lookup = os.path.join(folder, "lookup.c")
    with open(lookup, "w") as f:
        f.write("size_t count_items(void);\n")
    inputs["lookup_word"] = "size_t"
    # Room is left in the view table for the view F4 opens, and more.
    inputs["lookup_files"] = copies[: sizes["headers"] - 20] + [lookup]

    line = os.path.join(folder, "one_line.c")
    written, n = 0, 0
    with open(line, "w") as f:
        chunk = []
        while written < sizes["line"]:
            piece = "int a%d = %d; " % (n, n)
            chunk.append(piece)
            written += len(piece)
            n += 1
            if len(chunk) >= 10000:
                f.write("".join(chunk))
                chunk = []
        f.write("".join(chunk))
        f.write("\n")
    inputs["line"] = line
    inputs["line_bytes"] = written + 1

    for ext in ("txt", "json"):
        path = os.path.join(folder, "bracket." + ext)
        with open(path, "wb") as f:
            f.write(b"[\n1,\n2\n]\n")
        inputs["bracket_" + ext] = path
    return inputs


# ---- X windows through xdotool


def xdo(*args, timeout=30):
    try:
        result = subprocess.run(["xdotool", *args], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=timeout, text=True)
    except subprocess.TimeoutExpired:
        return -1, ""
    return result.returncode, result.stdout


def windows_of(pid, title):
    code, out = xdo("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", title)
    if code != 0:
        return []
    return [w for w in out.split() if w.strip()]


def geometry(window):
    code, out = xdo("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))
    except ValueError:
        return 0, 0


# ---- The editor's process


class Editor:
    """One editor process with settings folders of its own."""

    def __init__(self, program, files, root, geometry_text, home=None):
        """home: the settings folders of an editor before this one (killed),
        taken over as they are; a new set when None."""
        self.home = home or tempfile.mkdtemp(prefix="editor-", dir=root)
        self.keep_home = False
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        for name, sub in (("XDG_RUNTIME_DIR", "runtime"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_STATE_HOME", "state"), ("XDG_CACHE_HOME", "cache"),
                          ("XDG_DATA_HOME", "data"), ("HOME", "home")):
            path = os.path.join(self.home, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[name] = path
        self.log_path = os.path.join(self.home, "editor.log")
        self.log_file = open(self.log_path, "wb")
        self.started = time.monotonic()
        self.proc = subprocess.Popen(
            [program, "--new-instance", "-qwindowgeometry", geometry_text, "--", *files],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log_file, stderr=self.log_file,
            cwd=os.path.join(self.home, "home"))
        self.pid = self.proc.pid
        self.main = None

    def alive(self):
        return self.proc.poll() is None

    def cpu(self):
        """Seconds of CPU: the process's own, its waited-for children's and
        its live children's (a costly search may run in a forked copy)."""
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            return None
        # After the name: state is fields[0]; utime, stime, cutime, cstime
        # are the 14th to 17th fields of the line.
        ticks = sum(int(x) for x in fields[11:15])
        ticks += self.live_children_ticks()
        return ticks / CLOCK_TICKS

    def live_children_ticks(self):
        total = 0
        try:
            names = os.listdir("/proc/%d/task" % self.pid)
        except OSError:
            return 0
        for task in names:
            try:
                with open("/proc/%d/task/%s/children" % (self.pid, task)) as f:
                    kids = f.read().split()
            except OSError:
                continue
            for kid in kids:
                try:
                    with open("/proc/%s/stat" % kid) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                    total += int(fields[11]) + int(fields[12])
                except (OSError, IndexError, ValueError):
                    pass
        return total

    def memory_kb(self, key):
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith(key + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def find_main(self):
        """The frame window: the largest visible "Quillet32" window (message
        boxes and the progress box carry the same title)."""
        best, area = None, 0
        for w in windows_of(self.pid, "^Quillet32$"):
            width, height = geometry(w)
            if width * height > area:
                best, area = w, width * height
        if best and area >= 500 * 400:
            self.main = best
        return self.main

    def boxes(self):
        """Visible small windows titled "Quillet32": questions and progress."""
        found = []
        for w in windows_of(self.pid, "^Quillet32$"):
            if w == self.main:
                continue
            width, height = geometry(w)
            if width * height < 500 * 400:
                found.append(w)
        return found

    def kill(self):
        if self.alive():
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        self.log_file.close()
        if not self.keep_home:
            shutil.rmtree(self.home, ignore_errors=True)


class Idle:
    """What waiting for idle found."""

    def __init__(self, idle, cpu, wall, reason=""):
        self.idle, self.cpu, self.wall, self.reason = idle, cpu, wall, reason


def wait_idle(editor, cpu_start, wall_start, opts, need_window=False):
    """Waits until the editor's CPU time stays the same for opts.quiet
    seconds (polled every opts.poll seconds), or opts.cap seconds have gone.
    CPU and wall time are counted from cpu_start and wall_start; the wall
    time ends where the CPU time last moved."""
    last = editor.cpu()
    last_change = time.monotonic()
    while True:
        time.sleep(opts.poll)
        now = time.monotonic()
        if not editor.alive():
            return Idle(False, (last or 0) - cpu_start, now - wall_start,
                        "editor exited (status %s)" % editor.proc.returncode)
        c = editor.cpu()
        if c is None:
            continue
        if last is None or c - last > 1e-9:
            last, last_change = c, now
        elif now - last_change >= opts.quiet:
            if need_window and not editor.find_main() and not editor.boxes():
                last_change = now
            else:
                return Idle(True, last - cpu_start, last_change - wall_start)
        if now - wall_start > opts.cap and now - last_change < opts.quiet:
            return Idle(False, c - cpu_start, now - wall_start, HANG)
        if now - wall_start > opts.cap + 30:
            # Quiet but the window never came.
            return Idle(False, c - cpu_start, now - wall_start, "the window did not appear")


def focus(window):
    """Makes window the one that takes the keys; says whether it is."""
    for _ in range(20):
        code, out = xdo("getwindowfocus", timeout=5)
        if out.strip() == window:
            return True
        xdo("windowactivate", window, timeout=5)
        time.sleep(0.1)
        code, out = xdo("getwindowfocus", timeout=5)
        if out.strip() == window:
            return True
        xdo("windowfocus", window, timeout=5)
        time.sleep(0.1)
    log("could not give window %s the keyboard focus" % window)
    return False


def send_keys(window, keys, delay_ms=80):
    if window:
        focus(window)
    xdo("key", "--clearmodifiers", "--delay", str(delay_ms), *keys,
        timeout=60 + len(keys) * delay_ms / 1000)


def type_text(text, delay_ms=60):
    xdo("type", "--clearmodifiers", "--delay", str(delay_ms), "--", text, timeout=60)


def wait_dialog(editor, title, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = windows_of(editor.pid, "^%s$" % re.escape(title))
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def screenshot(window, path):
    subprocess.run(["import", "-window", window, path], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    return path


# ---- One run of a scenario: its cases' figures, or where it stopped


class Run:
    def __init__(self):
        self.rows = {}  # case -> dict(cpu=, wall=, mem=, note=) or dict(hang=...)
        self.stopped = False

    def record(self, case, result, **extra):
        if result.idle:
            self.rows[case] = dict(cpu=result.cpu, wall=result.wall, **extra)
        else:
            self.rows[case] = dict(hang=result.reason, cpu=result.cpu, wall=result.wall)
            self.stopped = True

    def fail(self, case, why):
        self.rows[case] = dict(hang=why, cpu=None, wall=None)
        self.stopped = True


def start_to_idle(ctx, files, run, case, answer_questions=False):
    """Starts the editor on files and waits for its window and idle. A size
    question ("Open it?") is answered Yes; its waiting time is left out of
    the wall time."""
    editor = Editor(ctx.program, files, ctx.root, ctx.opts.geometry)
    ctx.editor = editor
    result = wait_idle(editor, 0.0, editor.started, ctx.opts, need_window=True)
    waited = 0.0
    if result.idle and answer_questions:
        asked = editor.boxes()
        if asked:
            log("answering the editor's question about the file's size")
            spent_before = result.wall
            focus(asked[0])
            answered = time.monotonic()
            xdo("key", "alt+y")
            more = wait_idle(editor, 0.0, answered, ctx.opts, need_window=True)
            result = Idle(more.idle, more.cpu, spent_before + more.wall, more.reason)
            waited = answered - editor.started - spent_before
    if result.idle and not editor.find_main():
        run.fail(case, "the window did not appear")
        return None
    peak = editor.memory_kb("VmHWM")
    rss = editor.memory_kb("VmRSS")
    extra = {}
    if result.idle and editor.boxes():
        extra["note"] = "a message box was up after opening"
        if ctx.opts.shots:
            screenshot("root", os.path.join(ctx.opts.shots, slug(case) + "-box.png"))
    run.record(case, result, hwm=peak, rss=rss, **extra)
    if result.idle and waited:
        log("the question waited %.1f s (left out)" % waited)
    return editor if result.idle else None


def keys_to_idle(ctx, editor, keys):
    """Sends keys to the frame window and waits for idle: the CPU and wall
    time from the first key."""
    cpu0 = editor.cpu()
    t0 = time.monotonic()
    send_keys(editor.main, keys, ctx.opts.key_delay)
    return wait_idle(editor, cpu0, t0, ctx.opts)


def measured_keys(ctx, editor, keys, run, case, count=1):
    """Sends keys to the frame window, waits for idle, records CPU / count."""
    result = keys_to_idle(ctx, editor, keys)
    if result.idle:
        result = Idle(True, result.cpu / count, result.wall / count)
    run.record(case, result)
    return result.idle


def typed_keys(ctx, editor, key, run, case):
    """The CPU of one typed key: a first key alone; when it cost little, the
    rest of a batch of opts.keys keys sent together, and the mean of all of
    them; when it cost much (a tenth of a second or more), two more single
    keys and the mean of the three."""
    first = keys_to_idle(ctx, editor, [key])
    if not first.idle:
        run.record(case, first)
        return False
    if first.cpu < 0.1 and ctx.opts.keys > 1:
        rest = ctx.opts.keys - 1
        more = keys_to_idle(ctx, editor, [key] * rest)
        if not more.idle:
            run.record(case, Idle(False, first.cpu + more.cpu, more.wall, more.reason))
            return False
        n = rest + 1
        # The wall time of a batch is mostly the pauses between its keys.
        run.record(case, Idle(True, (first.cpu + more.cpu) / n, None),
                   note="%d keys, the first alone %.3f s" % (n, first.cpu))
        return True
    cpus, walls = [first.cpu], [first.wall]
    for _ in range(2):
        one = keys_to_idle(ctx, editor, [key])
        if not one.idle:
            run.record(case, one)
            return False
        cpus.append(one.cpu)
        walls.append(one.wall)
    run.record(case, Idle(True, sum(cpus) / 3, sum(walls) / 3),
               note="3 single keys: " + ", ".join("%.2f" % c for c in cpus) + " s")
    return True


def settle(ctx, editor, keys):
    """Sends keys whose cost is not reported and waits for idle."""
    return keys_to_idle(ctx, editor, keys).idle


# ---- The scenarios


def open_for(ctx, files, run, case):
    """The editor on files, idle, for a case that acts on it; None (and the
    case marked not run) when opening did not finish."""
    editor = start_to_idle(ctx, files, run, case + " (open)")
    if not editor:
        run.fail(case, "not run: opening did not finish")
    return editor


def open_dialog(editor, run, case, keys, title):
    """The dialog the keys open in the editor's main window, focused; None
    (and the case failed) when it does not appear."""
    focus(editor.main)
    send_keys(editor.main, [keys])
    dialog = wait_dialog(editor, title)
    if not dialog:
        run.fail(case, "the %s dialog did not appear" % title)
        return None
    focus(dialog)
    return dialog


def scenario_bracket(ctx, ext):
    def once(run):
        start_to_idle(ctx, [ctx.inputs["bracket_" + ext]], run, "open bracket " + ext)
    return once


def scenario_replace(ctx, case, find, replacement, regex):
    def once(run):
        editor = open_for(ctx, [ctx.inputs["c10"]], run, case)
        dialog = editor and open_dialog(editor, run, case, "ctrl+h", "Replace")
        if not dialog:
            return
        # A fresh editor: the field is empty, Match case ticked, Whole word
        # and Regular expression not (the options last only for the run).
        type_text(find)
        xdo("key", "Tab")
        type_text(replacement)
        if regex:
            xdo("key", "alt+e")
        if not wait_idle(editor, 0.0, time.monotonic(), ctx.opts).idle:
            run.fail(case, HANG + " while typing in the dialog")
            return
        if ctx.opts.shots and run is ctx.first_run:
            screenshot("root", os.path.join(ctx.opts.shots, slug(case) + "-before.png"))
        cpu0 = editor.cpu()
        t0 = time.monotonic()
        xdo("key", "alt+a")
        result = wait_idle(editor, cpu0, t0, ctx.opts)
        run.record(case, result)
        if not result.idle:
            return
        if ctx.opts.shots and run is ctx.first_run:
            screenshot("root", os.path.join(ctx.opts.shots, slug(case) + "-after.png"))
        # A warning ("No replacements ...") would be a box of its own.
        if editor.boxes():
            run.rows[case]["note"] = "a message box came up"
        xdo("key", "Escape")
    return once


def scenario_f4(ctx):
    case = "F4 on empty line, 173 files"

    def once(run):
        editor = open_for(ctx, ctx.inputs["f4_files"], run, case)
        if not editor:
            return
        if not settle(ctx, editor, ["ctrl+Home", "Down"]):
            run.fail(case, HANG + " moving the caret")
            return
        if not measured_keys(ctx, editor, ["F4"], run, case):
            return
        if run is ctx.first_run:
            path = ctx.opts.f4_shot
            screenshot(editor.main, path)
            run.rows[case]["note"] = "status bar: " + path
    return once


def scenario_lookup(ctx, case):
    """F4 with the caret on a word used all over the headers, from a file of
    its own opened last (and so active)."""
    def once(run):
        editor = open_for(ctx, ctx.inputs["lookup_files"], run, case)
        if not editor:
            return
        if not settle(ctx, editor, ["ctrl+Home"]):
            run.fail(case, HANG + " moving the caret")
            return
        if not measured_keys(ctx, editor, ["F4"], run, case):
            return
        if ctx.opts.shots and run is ctx.first_run:
            screenshot(editor.main, os.path.join(ctx.opts.shots, slug(case) + ".png"))
    return once


def peer_rg_word(ctx, word, files):
    cpu, wall, rss, code = run_timed(["rg", "-n", "-w", word, *files])
    if code not in (0, 1):
        raise SetupError("rg failed")
    return dict(cpu=cpu, wall=wall, rss=rss)


def scenario_long_line(ctx):
    def once(run):
        editor = start_to_idle(ctx, [ctx.inputs["line"]], run, "10MB line: open",
                               answer_questions=True)
        if not editor:
            return
        if ctx.opts.shots and run is ctx.first_run:
            screenshot("root", os.path.join(ctx.opts.shots, "long-line-open.png"))
        if not settle(ctx, editor, ["ctrl+Home"]):
            run.fail("10MB line: key at start", HANG + " after Ctrl+Home")
            return
        typed_keys(ctx, editor, "x", run, "10MB line: key at start")
    return once


def scenario_fifty(ctx):
    def once(run):
        editor = start_to_idle(ctx, [ctx.inputs["c50"]], run, "50MB: open to idle")
        if not editor:
            return
        if not measured_keys(ctx, editor, ["ctrl+End"], run, "50MB: Ctrl+End after idle"):
            return
        if not typed_keys(ctx, editor, "x", run, "50MB: key at end"):
            return
        if not settle(ctx, editor, ["ctrl+Home"]):
            run.fail("50MB: key at top", HANG + " after Ctrl+Home")
            return
        if not typed_keys(ctx, editor, "x", run, "50MB: key at top"):
            return
        if not settle(ctx, editor, ["ctrl+End"]):
            run.fail("50MB: key at end after a key at top", HANG + " after Ctrl+End")
            return
        typed_keys(ctx, editor, "x", run, "50MB: key at end after a key at top")
        if ctx.opts.shots and run is ctx.first_run:
            screenshot("root", os.path.join(ctx.opts.shots, "fifty-end.png"))
    return once


def scenario_find_in_files(ctx, phrase):
    case = "find in open files, %d headers" % 400

    def once(run):
        editor = open_for(ctx, ctx.inputs["headers"], run, case)
        dialog = editor and open_dialog(editor, run, case, "ctrl+shift+f", "Find in Open Files")
        if not dialog:
            return
        type_text(phrase)
        # Typing offers completions from every file: left out of the figure.
        if not wait_idle(editor, 0.0, time.monotonic(), ctx.opts).idle:
            run.fail(case, HANG + " while typing the phrase")
            return
        if ctx.opts.shots and run is ctx.first_run:
            screenshot("root", os.path.join(ctx.opts.shots, "find-in-files-before.png"))
        cpu0 = editor.cpu()
        t0 = time.monotonic()
        xdo("key", "Return")
        result = wait_idle(editor, cpu0, t0, ctx.opts)
        run.record(case, result)
        if result.idle and ctx.opts.shots and run is ctx.first_run:
            screenshot("root", os.path.join(ctx.opts.shots, "find-in-files-after.png"))
    return once


def journals_size(home):
    total = 0
    for folder, _, names in os.walk(os.path.join(home, "state")):
        total += sum(os.path.getsize(os.path.join(folder, n)) for n in names
                     if n.endswith(".journal"))
    return total


RECOVER_CASES = ("recover 200MB: start to the question", "recover 200MB: Recover to idle")


def scenario_recover(ctx):
    """Unsaved work of a killed editor offered back at the next start: the
    50 MB file with its whole text pasted at its end three times (200 MB of
    text, its journal about 150 MB of edits), then kill -9, then a new
    editor on the same settings: the time and memory until it asks, and
    from Recover until the text is in its view, idle."""
    scan_case, recover_case = RECOVER_CASES

    def once(run):
        first = open_for(ctx, [ctx.inputs["c50"]], run, recover_case)
        if not first:
            return
        if not settle(ctx, first, ["ctrl+a", "ctrl+c", "ctrl+End"]):
            run.fail(recover_case, HANG + " selecting the text")
            return
        for _ in range(3):
            if not settle(ctx, first, ["ctrl+v"]):
                run.fail(recover_case, HANG + " pasting")
                return
        journal = journals_size(first.home)
        first.keep_home = True
        first.kill()
        second = Editor(ctx.program, [], ctx.root, ctx.opts.geometry, home=first.home)
        ctx.editor = second
        dialog = wait_dialog(second, "Recover Unsaved Work", seconds=ctx.opts.cap)
        if not dialog:
            run.fail(scan_case, "the recovery dialog did not appear")
            return
        run.record(scan_case, Idle(True, second.cpu(), time.monotonic() - second.started),
                   hwm=second.memory_kb("VmHWM"), rss=second.memory_kb("VmRSS"),
                   note="journal %.0f MB" % (journal / 1e6))
        focus(dialog)
        cpu0 = second.cpu()
        t0 = time.monotonic()
        xdo("key", "Return")
        result = wait_idle(second, cpu0, t0, ctx.opts)
        run.record(recover_case, result, hwm=second.memory_kb("VmHWM"),
                   rss=second.memory_kb("VmRSS"))
        if result.idle and ctx.opts.shots and run is ctx.first_run:
            screenshot("root", os.path.join(ctx.opts.shots, "recovered.png"))
    return once


def slug(text):
    return re.sub(r"[^A-Za-z0-9]+", "-", text).strip("-").lower()


# ---- Peers: sed, ripgrep and Vim, timed by the rusage of their process


def run_timed(argv, stdout=subprocess.DEVNULL, env=None):
    """CPU seconds (user + system, the process and what it waited for),
    wall seconds and max RSS in KiB of one command."""
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - t0
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss, proc.returncode


def vim_run(ctx, path, lines):
    """Vim on a pseudo-terminal, running the Ex lines of a script, then
    quitting."""
    script = os.path.join(ctx.root, "bench.vim")
    with open(script, "w") as f:
        f.write("\n".join(lines + ["qa!"]) + "\n")
    command = " ".join(shlex.quote(a) for a in [
        "vim", "-N", "-u", "DEFAULTS", "-i", "NONE", "-n", "-S", script, path])
    env = dict(os.environ, TERM="xterm-256color", LINES="24", COLUMNS="80")
    return run_timed(["script", "-qc", command, "/dev/null"], env=env)


def vim_open(ctx, path):
    cpu, wall, rss, _ = vim_run(ctx, path, ["syntax on", "redraw"])
    return dict(cpu=cpu, wall=wall, rss=rss)


def vim_cost(ctx, path, setup, step, repeat, per=1, first=20, most=1280):
    """The CPU of one step (Ex lines ending in a redraw, doing per keys) as
    the median of runs doing it count times less the median of runs without,
    over count * per. count starts at first and grows until the difference
    is well above the clock's grain. Returns (seconds, count)."""
    base = ["syntax on", "redraw"] + setup
    without = statistics.median(vim_run(ctx, path, base)[0] for _ in range(repeat))
    count = first
    while True:
        steps = statistics.median(vim_run(ctx, path, base + step * count)[0]
                                  for _ in range(repeat))
        diff = steps - without
        if diff >= 0.25 or count >= most:
            return diff / (count * per), count
        count = min(most, count * 4)


def vim_peer(name, cost):
    seconds, count = cost
    return ("%s (x%d)" % (name, count), dict(cpu=seconds))


def peer_sed(ctx, expression):
    copy = os.path.join(ctx.root, "sed-copy.c")
    shutil.copyfile(ctx.inputs["c10"], copy)
    cpu, wall, rss, code = run_timed(["sed", "-i", expression, copy])
    os.unlink(copy)
    if code != 0:
        raise SetupError("sed failed")
    return dict(cpu=cpu, wall=wall, rss=rss)


def peer_rg(ctx, phrase):
    out_path = os.path.join(ctx.root, "rg-out.txt")
    with open(out_path, "wb") as out:
        cpu, wall, rss, code = run_timed(["rg", "-n", phrase, *ctx.inputs["headers"]], stdout=out)
    lines = sum(1 for _ in open(out_path, "rb"))
    os.unlink(out_path)
    if code not in (0, 1):
        raise SetupError("rg failed")
    return dict(cpu=cpu, wall=wall, rss=rss, note="%d matching lines" % lines)


# ---- The sitting


class Context:
    def __init__(self, program, root, opts, inputs):
        self.program, self.root, self.opts, self.inputs = program, root, opts, inputs
        self.editor = None
        self.first_run = None


def repeat_scenario(ctx, name, once):
    runs = []
    for k in range(ctx.opts.repeat):
        run = Run()
        if k == 0:
            ctx.first_run = run
        log("%s: run %d of %d" % (name, k + 1, ctx.opts.repeat))
        try:
            once(run)
        finally:
            if ctx.editor:
                ctx.editor.kill()
                ctx.editor = None
        for case, row in run.rows.items():
            if "hang" in row:
                log("  %s: %s (CPU so far %s)" % (case, row["hang"], fmt(row["cpu"], 2)))
            else:
                log("  %s: CPU %.3f s, wall %s s%s" % (case, row["cpu"], fmt(row["wall"]),
                                                      ("; " + row["note"]) if row.get("note") else ""))
        runs.append(run)
        if run.stopped:
            log("  %s: stopped (the editor was killed); no more runs of it" % name)
            break
    return runs


def summary(runs, case):
    """Median of the runs that reached idle; the hang if any run did not."""
    rows = [r.rows[case] for r in runs if case in r.rows]
    if not rows:
        return None
    hung = [r for r in rows if "hang" in r]
    if hung:
        return dict(hang=hung[0]["hang"], cpu=hung[0]["cpu"], wall=hung[0]["wall"])
    walls = [r["wall"] for r in rows if r["wall"] is not None]
    out = dict(cpu=statistics.median(r["cpu"] for r in rows),
               wall=statistics.median(walls) if walls else None, n=len(rows))
    for key in ("hwm", "rss"):
        values = [r[key] for r in rows if r.get(key) is not None]
        if values:
            out[key] = statistics.median(values)
    notes = [r["note"] for r in rows if r.get("note")]
    if notes:
        out["note"] = notes[0] if len(set(notes)) == 1 else " | ".join(notes)
    return out


def fmt(value, digits=3):
    if value is None:
        return "-"
    return "%.*f" % (digits, value)


def mib(kb):
    return "-" if kb is None else "%.0f" % (kb / 1024)


def median_peer(repeat, measure):
    results = [measure() for _ in range(repeat)]
    out = dict(cpu=statistics.median(r["cpu"] for r in results),
               wall=statistics.median(r["wall"] for r in results),
               rss=statistics.median(r["rss"] for r in results))
    if results[0].get("note"):
        out["note"] = results[0]["note"]
    return out


def machine_lines(ctx):
    model = "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    built = datetime.datetime.fromtimestamp(os.path.getmtime(ctx.program))
    vim_version = subprocess.run(["vim", "--version"], stdout=subprocess.PIPE,
                                 text=True).stdout.splitlines()[0]
    rg_version = subprocess.run(["rg", "--version"], stdout=subprocess.PIPE,
                                text=True).stdout.splitlines()[0]
    sed_version = subprocess.run(["sed", "--version"], stdout=subprocess.PIPE,
                                 text=True).stdout.splitlines()[0]
    load = open("/proc/loadavg").read().split()[:3]
    inp = ctx.inputs
    return [
        "Quillet32 window benchmark, %s" % datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M:%S %Z"),
        "machine: %d CPUs (nproc), %s; load average %s" % (os.cpu_count(), model, " ".join(load)),
        "program: %s (built %s)" % (ctx.program, built.strftime("%Y-%m-%d %H:%M:%S")),
        "peers: %s; %s; %s" % (sed_version, rg_version, vim_version),
        "inputs%s: C file %.1f MB, C file %.1f MB, one line %.1f MB, %d headers (%.1f MB), "
        "F4 over %d files" % (" (--quick)" if ctx.opts.quick else "",
                               inp["c10_bytes"] / 1e6, inp["c50_bytes"] / 1e6,
                               inp["line_bytes"] / 1e6, len(inp["headers"]),
                               inp["headers_bytes"] / 1e6, len(inp["f4_files"])),
        "idle: CPU time unchanged for %.2f s, polled every %.2f s, cap %.0f s; "
        "%d runs each, medians; %d keys a batch, %d ms apart" % (
            ctx.opts.quiet, ctx.opts.poll, ctx.opts.cap, ctx.opts.repeat, ctx.opts.keys,
            ctx.opts.key_delay),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True, help="a private folder for inputs and settings")
    parser.add_argument("--repeat", type=int, default=None, help="runs of each case (3; 1 with --quick)")
    parser.add_argument("--quick", action="store_true", help="smaller files, for a fast try")
    parser.add_argument("--only", default=None, help="run the cases whose names match this regular expression")
    parser.add_argument("--cap", type=float, default=None, help="seconds before a case counts as hung (120; 40 with --quick)")
    # Longer than the editor's journal waits after the last change (1 s) before
    # it writes: a shorter quiet time counts that write in some runs and not
    # in others.
    parser.add_argument("--quiet", type=float, default=1.5, help="seconds of unchanged CPU time that count as idle")
    parser.add_argument("--poll", type=float, default=0.05)
    parser.add_argument("--keys", type=int, default=20, help="keys a batch, for keys that cost little")
    parser.add_argument("--key-delay", type=int, default=100, help="ms between the keys of a batch")
    parser.add_argument("--geometry", default="1200x800+0+0")
    parser.add_argument("--phrase", default="define", help="what Find in Open Files looks for")
    parser.add_argument("--shots", default=None, help="a folder for screenshots of the dialogs")
    parser.add_argument("--f4-shot", default="/tmp/window_bench_f4.png")
    opts = parser.parse_args()
    if opts.repeat is None:
        opts.repeat = 1 if opts.quick else 3
    if opts.cap is None:
        opts.cap = 40.0 if opts.quick else 120.0
    opts.repeat = max(1, opts.repeat)
    if opts.shots:
        os.makedirs(opts.shots, exist_ok=True)
    only = re.compile(opts.only, re.IGNORECASE) if opts.only else None

    def wanted(*cases):
        return only is None or any(only.search(c) for c in cases)

    inputs_dir = tempfile.mkdtemp(prefix="inputs-", dir=opts.work)
    try:
        log("making the input files in", inputs_dir)
        inputs = make_inputs(inputs_dir, opts.quick)
        ctx = Context(opts.program, opts.work, opts, inputs)
        header = machine_lines(ctx)
        for line in header:
            log(line)
        rows = []  # (case, editor summary, peer name, peer summary)
        extra = []

        def add(case, runs, peer_name=None, peer=None, memory=False):
            if wanted(case):
                rows.append((case, summary(runs, case), peer_name, peer, memory))

        R = opts.repeat
        for ext in ("txt", "json"):
            case = "open bracket " + ext
            if wanted(case):
                runs = repeat_scenario(ctx, case, scenario_bracket(ctx, ext))
                peer = median_peer(R, lambda: vim_open(ctx, inputs["bracket_" + ext]))
                add(case, runs, "vim open", peer, memory=True)

        for case, find, repl, regex, sed_expr in (
                ('replace-all ^ -> "// " 10MB', "^", "// ", True, "s|^|// |"),
                ("replace-all void -> VOID_T 10MB", "void", "VOID_T", False, "s/void/VOID_T/g")):
            if wanted(case):
                runs = repeat_scenario(ctx, case, scenario_replace(ctx, case, find, repl, regex))
                peer = median_peer(R, lambda: peer_sed(ctx, sed_expr))
                add(case, runs, "sed -i '%s'" % sed_expr, peer)

        case = "F4 on empty line, 173 files"
        if wanted(case):
            runs = repeat_scenario(ctx, case, scenario_f4(ctx))
            add(case, runs)

        case = "F4 on size_t, %d headers" % len(inputs["lookup_files"])
        if wanted(case):
            runs = repeat_scenario(ctx, case, scenario_lookup(ctx, case))
            words = inputs["lookup_word"]
            peer = median_peer(R, lambda: peer_rg_word(ctx, words, inputs["lookup_files"]))
            add(case, runs, "rg -n -w " + words, peer)

        cases = ("10MB line: open", "10MB line: key at start")
        if wanted(*cases):
            runs = repeat_scenario(ctx, "10MB line", scenario_long_line(ctx))
            line = inputs["line"]
            add(cases[0], runs, "vim open", median_peer(R, lambda: vim_open(ctx, line)), memory=True)
            if wanted(cases[1]):
                name, peer = vim_peer("vim key", vim_cost(
                    ctx, line, ["normal! gg0", "redraw"], ["normal! ix", "redraw"], R))
                add(cases[1], runs, name, peer)

        cases = ("50MB: open to idle", "50MB: Ctrl+End after idle", "50MB: key at end",
                 "50MB: key at top", "50MB: key at end after a key at top")
        if wanted(*cases):
            runs = repeat_scenario(ctx, "50MB", scenario_fifty(ctx))
            big = inputs["c50"]
            peers = {}
            if wanted(cases[0]):
                peers[cases[0]] = ("vim open", median_peer(R, lambda: vim_open(ctx, big)))
            if wanted(cases[1]):
                # G alone cannot be repeated: G then gg, halved.
                peers[cases[1]] = vim_peer("vim (G+gg)/2", vim_cost(
                    ctx, big, [], ["normal! G", "redraw", "normal! gg", "redraw"], R, per=2,
                    first=4))
            end_key = top_key = None
            if wanted(cases[2], "ratio"):
                peers[cases[2]] = vim_peer("vim key", vim_cost(
                    ctx, big, ["normal! G$", "redraw"], ["normal! Ax", "redraw"], R))
                end_key = peers[cases[2]][1]["cpu"]
            if wanted(cases[3], "ratio"):
                peers[cases[3]] = vim_peer("vim key", vim_cost(
                    ctx, big, ["normal! gg0", "redraw"], ["normal! ix", "redraw"], R))
                top_key = peers[cases[3]][1]["cpu"]
            if wanted(cases[4]):
                peers[cases[4]] = vim_peer("vim key", vim_cost(
                    ctx, big, ["normal! ggix", "redraw", "normal! G$", "redraw"],
                    ["normal! Ax", "redraw"], R))
            for case in cases:
                name, peer = peers.get(case, (None, None))
                add(case, runs, name, peer, memory=(case == cases[0]))
            top = summary(runs, cases[3])
            end = summary(runs, cases[2])
            if wanted(cases[2], cases[3], "ratio"):
                if top and end and "hang" not in top and "hang" not in end and end["cpu"] > 0:
                    mine = "%.2f" % (top["cpu"] / end["cpu"])
                else:
                    mine = "-"
                theirs = ("%.2f" % (top_key / end_key)) if (top_key and end_key and end_key > 0) else "-"
                extra.append("50MB: a key at the top costs %s times a key at the end (Vim: %s)"
                             % (mine, theirs))

        if wanted(*RECOVER_CASES):
            runs = repeat_scenario(ctx, "recover", scenario_recover(ctx))
            # Vim opening the same 200 MB of text from a file.
            same = os.path.join(inputs_dir, "two_hundred.c")
            with open(ctx.inputs["c50"], "rb") as f:
                fifty = f.read()
            with open(same, "wb") as f:
                f.write(fifty * 4)
            peer = median_peer(R, lambda: vim_open(ctx, same))
            add(RECOVER_CASES[0], runs, memory=True)
            add(RECOVER_CASES[1], runs, "vim open (same text)", peer, memory=True)
            os.remove(same)

        case = "find in open files, 400 headers"
        if wanted(case):
            runs = repeat_scenario(ctx, case, scenario_find_in_files(ctx, opts.phrase))
            peer = median_peer(R, lambda: peer_rg(ctx, opts.phrase))
            add(case, runs, "rg -n %s FILES" % opts.phrase, peer)

        print_table(header, rows, extra)
        return 0
    except SetupError as e:
        print("window_bench: %s" % e, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(inputs_dir, ignore_errors=True)


def print_table(header, rows, extra):
    print()
    for line in header:
        print(line)
    print()
    widths = (38, 11, 9, 8, 26, 9, 8, 9)
    titles = ("case", "editor CPU", "wall", "peak MB", "peer", "peer CPU", "peer MB", "ratio")
    line = "  ".join(t.ljust(w) if i in (0, 4) else t.rjust(w)
                     for i, (t, w) in enumerate(zip(titles, widths)))
    print(line)
    print("-" * len(line))
    notes = []
    for case, mine, peer_name, peer, memory in rows:
        if mine is None:
            print("%s  not run: the editor was killed earlier in its scenario" % case.ljust(widths[0]))
            if peer:
                print("%s  %s: %s s" % ("".ljust(widths[0]), peer_name, fmt(peer["cpu"], 4)))
            continue
        elif "hang" in mine:
            print("%s  %s; CPU so far %s s, %s s wall" % (
                case.ljust(widths[0]), mine["hang"], fmt(mine["cpu"], 2), fmt(mine["wall"], 1)))
            if peer:
                print("%s  %s: %s s" % ("".ljust(widths[0]), peer_name, fmt(peer["cpu"], 4)))
            continue
        else:
            cells = [case, fmt(mine["cpu"], 4), fmt(mine["wall"], 3),
                     mib(mine.get("hwm")) if memory else ""]
            if mine.get("note"):
                notes.append("%s: %s" % (case, mine["note"]))
        if peer:
            ratio = "-"
            if mine and "hang" not in mine and peer["cpu"] > 0:
                ratio = "%.1fx" % (mine["cpu"] / peer["cpu"])
            elif peer["cpu"] <= 0:
                ratio = "n/a"
            cells += [peer_name, fmt(peer["cpu"], 4),
                      mib(peer.get("rss")) if memory and peer.get("rss") else "", ratio]
            if peer.get("note"):
                notes.append("%s: %s %s" % (case, peer_name, peer["note"]))
        else:
            cells += ["(no peer)", "", "", ""]
        print("  ".join(c.ljust(w) if i in (0, 4) else c.rjust(w)
                        for i, (c, w) in enumerate(zip(cells, widths))))
    print()
    print("CPU in seconds (user + system); wall: seconds from the key (or the start) to the")
    print("last change of CPU time; peak MB: the editor's VmHWM at idle; peer MB: max RSS.")
    print("Vim keys: CPU of runs with the keys (x count) less runs without, over the count.")
    print("The kernel counts CPU time in steps of %.3f s; a figure per key is a batch's over" % (1 / CLOCK_TICKS))
    print("its keys, so 0 means less than one step for the whole batch or the single key.")
    for line in extra:
        print(line)
    for line in notes:
        print(line)
    sys.stdout.flush()


if __name__ == "__main__":
    sys.exit(main())
