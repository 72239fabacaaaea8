#!/usr/bin/python3
"""An echo server on 127.0.0.1 for the network tests: `tls CERT KEY` or `plain`.

Prints its port on the first line, then echoes every connection. Over TLS the line "bye" is answered
with the close notification and "drop" by closing the socket without it. Ends when its standard input
closes, and after 30 seconds in any case.
"""
import os
import socket
import ssl
import sys
import threading


def serve(conn):
    try:
        while True:
            data = conn.recv(65536)
            if not data:
                break
            if data == b"bye" and isinstance(conn, ssl.SSLSocket):
                conn.unwrap().close()
                return
            if data == b"drop" and isinstance(conn, ssl.SSLSocket):
                socket.socket.shutdown(conn, socket.SHUT_RDWR)
                break
            conn.sendall(data)
    except (OSError, ssl.SSLError):
        pass
    finally:
        conn.close()


def main():
    context = None
    if sys.argv[1] == "tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    threading.Timer(30, lambda: os._exit(0)).start()
    while True:
        conn, _ = listener.accept()
        if context is not None:
            try:
                conn = context.wrap_socket(conn, server_side=True)
            except (OSError, ssl.SSLError):
                conn.close()
                continue
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
