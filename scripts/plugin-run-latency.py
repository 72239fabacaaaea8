#!/usr/bin/env python3
"""How live the editor stays while a control client's `engine.execute plugin.run` spends the default fuel
budget: one client starts the run (answered when the run ends), another sends `ui.inspect` one after
another with a short random pause between, and the time to each answer and the frames drawn are taken
until the run ends. The same is done with no run for comparison. Mixes: an endless branch loop, and an
endless loop of `view.get` calls. Prints each run with the machine's load, then the medians and worst
answer times and the frames a second.

    scripts/plugin-run-latency.py build/release/apps/brendosta/brendosta [--runs 3]
"""

import argparse
import base64
import os
import random
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor_drive  # noqa: E402

MIXES = {
    "branch loop": """(module
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param i32) (result i32) (loop $l (br $l)) (i32.const 0)))""",
    "view.get calls": """(module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "view.get")
  (data (i32.const 64) "{}")
  (func (export "brendosta_run") (param i32) (result i32)
    (loop $l (drop (call $call (i32.const 0) (i32.const 8) (i32.const 64) (i32.const 2))) (br $l))
    (i32.const 0)))""",
    "select.all calls": """(module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "select.all")
  (data (i32.const 64) "{}")
  (func (export "brendosta_run") (param i32) (result i32)
    (loop $l (drop (call $call (i32.const 0) (i32.const 10) (i32.const 64) (i32.const 2))) (br $l))
    (i32.const 0)))""",
}


def wasm_of(text):
    with tempfile.TemporaryDirectory(prefix="pelto-latency-") as folder:
        src, out = os.path.join(folder, "m.wat"), os.path.join(folder, "m.wasm")
        with open(src, "w") as f:
            f.write(text)
        subprocess.run(["wat2wasm", src, "-o", out], check=True)
        with open(out, "rb") as f:
            return f.read()


def import_plugin(editor, plugin_id, wasm):
    manifest = {"api": 3, "commands": [{"id": "go", "label": "Go"}], "id": plugin_id, "main": "m.wasm",
                "name": plugin_id, "permissions": {"access": "write"}, "version": "1.0"}
    answer = editor.execute("plugin.import", {"manifest": manifest, "wasm": base64.b64encode(wasm).decode()})
    if not answer.get("ok"):
        raise RuntimeError("import failed: %s" % answer)


def second_client(editor):
    """Another connection to the same editor, with the same `call`."""
    other = editor_drive.Editor.__new__(editor_drive.Editor)
    other.sock = __import__("socket").create_connection(editor.sock.getpeername())
    other.pending = b""
    other.next_id = 1
    return other


def sample(editor, until, rng):
    """`ui.inspect` answer times (ms) until `until()`, and the frames a second meanwhile."""
    times = []
    first = editor.call("ui.inspect")["result"]["framesDrawn"]
    start = time.perf_counter()
    while not until():
        time.sleep(rng.uniform(0, 0.02))
        t = time.perf_counter()
        frames = editor.call("ui.inspect")["result"]["framesDrawn"]
        times.append((time.perf_counter() - t) * 1000)
    return times, (frames - first) / (time.perf_counter() - start) if times else 0


def one_run(editor, plugin_id, rng):
    other = second_client(editor)
    done = threading.Event()
    answer = {}

    def run():
        answer["r"] = other.execute("plugin.run", {"id": plugin_id})
        done.set()

    thread = threading.Thread(target=run)
    started = time.perf_counter()
    thread.start()
    # Sampled once the run is under way.
    while not editor.call("ui.inspect")["result"].get("pluginRun") and not done.is_set():
        pass
    times, fps = sample(editor, done.is_set, rng)
    thread.join()
    other.sock.close()
    error = answer["r"].get("error", "")
    if "instruction budget" not in error:
        print("the run did not end on its budget: %s" % answer["r"], flush=True)
    return times, fps, time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rectangles", type=int, default=10000, help="on the page the editor shows")
    args = parser.parse_args()
    rng = random.Random(7)
    rows = {name: {"ms": [], "worst": [], "fps": [], "s": []} for name in ["no run"] + list(MIXES)}
    with editor_drive.editors_on_rectangles(args.program, [args.rectangles], "pelto-latency-") as editors:
        e = editors[args.rectangles]
        e.wait_idle()
        for i, (name, text) in enumerate(MIXES.items()):
            import_plugin(e, "bench.mix%d" % i, wasm_of(text))
        for run in range(args.runs):
            load = editor_drive.load_report()
            end = time.perf_counter() + 3
            times, fps = sample(e, lambda: time.perf_counter() > end, rng)
            results = {"no run": (times, fps, 3.0)}
            for i, name in enumerate(MIXES):
                results[name] = one_run(e, "bench.mix%d" % i, rng)
            for name, (times, fps, seconds) in results.items():
                r = rows[name]
                r["ms"].append(statistics.median(times))
                r["worst"].append(max(times))
                r["fps"].append(fps)
                r["s"].append(seconds)
                print("run %d load %s  %-15s ui.inspect median %6.1f ms  worst %6.1f ms  (%d answers)  "
                      "%5.1f frames/s  %.2f s" % (run, load, name, statistics.median(times), max(times),
                                                  len(times), fps, seconds), flush=True)
    print("medians of %d runs:" % args.runs)
    for name, r in rows.items():
        print("  %-15s ui.inspect median %6.1f ms  worst %6.1f ms  %5.1f frames/s  run %.2f s" % (
            name, statistics.median(r["ms"]), max(r["worst"]), statistics.median(r["fps"]),
            statistics.median(r["s"])))


if __name__ == "__main__":
    main()
