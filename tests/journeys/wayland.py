"""A Wayland desktop for the journeys and scripts/screenshots.sh: sway's
headless backend, with a pointer of the wlroots virtual-pointer protocol, a
keyboard held for wtype's keys, and sway's IPC for the windows' places
(logical pixels).

sway refuses to run as root: run by root, sway and the program run as the
user nobody, in folders given to it; the tools that talk to sway may stay
root.
"""

import json
import os
import pwd
import socket
import struct
import subprocess
import sys
import tempfile
import time

TOOLS = ("sway", "swaymsg", "wtype", "grim", "setpriv")


def as_user():
    """The prefix that runs a command as the unprivileged user (none when
    not root)."""
    if os.geteuid() != 0:
        return []
    user = pwd.getpwnam("nobody")
    return ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups", "--"]


def give_to_user(folder):
    if os.geteuid() == 0:
        user = pwd.getpwnam("nobody")
        for root, dirs, files in os.walk(folder):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.lchown(name, user.pw_uid, user.pw_gid)


class VirtualPointer:
    """A pointer of zwlr_virtual_pointer_manager_v1, spoken on the socket:
    absolute moves over the whole layout and the left button."""

    def __init__(self, path, layout):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.layout, self.buf, self.last = layout, b"", 1
        registry = self._new()
        self._send(1, 1, struct.pack("<I", registry))   # wl_display.get_registry
        names = {}
        self._roundtrip(lambda obj, op, body: obj == registry and op == 0 and names.update(
            {self._string(body, 4): struct.unpack_from("<I", body)[0]}))
        name = names.get("zwlr_virtual_pointer_manager_v1")
        if name is None:
            raise RuntimeError("the compositor offers no virtual pointer")
        manager, self.pointer = self._new(), self._new()
        # wl_registry.bind: the name, then the interface (32 bytes with its
        # end, needing no padding), its version and the new object.
        self._send(registry, 0, struct.pack("<II", name, 32) + b"zwlr_virtual_pointer_manager_v1\0"
                   + struct.pack("<II", 1, manager))
        self._send(manager, 0, struct.pack("<II", 0, self.pointer))   # on the default seat
        self._roundtrip()

    def _new(self):
        self.last += 1
        return self.last

    def _send(self, obj, opcode, body=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(body)) << 16 | opcode) + body)

    @staticmethod
    def _string(body, at):
        return body[at + 4:at + 3 + struct.unpack_from("<I", body, at)[0]].decode()

    def _roundtrip(self, handle=None):
        done = self._new()
        self._send(1, 0, struct.pack("<I", done))   # wl_display.sync
        while True:
            while len(self.buf) < 8 or len(self.buf) < struct.unpack_from("<I", self.buf, 4)[0] >> 16:
                data = self.sock.recv(65536)
                if not data:
                    raise RuntimeError("the compositor closed the virtual pointer's connection")
                self.buf += data
            obj, word = struct.unpack_from("<II", self.buf)
            body, self.buf = self.buf[8:word >> 16], self.buf[word >> 16:]
            if obj == 1 and word & 0xFFFF == 0:   # wl_display.error
                raise RuntimeError("virtual pointer: %s" % self._string(body, 8))
            if obj == done:
                return
            if handle:
                handle(obj, word & 0xFFFF, body)

    def _event(self, opcode, body):
        self._send(self.pointer, opcode, struct.pack("<I", int(time.monotonic() * 1000) & 0xFFFFFFFF) + body)
        self._send(self.pointer, 4)   # frame
        self._roundtrip()

    def move(self, x, y):
        self._event(1, struct.pack("<IIII", x, y, *self.layout))

    def button(self, pressed):
        self._event(2, struct.pack("<II", 0x110, 1 if pressed else 0))   # BTN_LEFT


class Sway:
    """sway on its headless backend, one output of `mode` device pixels at
    `scale`, in a folder of its own."""

    name = None   # no X display

    def __init__(self, work, scale, mode="3840x2160"):
        self.folder = tempfile.mkdtemp(prefix="sway-", dir=work)
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 mode %s scale %s\nxwayland disable\n" % (mode, scale))
        give_to_user(self.folder)
        self.log = os.path.join(self.folder, "sway.log")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(as_user() + ["sway", "-c", config], stdout=log, stderr=subprocess.STDOUT, env={
                "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.folder, "XDG_RUNTIME_DIR": self.runtime,
                "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"})
        deadline = time.time() + 15
        while not self._sockets():
            if self.proc.poll() is not None or time.time() > deadline:
                with open(self.log) as log:
                    raise RuntimeError("sway did not start: %s" % log.read()[-2000:])
            time.sleep(0.05)
        wayland, ipc = self._sockets()
        self.env = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": wayland, "SWAYSOCK": ipc}
        self.seen = set()   # every place a window of the output has had
        while self.output()["width"] == 0 and time.time() < deadline:
            time.sleep(0.05)
        out = self.output()
        self.pointer = VirtualPointer(os.path.join(self.runtime, wayland), (out["width"], out["height"]))
        # A keyboard for the session's length: with none, each wtype's own
        # would reach a program only after its keys (it has to bind to it
        # first), and its coming would close a pop-up list.
        self.keyboard = subprocess.Popen(["wtype", "-s", "86400000"], env=dict(self.env, PATH=os.environ.get("PATH")))

    def _sockets(self):
        names = os.listdir(self.runtime)
        wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        return (wayland[0], os.path.join(self.runtime, ipc[0])) if wayland and ipc else None

    def msg(self, *args):
        env = dict(self.env, PATH=os.environ.get("PATH", "/usr/bin:/bin"))
        return json.loads(subprocess.run(["swaymsg", "-r"] + list(args), env=env, stdout=subprocess.PIPE,
                                         check=True, timeout=30).stdout)

    def output(self):
        return self.msg("-t", "get_outputs")[0]["rect"]

    def views(self):
        """Every window on the output: con id, pid, (x, y, w, h), focused."""
        def walk(node):
            if node.get("pid"):
                r = node["rect"]
                yield str(node["id"]), node["pid"], (r["x"], r["y"], r["width"], r["height"]), node["focused"]
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from walk(child)
        views = list(walk(self.msg("-t", "get_tree")))
        self.seen.update(v[2] for v in views)
        return views

    def close(self):
        self.keyboard.kill()
        self.keyboard.wait()
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


if __name__ == "__main__":
    # For scripts/screenshots.sh: wayland.py <socket> <layout width> <layout
    # height> <x> <y> [click] moves the pointer to x, y of the layout;
    # "hold" in place of x, y keeps a pointer there until it is ended (with
    # none, each new one would reach a program only after its moves).
    pointer = VirtualPointer(sys.argv[1], (int(sys.argv[2]), int(sys.argv[3])))
    if sys.argv[4] == "hold":
        time.sleep(86400)
    pointer.move(int(sys.argv[4]), int(sys.argv[5]))
    if sys.argv[6:] == ["click"]:
        pointer.button(True)
        pointer.button(False)
