import asyncio

from loop import EventLoop


async def fetch(host):
    loop = EventLoop()
    transport = await loop.create_connection(host, 80)
    return transport
