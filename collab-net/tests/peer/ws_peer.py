#!/usr/bin/python3
"""A WebSocket peer for the network tests, on the websockets library.

`server`: an echo server on 127.0.0.1 that prints its port; the text "close-me" is answered by closing
with 1008 and the reason "policy reason". `client URL SIZE...`: sends one binary message of each size,
prints "echo SIZE" for each echo that matches, then sends the text "close-me" and prints "closed CODE
REASON" once the server has closed. `raw PORT HEX`: upgrades with wsproto, sends the bytes HEX as they
are, and prints "close CODE" for the close frame the server answers with (read by wsproto, which also
checks the server's frames), or "no close". Ends when its standard input closes, and after 30 seconds.
"""
import asyncio
import os
import sys
import threading

import socket

import websockets


def payload(size):
    return bytes((i * 7 + 3) % 251 for i in range(size))


async def echo(ws, path=None):
    async for message in ws:
        if message == "close-me":
            await ws.close(1008, "policy reason")
            return
        await ws.send(message)


async def serve():
    async with websockets.serve(echo, "127.0.0.1", 0, max_size=None, compression=None) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


async def client(url, sizes):
    async with websockets.connect(url, max_size=None, compression=None) as ws:
        for size in sizes:
            data = payload(size)
            await ws.send(data)
            back = await ws.recv()
            print(("echo %d" if back == data else "wrong %d") % size, flush=True)
        await ws.send("close-me")
        try:
            await ws.recv()
        except websockets.ConnectionClosed:
            pass
        print("closed %d %s" % (ws.close_code, ws.close_reason), flush=True)


def raw(port, frames):
    from wsproto import ConnectionType, WSConnection
    from wsproto.events import AcceptConnection, CloseConnection, Request

    ws = WSConnection(ConnectionType.CLIENT)
    sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    sock.sendall(ws.send(Request(host="127.0.0.1", target="/")))
    accepted = False
    sent = False
    while True:
        try:
            data = sock.recv(65536)
        except OSError:
            data = b""
        ws.receive_data(data or None)
        for event in ws.events():
            if isinstance(event, AcceptConnection):
                accepted = True
            elif isinstance(event, CloseConnection):
                print("close %d" % event.code, flush=True)
                return
        if accepted and not sent:
            sock.sendall(frames)
            sent = True
        if not data:
            print("no close", flush=True)
            return


def main():
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    threading.Timer(30, lambda: os._exit(0)).start()
    if sys.argv[1] == "server":
        asyncio.run(serve())
    elif sys.argv[1] == "raw":
        raw(int(sys.argv[2]), bytes.fromhex(sys.argv[3]))
    else:
        asyncio.run(client(sys.argv[2], [int(s) for s in sys.argv[3:]]))
    os._exit(0)


main()
