#!/usr/bin/python3
"""A scripted relay server or session host for the network tests, on the websockets library.

`relay_peer.py [--tls CERT KEY] SCRIPT` listens on 127.0.0.1 (over TLS with that certificate), prints
its port, then for the n-th connection (from 0)
follows SCRIPT[n], a JSON list: item 0 is what it does as soon as the connection is upgraded, item i
what it does after the i-th binary message it received. Each item is a list of actions:
  {"send": HEX}            a binary message
  {"text": TEXT}           a text message
  {"big": N}               a binary message of N bytes
  {"close": [CODE, REASON]} a close frame, then the end of the connection
  {"drop": true}           the TCP connection ends without a close frame
  {"sleep": SECONDS}       a pause before the next action
For every binary message it prints "got N NAME HEX" (N the connection, NAME the client message's
variant as wire.py reads it), and "closed N CODE" when the client closed the connection (CODE 1005 for
a close without a code, 1006 for none at all); connections past the script are refused at the upgrade. Ends when its
standard input closes, and after 30 seconds.
"""
import asyncio
import json
import os
import sys
import threading

import websockets

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wire  # noqa: E402

ARGS = sys.argv[1:]
TLS = None
if ARGS[0] == "--tls":
    import ssl
    TLS = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    TLS.load_cert_chain(ARGS[1], ARGS[2])
    ARGS = ARGS[3:]
SCRIPT = json.loads(ARGS[0])
count = 0


def name_of(frame):
    try:
        return wire.decode_frame("client", frame)[0]
    except wire.Fail as e:
        return "unreadable:" + str(e).replace(" ", "_")


async def act(ws, actions):
    for a in actions:
        if "send" in a:
            await ws.send(bytes.fromhex(a["send"]))
        elif "text" in a:
            await ws.send(a["text"])
        elif "big" in a:
            await ws.send(bytes(a["big"]))
        elif "close" in a:
            await ws.close(a["close"][0], a["close"][1])
            return False
        elif "sleep" in a:
            await asyncio.sleep(a["sleep"])
        elif "drop" in a:
            ws.transport.abort()
            return False
    return True


async def serve_one(ws, path=None):
    global count
    n = count
    count += 1
    if n >= len(SCRIPT):
        await ws.close(1013, "no more connections")
        return
    steps = SCRIPT[n]
    if steps and not await act(ws, steps[0]):
        return
    i = 0
    try:
        async for message in ws:
            if isinstance(message, str):
                continue
            i += 1
            print("got %d %s %s" % (n, name_of(message), message.hex()), flush=True)
            if i < len(steps) and not await act(ws, steps[i]):
                return
    except websockets.ConnectionClosed:
        pass
    print("closed %d %d" % (n, ws.close_code if ws.close_code is not None else 1006), flush=True)


async def main():
    async with websockets.serve(serve_one, "127.0.0.1", 0, max_size=None, compression=None,
                                ping_interval=None, ssl=TLS) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
threading.Timer(30, lambda: os._exit(0)).start()
asyncio.run(main())
