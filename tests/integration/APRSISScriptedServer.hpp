/*
 * Keeps a Python APRS-IS server as one C++ string constant. A test writes it to a file, runs it
 * with python3 and talks to it only through its standard streams. The script reports each event as
 * a line on standard output and acts on commands read from standard input. The first output line
 * carries the ephemeral port a client must connect to.
 */
#pragma once

// A scripted APRS-IS server for the connection's tests, run by python3 on
// loopback. Kept as text here so the test writes it beside its other files
// and finds it wherever the build or the checkout lives.

namespace orvia::testing {

// Each accepted client is served on its own thread, and the newest one becomes the target of every
// command. Commands read before any client has connected are dropped. The first CR LF-terminated
// line from a client is always taken as its login, whether or not it matches the pattern; every
// later line is reported as RECV. A line ended by a bare LF stays buffered and produces no event.
// "close" shuts the socket, which ends that client's read loop and prints CLOSED. "long n" puts n
// + 2 bytes on the wire. Socket errors while sending are swallowed.
inline constexpr const char* aprsisServerScript = R"py(#!/usr/bin/env python3
"""A scripted APRS-IS server for the connection's tests, on loopback.

Prints what happens on standard output, one event a line:
  PORT <n>               listening (first line)
  CONNECT                a client connected; the greeting has been sent
  LOGIN <line>           the client's login line (checked: user/pass/vers/filter)
  BADLOGIN <line>        a login line of the wrong form
  RECV <line>            any later line from the client
  CLOSED                 the client's connection ended

Reads commands from standard input, one a line, for the current client:
  send <text>            sends <text> + CR LF
  raw <hex>              sends the bytes as given
  long <n>               sends a line of n bytes before its CR LF
  close                  closes the client's connection
Every login is answered "# logresp <call> verified, server T2TEST", or
"unverified" when the server was started with --unverified.
"""

import re
import socket
import sys
import threading

LOGIN = re.compile(r"^user (\S+) pass (\d+) vers (\S+) (\S+) filter( .*)?$")

verified = "--unverified" not in sys.argv
lock = threading.Lock()
current = None


def say(text):
    with lock:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


def serve(client):
    global current
    current = client
    client.sendall(b"# scripted 1.0\r\n")
    say("CONNECT")
    data = b""
    logged_in = False
    try:
        while True:
            chunk = client.recv(4096)
            if not chunk:
                break
            data += chunk
            while b"\r\n" in data:
                line, data = data.split(b"\r\n", 1)
                text = line.decode("ascii", "replace")
                if logged_in:
                    say("RECV " + text)
                    continue
                logged_in = True
                match = LOGIN.match(text)
                if not match:
                    say("BADLOGIN " + text)
                    continue
                say("LOGIN " + text)
                word = "verified" if verified else "unverified"
                client.sendall(("# logresp %s %s, server T2TEST\r\n" % (match.group(1), word)).encode())
    except OSError:
        pass
    say("CLOSED")


def commands():
    for line in sys.stdin:
        command, _, argument = line.rstrip("\n").partition(" ")
        client = current
        if client is None:
            continue
        try:
            if command == "send":
                client.sendall(argument.encode() + b"\r\n")
            elif command == "raw":
                client.sendall(bytes.fromhex(argument))
            elif command == "long":
                client.sendall(b"N" * int(argument) + b"\r\n")
            elif command == "close":
                client.shutdown(socket.SHUT_RDWR)
                client.close()
        except OSError:
            pass


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    say("PORT %d" % listener.getsockname()[1])
    threading.Thread(target=commands, daemon=True).start()
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client,), daemon=True).start()


if __name__ == "__main__":
    main()
)py";

}  // namespace orvia::testing
