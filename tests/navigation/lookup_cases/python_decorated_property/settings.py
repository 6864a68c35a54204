"""Server settings, read from an INI file."""

import configparser

SAMPLE = """\
[server]
host = localhost
port = 8080
"""


class Settings:

    def __init__(self, path):
        self._parser = configparser.ConfigParser()
        self._parser.read(path)

    @property
    def port(self):
        return self._parser.getint("server", "port", fallback=8080)

    @property
    def host(self):
        return self._parser.get("server", "host", fallback="localhost")
