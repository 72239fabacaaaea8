#!/usr/bin/python3
"""A guest of the hub for the network tests, on the websockets library.

`hub_guest.py URL HEX...`: connects, sends each HEX as one binary message, then prints "message HEX" for
every binary message the server sends and "closed CODE REASON" once the connection has closed. It never
answers anything itself. Ends when its standard input closes, and after 20 seconds.
"""
import asyncio
import os
import sys
import threading

import websockets


async def guest(url, frames):
    async with websockets.connect(url, max_size=None, compression=None) as ws:
        for frame in frames:
            await ws.send(bytes.fromhex(frame))
        try:
            async for message in ws:
                if isinstance(message, bytes):
                    print("message " + message.hex(), flush=True)
        except websockets.ConnectionClosed:
            pass
        print("closed %s %s" % (ws.close_code, ws.close_reason), flush=True)


def main():
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    threading.Timer(20, lambda: os._exit(0)).start()
    asyncio.run(guest(sys.argv[1], sys.argv[2:]))
    os._exit(0)


main()
