"""Decoding of JSON text."""

WHITESPACE = ' \t\n\r'


class JSONDecodeError(ValueError):
    """ValueError with the line and column where decoding stopped."""

    def __init__(self, msg, doc, pos):
        lineno = doc.count('\n', 0, pos) + 1
        colno = pos - doc.rfind('\n', 0, pos)
        super().__init__('%s: line %d column %d' % (msg, lineno, colno))
        self.lineno = lineno
        self.colno = colno
