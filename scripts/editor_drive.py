"""Drives a release editor under Xvfb through its control server, for the scripts that time it.

Makes the page-of-rectangles fixtures, starts the editor on one with its own home and settings folders,
and sends requests line by line on one connection.
"""

import contextlib
import json
import os
import random
import re
import shutil
import socket
import subprocess
import tempfile
import time


def page_of_rectangles(path, count, side=10, seed=7, near=None):
    """A document of one white page with `count` rectangles of `side` units on a square grid; with `near`,
    the first `near` on their own grid from the origin and the rest on another far beyond it."""
    rng = random.Random(seed)
    nodes = {
        "1": {"background": {"a": 1.0, "b": 1.0, "g": 1.0, "r": 1.0}, "children": [], "flows": [],
              "guides": [], "height": 0.0, "id": 1, "name": "Page 1", "type": "page", "width": 0.0},
    }
    pitch = side * 2
    for i in range(count):
        nid = i + 2
        nodes["1"]["children"].append(nid)
        if near is None or i < near:
            per_row, at, offset = max(1, int((near or count) ** 0.5)), i, 0.0
        else:
            per_row, at, offset = max(1, int((count - near) ** 0.5)), i - near, 100000.0
        nodes[str(nid)] = {
            "fills": [{"blend": "normal", "opacity": 1.0, "type": "solid", "visible": True,
                       "color": {"a": 1.0, "r": rng.random(), "g": rng.random(), "b": rng.random()}}],
            "height": float(side), "id": nid, "name": "Rectangle", "parent": 1,
            "transform": [1.0, 0.0, 0.0, 1.0, offset + at % per_row * pitch, offset + at // per_row * pitch],
            "type": "rectangle", "width": float(side)}
    doc = {"comments": [], "current_page": 1, "document_colors": [], "format": "pelto", "imageIndex": [],
           "name": "Rectangles", "next_id": count + 2, "nodes": nodes, "pages": [1], "styles": [],
           "variables": {"collections": [], "variables": []}, "version": 1}
    with open(path, "w") as f:
        json.dump(doc, f)


def load_report():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


class Editor:
    def __init__(self, program, document, screen="1440x900x24", extra_env=None):
        self.folders = tempfile.mkdtemp(prefix="pelto-drive-")
        env = dict(os.environ)
        for name in ("home", "config", "state", "data", "cache", "runtime", "tmp"):
            os.makedirs(os.path.join(self.folders, name), mode=0o700)
        env.update({
            "HOME": self.folders + "/home", "XDG_CONFIG_HOME": self.folders + "/config",
            "XDG_STATE_HOME": self.folders + "/state", "XDG_DATA_HOME": self.folders + "/data",
            "XDG_CACHE_HOME": self.folders + "/cache", "XDG_RUNTIME_DIR": self.folders + "/runtime",
            "TMPDIR": self.folders + "/tmp", "GSETTINGS_BACKEND": "memory", "LIBGL_ALWAYS_SOFTWARE": "1",
            "BRENDOSTA_NO_SYSTEM_FONTS": "1",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/pelto-drive-has-no-session-bus"})
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.update(extra_env or {})
        self.err = open(os.path.join(self.folders, "stderr"), "w+")
        self.proc = subprocess.Popen(
            ["xvfb-run", "-a", "-s", "-screen 0 " + screen, program, "--control", "0", document],
            env=env, stdout=subprocess.DEVNULL, stderr=self.err, start_new_session=True)
        port = None
        deadline = time.time() + 120
        while port is None and time.time() < deadline:
            self.err.seek(0)
            m = re.search(r"listening on 127\.0\.0\.1:(\d+)", self.err.read())
            if m:
                port = int(m.group(1))
            elif self.proc.poll() is not None:
                break
            else:
                time.sleep(0.05)
        if port is None:
            self.close()
            raise RuntimeError("the editor opened no control port")
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.pending = b""
        self.next_id = 1

    def call(self, method, params=None):
        self.sock.sendall((json.dumps({"id": self.next_id, "method": method, "params": params or {}}) +
                           "\n").encode())
        self.next_id += 1
        while b"\n" not in self.pending:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise RuntimeError("the editor closed the connection")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return json.loads(line)

    def execute(self, command, params=None):
        return self.call("engine.execute", {"command": command, "params": params or {}})

    def wait_idle(self, limit=120):
        """Until the canvas shows a refined image, twice in a row a little apart."""
        deadline = time.time() + limit
        seen = 0
        while time.time() < deadline:
            canvas = self.call("ui.inspect", {}).get("result", {}).get("canvas", {})
            seen = seen + 1 if canvas.get("quality") == "refined" else 0
            if seen >= 2:
                return canvas
            time.sleep(0.05)
        return None

    def close(self):
        try:
            self.sock.close()
        except Exception:
            pass
        try:
            os.killpg(self.proc.pid, 15)
            self.proc.wait(20)
        except Exception:
            pass
        shutil.rmtree(self.folders, ignore_errors=True)


@contextlib.contextmanager
def editors_on_rectangles(program, sizes, prefix, near=None):
    """An editor on a page of `n` rectangles for each `n` of `sizes`, closed with their fixtures after;
    `near`: as page_of_rectangles takes it."""
    folder = tempfile.mkdtemp(prefix=prefix)
    editors = {}
    try:
        for n in sizes:
            path = os.path.join(folder, "rects-%d.json" % n)
            page_of_rectangles(path, n, near=near)
            editors[n] = Editor(program, path)
        yield editors
    finally:
        for e in editors.values():
            e.close()
        shutil.rmtree(folder, ignore_errors=True)
