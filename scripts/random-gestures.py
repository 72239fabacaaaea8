#!/usr/bin/env python3
"""Random gestures on the real editor under Xvfb for a set time: clicks, double clicks, drags, wheel turns,
keys with and without modifiers, typing and menu rows, on a pricing page with a component, its text and
boolean properties and instances of it. Each gesture is drawn from a generator seeded with --seed, so a
failure is replayed by running the script again with that seed.

A second client asks for the whole document and every layer of the page all the while, as an automation
client beside a person would. A failure is the editor's process ending, an "Internal error" toast or
answer, or the control server not answering within --answer-seconds. It prints the seed, the number of the gesture and the last gestures,
and exits 1; a clean run prints the number of gestures and exits 0.

    scripts/random-gestures.py --program build/dev/apps/brendosta/brendosta --seconds 60 --seed 1
"""

import argparse
import json
import os
import random
import re
import socket
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor_drive  # noqa: E402

WIDTH, HEIGHT = 1440, 900

# Menu rows that stay within the window: no file pickers, no quitting, no windows of their own.
MENU_ROWS = [
    "edit.undo", "edit.redo", "edit.copy", "edit.cut", "edit.paste", "edit.pasteOver", "edit.duplicate",
    "edit.delete", "edit.copyProperties", "edit.pasteProperties", "select.all", "select.none",
    "select.inverse", "select.children", "select.parent", "select.next", "select.previous",
    "select.sameInstance", "object.group", "object.ungroup", "object.frameSelection", "object.toggleVisible",
    "object.toggleLock", "object.flipH", "object.rotateLeft", "object.removeFill", "object.rename",
    "component.create", "component.detach", "component.resetInstance", "component.goToMain",
    "component.pushChanges", "layout.add", "layout.remove", "align.left", "align.vcenter",
    "distribute.horizontal", "arrange.front", "arrange.back", "arrange.tidy", "text.bold", "text.sizeUp",
    "text.alignCenter", "text.caseUpper", "text.bulletList", "view.zoomFit", "view.zoomIn", "view.zoomOut",
    "view.zoomSelection", "view.layers", "view.assets", "view.design", "view.prototype", "view.outlines",
    "view.rulers", "view.themeDark", "view.themeLight", "tool.move", "tool.frame", "tool.rectangle",
    "tool.ellipse", "tool.text", "tool.pen", "tool.hand", "file.export", "edit.findReplace",
]
KEYS = ["Escape", "Enter", "Tab", "Backspace", "Delete", "Left", "Right", "Up", "Down", "Space", "Home", "End",
        "PageUp", "PageDown", "A", "C", "D", "E", "F", "G", "K", "O", "R", "T", "V", "X", "Z", "1", "2", "0",
        "Equals", "Minus", "OpenBracket", "CloseBracket", "Period", "Comma", "Slash", "F2"]
TEXTS = ["€9", "Pro", "", "50", "30\t", "Plan card", "Ünïcødé", "0.5", "-12", "🙂"]
# Commands of the engine that a designer reaches through the panels, with the pricing page's layers.
ENGINE_STEPS = ["proto.present", "view.devMode", "view.devMode", "component.properties", "inspect.properties",
                "instance.setProperties", "text.set", "edit.undo", "select.set", "select.set", "text.edit.begin"]


class Failure(Exception):
    pass


def pricing_page(e):
    """A row with a "Plan card" component (a text property bound to its price, a boolean one made from its
    badge's visibility and renamed) and two instances of it beside it, as the session that aborted made."""
    def run(command, params):
        answer = e.execute(command, params)
        if "error" in answer:
            raise RuntimeError("%s: %s" % (command, answer["error"]))
        return answer.get("result", {})

    row = run("frame.create", {"name": "Row", "x": 40, "y": 40, "width": 720, "height": 260})["id"]
    card = run("frame.create", {"name": "Plan card", "x": 0, "y": 0, "width": 200, "height": 240,
                                "parent": row})["id"]
    price = run("text.create", {"characters": "€9", "x": 16, "y": 16, "parent": card})["id"]
    run("text.create", {"characters": "Basic", "x": 16, "y": 60, "parent": card})
    badge = run("shape.rectangle", {"name": "Badge", "x": 120, "y": 16, "width": 60, "height": 20,
                                    "parent": card})["id"]
    run("component.create", {"ids": [card]})
    run("component.addProperty", {"id": card, "name": "Price", "type": "text"})
    run("component.bindProperty", {"layer": price, "property": "Price"})
    run("component.addProperty", {"id": badge, "name": "Badge", "type": "boolean"})
    run("component.editProperty", {"id": card, "name": "Badge", "newName": "Featured"})
    instances = [run("instance.create", {"component": card, "parent": row})["id"] for _ in range(2)]
    run("layout.add", {"ids": [row]})
    run("view.zoomFit", {})
    every = []
    pending = [e.call("node.get", {"id": row, "depth": 4}).get("result", {})]
    while pending:
        layer = pending.pop()
        if "id" in layer:
            every.append(layer["id"])
        pending.extend(layer.get("children", []))
    return {"row": row, "card": card, "price": price, "badge": badge, "instances": instances, "every": every}


def point(rng):
    return [round(rng.uniform(0, WIDTH - 1), 1), round(rng.uniform(0, HEIGHT - 1), 1)]


def gesture(rng, layers):
    """One gesture: the control request(s) it sends, as (method, params) pairs."""
    kind = rng.choices(["click", "double", "drag", "wheel", "key", "chord", "type", "menu", "engine"],
                       [30, 6, 14, 5, 14, 8, 6, 10, 4])[0]
    if kind == "click":
        at = point(rng)
        button = rng.choice(["primary", "primary", "primary", "secondary"])
        return [("ui.input", {"events": [{"move": at}, {"down": at, "button": button},
                                         {"up": at, "button": button}]})]
    if kind == "double":
        at = point(rng)
        return [("ui.input", {"events": [{"move": at}, {"down": at}, {"up": at}, {"down": at, "clicks": 2},
                                         {"up": at}]})]
    if kind == "drag":
        a, b = point(rng), point(rng)
        moves = [{"move": [a[0] + (b[0] - a[0]) * i / 6, a[1] + (b[1] - a[1]) * i / 6]} for i in range(1, 7)]
        return [("ui.input", {"events": [{"move": a}, {"down": a}] + moves + [{"up": b}]})]
    if kind == "wheel":
        return [("ui.input", {"events": [{"move": point(rng)},
                                         {"scroll": [0, rng.choice([-3, -1, 1, 3])]}]})]
    if kind == "key":
        return [("ui.input", {"events": [{"key": rng.choice(KEYS)}]})]
    if kind == "chord":
        mods = rng.choice([{"ctrl": True}, {"shift": True}, {"ctrl": True, "shift": True}, {"alt": True}])
        return [("ui.input", {"events": [dict(mods, key=rng.choice(KEYS))]})]
    if kind == "type":
        return [("ui.input", {"events": [{"text": rng.choice(TEXTS)}]})]
    if kind == "menu":
        return [("ui.menu.invoke", {"id": rng.choice(MENU_ROWS)})]
    command = rng.choice(ENGINE_STEPS)
    instance = rng.choice(layers["instances"])
    params = {
        "component.properties": {"id": layers["card"]},
        "inspect.properties": {"id": rng.choice([layers["card"], layers["price"], instance])},
        "instance.setProperties": {"ids": [instance],
                                   "properties": rng.choice([{"Price": "€19"}, {"Featured": False}])},
        "text.set": {"id": layers["price"], "characters": rng.choice(["", "€29"])},
        "select.set": {"ids": [rng.choice(layers["every"])]},
        "text.edit.begin": {"id": rng.choice(layers["every"])},
    }.get(command, {})
    return [("engine.execute", {"command": command, "params": params})]


def check_answer(answer, what):
    error = answer.get("error")
    text = error if isinstance(error, str) else json.dumps(error) if error else ""
    if "internal error" in text.lower():
        raise Failure("%s answered %s" % (what, text))


def check_editor(e):
    if e.proc.poll() is not None:
        raise Failure("the editor ended (exit %s)" % e.proc.returncode)
    state = e.call("ui.inspect", {})
    check_answer(state, "ui.inspect")
    toast = (state.get("result") or {}).get("toast") or ""
    if "Internal error" in toast:
        raise Failure("the toast says: %s" % toast)
    check_answer(e.call("document.inspect", {}), "document.inspect")


class Inspector(threading.Thread):
    """A second client of the control server asking for `document.inspect` and each layer's `node.get`
    while the gestures go on, as an automation client beside a person would; the first failure is kept."""

    def __init__(self, e, layers, answer_seconds):
        super().__init__(daemon=True)
        e.err.flush()
        e.err.seek(0)
        port = int(re.search(r"listening on 127\.0\.0\.1:(\d+)", e.err.read()).group(1))
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=answer_seconds)
        self.layers = layers
        self.stop = threading.Event()
        self.failure = None
        self.pending = b""
        self.next_id = 1

    def call(self, method, params):
        self.sock.sendall((json.dumps({"id": self.next_id, "method": method, "params": params}) + "\n").encode())
        self.next_id += 1
        while b"\n" not in self.pending:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise Failure("the editor closed the inspecting connection")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return json.loads(line)

    def run(self):
        try:
            while not self.stop.is_set():
                check_answer(self.call("document.inspect", {"depth": 8}), "document.inspect")
                for layer in self.layers["every"]:
                    check_answer(self.call("node.get", {"id": layer}), "node.get %d" % layer)
                time.sleep(0.05)
        except socket.timeout:
            self.failure = "the control server did not answer the inspecting client"
        except (Failure, OSError, ValueError) as failure:
            if not self.stop.is_set():
                self.failure = str(failure) or type(failure).__name__
        finally:
            self.sock.close()


def stderr_tail(e, lines=15):
    try:
        e.err.flush()
        e.err.seek(0)
        return "".join(e.err.readlines()[-lines:])
    except Exception:
        return ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the brendosta program")
    parser.add_argument("--seconds", type=float, default=60, help="how long to run (default 60)")
    parser.add_argument("--seed", type=int, default=None, help="the seed (default: one drawn at random)")
    parser.add_argument("--answer-seconds", type=float, default=60,
                        help="how long the control server may take to answer (default 60)")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    rng = random.Random(seed)
    if not editor_drive.shutil.which("xvfb-run"):
        print("random gestures: no xvfb-run, skipped")
        return 0

    folder = tempfile.mkdtemp(prefix="pelto-gestures-")
    document = os.path.join(folder, "start.json")
    editor_drive.page_of_rectangles(document, 0)
    e = None
    done = 0
    recent = []
    try:
        e = editor_drive.Editor(args.program, document, screen="%dx%dx24" % (WIDTH, HEIGHT))
        e.sock.settimeout(args.answer_seconds)
        layers = pricing_page(e)
        inspector = Inspector(e, layers, args.answer_seconds)
        inspector.start()
        end = time.time() + args.seconds
        try:
            while time.time() < end:
                for method, params in gesture(rng, layers):
                    recent = (recent + [json.dumps([method, params], ensure_ascii=False)])[-8:]
                    check_answer(e.call(method, params), method)
                done += 1
                if inspector.failure:
                    raise Failure(inspector.failure)
                if done % 5 == 0:
                    check_editor(e)
            check_editor(e)
        finally:
            inspector.stop.set()
            inspector.join(args.answer_seconds)
        if inspector.failure:
            raise Failure(inspector.failure)
    except (Failure, socket.timeout, RuntimeError, OSError, ValueError) as failure:
        what = str(failure) or type(failure).__name__
        if isinstance(failure, socket.timeout):
            what = "the control server did not answer within %g s" % args.answer_seconds
        elif e is not None and e.proc.poll() is not None and not isinstance(failure, Failure):
            what = "the editor ended (exit %s): %s" % (e.proc.returncode, what)
        print("random gestures FAILED with seed %d after %d gestures: %s" % (seed, done, what))
        print("the last gestures:")
        for line in recent:
            print("  " + line)
        if e is not None:
            tail = stderr_tail(e)
            if tail:
                print("the editor's last lines:\n" + tail)
        print("replay: %s --program %s --seconds %g --seed %d" % (sys.argv[0], args.program, args.seconds, seed))
        return 1
    finally:
        if e is not None:
            e.close()
        editor_drive.shutil.rmtree(folder, ignore_errors=True)
    print("random gestures: %d gestures in %g s with seed %d, nothing found" % (done, args.seconds, seed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
