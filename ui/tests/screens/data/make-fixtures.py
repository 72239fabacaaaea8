#!/usr/bin/env python3
"""Writes the screenshot suite's fixture documents into this folder by running the editor with a control
port under its own Xvfb: each fixture is a new file built with engine commands, then saved.

Usage: make-fixtures.py BRENDOSTA [fixture...]   (default: every fixture)
The screens' steps name layers by id, so a fixture's commands must keep making the same ids."""
import json, os, re, socket, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))


class Editor:
    def __init__(self, exe):
        self.display = ":%d" % (300 + os.getpid() % 500)
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.8)
        state = tempfile.mkdtemp(prefix="pelto-fixtures-")
        env = dict(os.environ, DISPLAY=self.display, XDG_CONFIG_HOME=state, XDG_STATE_HOME=state,
                   XDG_DATA_HOME=state, HOME=state, BRENDOSTA_NO_SYSTEM_FONTS="1", ASAN_OPTIONS="detect_leaks=0")
        self.proc = subprocess.Popen([exe, "--control", "0"], env=env, stderr=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, text=True)
        port = None
        start = time.time()
        while time.time() - start < 60:
            line = self.proc.stderr.readline()
            m = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
            if m:
                port = int(m.group(1))
                break
        if port is None:
            self.close()
            sys.exit("the editor did not start")
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.file = self.sock.makefile("rw")

    def call(self, method, params):
        self.file.write(json.dumps({"id": 1, "method": method, "params": params}) + "\n")
        self.file.flush()
        answer = json.loads(self.file.readline())
        if not answer.get("ok"):
            sys.exit("%s %s: %s" % (method, json.dumps(params), json.dumps(answer)))
        return answer.get("result")

    def run(self, command, **params):
        return self.call("engine.execute", {"command": command, "params": params})

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except Exception:
            self.proc.kill()
        self.xvfb.kill()


def created(result):
    return result["id"] if isinstance(result, dict) and "id" in result else result["ids"][0]


def s1_design(e):
    # A card with vertical auto layout holding a title and a body text; the title is layer 4.
    frame = created(e.run("frame.create", x=80, y=80, width=320, height=200, name="Card"))
    title = created(e.run("text.create", text="Quarterly report", x=16, y=16, parent=frame,
                          props={"fontSize": 24}))
    e.run("text.create", text="Revenue grew in every region.", x=16, y=56, parent=frame)
    e.run("layout.add", ids=[frame], direction="vertical")
    print("s1 title", title)


def s2_gradient(e):
    # A rectangle (layer 3) filled with a three-stop linear gradient, and paint styles in two folders.
    rect = created(e.run("shape.rectangle", x=120, y=120, width=320, height=200, name="Hero"))
    e.run("node.set", ids=[rect], props={"fills": [
        {"type": "linearGradient", "stops": ["#FF5C33", "#FAC833", "#3380F2"]}]})
    for name, colour in [("Brand/Primary", "#1E6BF0"), ("Brand/Accent", "#FF5C33"),
                         ("Neutral/Ink", "#1D1D1F"), ("Neutral/Paper", "#F5F5F7")]:
        e.run("style.create", type="paint", name=name,
              value=[{"type": "solid", "color": hex_colour(colour)}])
    print("s2 rect", rect)


def hex_colour(text):
    v = int(text[1:], 16)
    return {"r": (v >> 16 & 255) / 255, "g": (v >> 8 & 255) / 255, "b": (v & 255) / 255, "a": 1}


def s3_variables(e):
    e.run("variable.createCollection", name="Brand", modes=["Light", "Dark", "High contrast"])
    e.run("variable.createCollection", name="Spacing", modes=["Default"])
    e.run("variable.create", collection="Brand", name="color/brand", type="color",
          values={"Light": "#1E6BF0", "Dark": "#5B9BFF", "High contrast": "#0040C0"})
    e.run("variable.create", collection="Brand", name="color/surface", type="color",
          values={"Light": "#FFFFFF", "Dark": "#1D1D1F", "High contrast": "#000000"})
    e.run("variable.create", collection="Brand", name="color/link", type="color",
          values={"Light": "#1E6BF0", "Dark": "#5B9BFF", "High contrast": "#0040C0"})
    e.run("variable.set", variable="color/link", mode="Dark", value={"alias": "color/brand"})
    e.run("variable.create", collection="Spacing", name="space/m", type="number", value=16)
    e.run("variable.create", collection="Spacing", name="space/l", type="number", value=24)


def s4_home(name, shapes):
    def make(e):
        frame = created(e.run("frame.create", x=0, y=0, width=400, height=300, name=name))
        for i, (kind, colour) in enumerate(shapes):
            made = created(e.run("shape." + kind, x=40 + 110 * i, y=90, width=90, height=90, parent=frame))
            e.run("node.set", ids=[made], props={"fills": [{"type": "solid", "color": hex_colour(colour)}]})
    return make


def s5_prototype(e):
    # Two phone frames (layers 3 and 4) and a tap on the first that navigates to the second.
    home = created(e.run("frame.create", preset="iPhone 16", x=0, y=0, name="Home"))
    details = created(e.run("frame.create", preset="iPhone 16", x=480, y=0, name="Details"))
    e.run("proto.interaction.add", id=home, trigger={"type": "onClick"},
          action={"type": "navigate", "dest": details}, transition={"type": "dissolve"}, durationMs=300)
    e.run("proto.settings", device="iPhone 16")
    print("s5 home", home)


def s6_comments(e):
    e.run("frame.create", x=0, y=0, width=800, height=600, name="Landing")
    # The comments are added by the screen itself, so that their times stay "now".


def s9_assets(e):
    # Fifty components of frames holding a shape each, in three folders, for the assets grid.
    kinds = ["ellipse", "star", "polygon", "rectangle"]
    sizes = [(80, 80), (120, 60), (160, 48), (60, 120)]
    for i in range(50):
        w, h = sizes[i % 4]
        frame = created(e.run("frame.create", x=(i % 10) * 200, y=(i // 10) * 200, width=w, height=h,
                              name="%s/Item %02d" % (["Icons", "Buttons", "Cards"][i % 3], i + 1)))
        e.run("node.set", ids=[frame], props={"fills": [{"type": "solid", "color": hex_colour(
            "#%02X%02X%02X" % (40 + i * 4, 200 - i * 3, 120 + (i * 37) % 120))}]})
        shape = created(e.run("shape." + kinds[i % 4], x=w / 4, y=h / 4, width=w / 2, height=h / 2,
                              parent=frame))
        e.run("node.set", ids=[shape], props={"fills": [{"type": "solid", "color": hex_colour(
            "#%02X%02X%02X" % (230 - i * 4, 60 + i * 3, 200 - (i * 29) % 150))}]})
        e.run("component.create", ids=[frame])


FIXTURES = {
    "s1_design": s1_design,
    "s2_gradient": s2_gradient,
    "s3_variables": s3_variables,
    "s4_poster": s4_home("Poster", [("rectangle", "#FF5C33"), ("ellipse", "#1E6BF0"), ("star", "#FFC629")]),
    "s4_wireframes": s4_home("Wireframes", [("rectangle", "#B0B0B0"), ("rectangle", "#D0D0D0")]),
    "s4_icons": s4_home("Icons", [("polygon", "#14AE5C"), ("ellipse", "#9747FF"), ("star", "#1E6BF0")]),
    "s5_prototype": s5_prototype,
    "s6_comments": s6_comments,
    "s9_assets": s9_assets,
}


def main():
    exe = sys.argv[1]
    names = sys.argv[2:] or list(FIXTURES)
    editor = Editor(exe)
    try:
        for name in names:
            editor.run("file.new")
            FIXTURES[name](editor)
            editor.run("file.saveAs", path=os.path.join(HERE, name + ".pelto"))
            editor.run("file.close")
            print("wrote", name + ".pelto")
    finally:
        editor.close()


if __name__ == "__main__":
    main()
