#!/usr/bin/env python3
"""The terminal reader's times on an 80 x 25 pseudo-terminal, for page_vs_terminal.js: from the
start to the last byte of the first screen, from a key (PgDn) written to the last byte of its
frame, and from the Enter that starts a whole-volume search for a phrase that is not there to
the last byte of its answer; each the last byte before the output is quiet for QUIET seconds.
Prints JSON."""
import fcntl
import json
import os
import pty
import select
import struct
import sys
import termios
import time

QUIET = 0.15
MISSING = b"qzxj vkwq"


def read_until_quiet(fd):
    last = None
    while True:
        ready, _, _ = select.select([fd], [], [], QUIET)
        if not ready:
            return last
        try:
            data = os.read(fd, 65536)
        except OSError:
            return last
        if not data:
            return last
        last = time.monotonic()


def run(program, keys):
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ["TERM"] = "xterm-256color"
        os.execv(program, [program])
    first = read_until_quiet(fd) - start
    os.write(fd, b"\r")  # past the contents menu
    read_until_quiet(fd)
    times = []
    for _ in range(keys):
        sent = time.monotonic()
        os.write(fd, b"\x1b[6~")
        times.append(read_until_quiet(fd) - sent)
    os.write(fd, b"f" + MISSING + b"\r")
    read_until_quiet(fd)
    sent = time.monotonic()
    os.write(fd, b"\r")  # a global search
    search = read_until_quiet(fd) - sent
    os.write(fd, b"\x1bq")
    read_until_quiet(fd)
    os.close(fd)
    os.waitpid(pid, 0)
    return first, times, search


def main():
    program, starts, keys = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    firsts, key_times, searches = [], [], []
    for _ in range(starts):
        first, times, search = run(program, keys)
        firsts.append(first * 1000)
        key_times += [t * 1000 for t in times]
        searches.append(search * 1000)
    print(json.dumps({"firstScreenMs": firsts, "keyMs": key_times, "searchMs": searches}))


main()
