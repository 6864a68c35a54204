import socket


class EventLoop:

    def __init__(self):
        self._ready = []

    async def create_connection(self, host, port):
        sock = socket.create_connection((host, port))
        sock.setblocking(False)
        return sock
