#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How long a line sent into a real black hole takes to arrive once the path is back.

Root only; needs `ip`. Three network namespaces: the server and Bob in one, Ann in another,
a router between them. A hole is a pair of blackhole routes in the router: every packet is
lost and nothing is closed or refused, as when a Wi-Fi link goes. For each hole length, Bob
says a line just after the hole opens (the server must retransmit it to Ann) and Ann says one
(her own socket must retransmit it); the probe prints how long after the heal each arrives.

  hole_probe.py SERVER [--bare] [--old] [SECONDS ...]
  hole_probe.py SERVER --original

With --original the server runs with its default options, the hole stays, and two original
programs (no keep) sit behind it, one idle and one the server has something for (an
invitation): the probe prints when the server lets each go.

SERVER is a dorvash-server (--old: one without the keep-alive options); --bare leaves Ann's socket as the kernel makes it, where the
program sets the timeouts of src/net/protocol/TcpTimeouts.cpp once the server announces its
keep-alive. Both players announce keep(2) and answer nothing; the silence limit is set long.
"""

import ctypes
import os
import re
import select
import signal
import socket
import statistics
import subprocess
import sys
import time

SEP = b"\xa9"
TCP_USER_TIMEOUT = 18
TCP_RTO_MAX_MS = 44
CLONE_NEWNET = 0x40000000
libc = ctypes.CDLL(None, use_errno=True)


def sh(*args):
    subprocess.run(args, check=True)


def enter(namespace):
    with open("/run/netns/" + namespace) as ns:
        if libc.setns(ns.fileno(), CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns " + namespace)


class Peer:
    def __init__(self, namespace, address, port, nick, bare, keeps=True):
        enter(namespace)
        self.sock = socket.create_connection((address, port), timeout=5)
        enter(ROOT)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if not bare:
            self.sock.setsockopt(socket.IPPROTO_TCP, TCP_USER_TIMEOUT, 120000)
            try:
                self.sock.setsockopt(socket.IPPROTO_TCP, TCP_RTO_MAX_MS, 1000)
            except OSError:
                pass
        self.input = b""
        self.nick = nick
        keep = SEP + b"keep(2)" if keeps else b""
        self.send(SEP + b"clientver(2.6.4)" + keep + SEP + b"nick(" + nick + b")")
        self.expect(b"nickname set to " + nick)

    def send(self, data):
        self.sock.sendall(data)

    def expect(self, wanted, wait=60.0):
        """Seconds on the monotonic clock when `wanted` had arrived."""
        deadline = time.monotonic() + wait
        while wanted not in self.input:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                raise TimeoutError(wanted)
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed while waiting for %r" % wanted)
            self.input += chunk
        at = time.monotonic()
        self.input = self.input[self.input.index(wanted) + len(wanted):]
        return at


ROOT = "dvh%d-root" % os.getpid()


def hole(mid, make):
    for net in ("10.71.0.1/32", "10.72.0.1/32"):
        sh("ip", "-n", mid, "route", make, "blackhole", net)


def originals(bob, ann, port, log_path):
    idle = Peer(ann, "10.71.0.1", port, b"Idle", True, keeps=False)
    asked = Peer(ann, "10.71.0.1", port, b"Asked", True, keeps=False)
    time.sleep(1)
    hole(MID, "add")
    opened = time.monotonic()
    bob.send(SEP + b"invite(Asked,Bob)")
    gone = {}
    while len(gone) < 2 and time.monotonic() - opened < 200:
        with open(log_path) as log:
            text = log.read()
        for name, id_ in (("idle", "#2"), ("sent an invitation", "#3")):
            if name not in gone and "disconnect " + id_ + ":" in text:
                gone[name] = time.monotonic() - opened
                print("original program, %s: let go %.1f s after the hole opened" %
                      (name, gone[name]), flush=True)
        time.sleep(0.2)


MID = ""


def main():
    global MID
    args = sys.argv[1:]
    bare = "--bare" in args
    old = "--old" in args
    original = "--original" in args
    args = [a for a in args if a not in ("--bare", "--old", "--original")]
    server_path = args[0]
    holes = [float(a) for a in args[1:]] or [3, 5, 10, 15, 20]
    tag = "dvh%d" % os.getpid()
    srv, ann, mid = tag + "-s", tag + "-a", tag + "-r"
    MID = mid
    log_path = "/tmp/%s-server.log" % tag
    # The probe's own namespace, named so that it can come back to it.
    sh("ip", "netns", "attach", ROOT, str(os.getpid()))
    server = None
    try:
        for ns in (srv, ann, mid):
            sh("ip", "netns", "add", ns)
            sh("ip", "-n", ns, "link", "set", "lo", "up")
        sh("ip", "link", "add", "s0", "netns", srv, "type", "veth", "peer", "r0", "netns", mid)
        sh("ip", "link", "add", "a0", "netns", ann, "type", "veth", "peer", "r1", "netns", mid)
        for ns, dev, addr in ((srv, "s0", "10.71.0.1/24"), (mid, "r0", "10.71.0.2/24"),
                              (ann, "a0", "10.72.0.1/24"), (mid, "r1", "10.72.0.2/24")):
            sh("ip", "-n", ns, "addr", "add", addr, "dev", dev)
            sh("ip", "-n", ns, "link", "set", dev, "up")
        sh("ip", "-n", srv, "route", "add", "default", "via", "10.71.0.2")
        sh("ip", "-n", ann, "route", "add", "default", "via", "10.72.0.2")
        sh("ip", "netns", "exec", mid, "sysctl", "-q", "-w", "net.ipv4.ip_forward=1")

        server = subprocess.Popen(
            ["ip", "netns", "exec", srv, server_path, "--config", "/dev/null", "--port", "0",
             "--resume-seconds", "300", "--chat-burst", "100"] +
            ([] if old or original else ["--ping-after", "5", "--drop-after", "120"]),
            stdout=subprocess.PIPE, stderr=open(log_path, "w"), text=True)
        line = server.stdout.readline()
        port = int(re.search(r":(\d+)", line).group(1))

        bob = Peer(srv, "127.0.0.1", port, b"Bob", False)
        if original:
            originals(bob, ann, port, log_path)
            return
        annp = Peer(ann, "10.71.0.1", port, b"Ann", bare)
        print("hole s   Bob->Ann after heal s   Ann->Bob after heal s")
        results = {"to Ann": [], "to Bob": []}
        for i, hole in enumerate(holes):
            hole(mid, "add")
            time.sleep(0.3)
            bob.send(b"line %d from Bob\r\n" % i)
            annp.send(b"line %d from Ann\r\n" % i)
            time.sleep(hole - 0.3)
            healed = time.monotonic()
            hole(mid, "del")
            to_ann = annp.expect(b"Bob: line %d from Bob" % i) - healed
            to_bob = bob.expect(b"Ann: line %d from Ann" % i) - healed
            results["to Ann"].append(to_ann)
            results["to Bob"].append(to_bob)
            print("%6.1f   %20.2f   %20.2f" % (hole, to_ann, to_bob), flush=True)
            # Quiet between holes, so each starts from a settled connection.
            time.sleep(2)
        print("median   %20.2f   %20.2f" % (statistics.median(results["to Ann"]),
                                             statistics.median(results["to Bob"])))
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        for ns in (srv, ann, mid, ROOT):
            subprocess.run(["ip", "netns", "del", ns], stderr=subprocess.DEVNULL)
        if os.path.exists(log_path):
            os.remove(log_path)


def interrupted(signum, frame):
    raise KeyboardInterrupt


if __name__ == "__main__":
    # The namespaces go with the probe, however it ends.
    signal.signal(signal.SIGTERM, interrupted)
    main()
