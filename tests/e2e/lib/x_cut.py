#!/usr/bin/env python3
"""An X display in front of another, whose connections can be cut on one side.

Usage: x_cut.py REAL_DISPLAY_NUMBER

Takes the first free display number from 100 up (its lock file made
exclusively, as X servers do), prints it, and passes each client's
connection through to the real server's socket. On SIGUSR1 it shuts its
clients' connections for reading, leaving the way back open: what a client
had sent still goes through, so a reply it waits for comes, but its next
write fails with EPIPE (and raises SIGPIPE), while its reads see no end.
Ends on SIGTERM, removing its socket and lock.
"""
import os
import select
import signal
import socket
import sys

real = "/tmp/.X11-unix/X" + sys.argv[1]

for number in range(100, 200):
    lock = "/tmp/.X%d-lock" % number
    try:
        fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
    except FileExistsError:
        continue
    os.write(fd, b"%10d\n" % os.getpid())
    os.close(fd)
    path = "/tmp/.X11-unix/X%d" % number
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        listener.bind(path)
    except OSError:
        os.unlink(lock)
        continue
    break
else:
    sys.exit("no free display number")

listener.listen(8)
pairs = {}  # each socket and the one its data goes to
clients = []
cut = False


def end(*_):
    os.unlink(path)
    os.unlink(lock)
    sys.exit(0)


def cut_clients(*_):
    global cut
    cut = True
    for client in clients:
        client.shutdown(socket.SHUT_RD)


signal.signal(signal.SIGTERM, end)
signal.signal(signal.SIGUSR1, cut_clients)
print(number, flush=True)
while True:
    try:
        ready, _, _ = select.select([listener] + list(pairs), [], [])
    except InterruptedError:
        continue
    for sock in ready:
        if sock is listener:
            client, _ = listener.accept()
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(real)
            clients.append(client)
            pairs[server] = client
            pairs[client] = server
            if cut:
                client.shutdown(socket.SHUT_RD)
            continue
        if sock not in pairs:
            continue
        data = sock.recv(65536)
        if data:
            pairs[sock].sendall(data)
        else:
            del pairs[sock]
