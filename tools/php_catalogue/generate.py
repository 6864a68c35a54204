#!/usr/bin/env python3
"""Builds navigation/php_catalogue.cpp, the PHP catalogue of completion and call-tip entries.

Inputs, all in this folder:
  variables.txt    predefined variables, one name a line
  reflected.tsv    functions of the installed PHP (written by reflect.php):
                   name, parameter list, return type, extension
  php5_era.txt     functions, constructors and methods of older PHP versions:
                   "return-type name(parameter list)"
  descriptions.txt one line per function or method: name, a TAB, a one-line description
  fixed_rows.txt   entries that must stand in the catalogue exactly as written; each replaces
                   the entry of the same name

Every function entry reads "name(parameters) description (return type)". Entries are sorted
by their bytes and the catalogue ends with the zip_read entry: functions whose entries would
sort after it (the zlib_ family) are left out and listed on stderr.

Run with LC_ALL=C from this folder (see README.md). Output is byte-for-byte reproducible.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, '..', '..', 'navigation', 'php_catalogue.cpp')
LAST_NAME = 'zip_read'
LINE_WIDTH = 100


def read_lines(name):
    with open(os.path.join(HERE, name), encoding='ascii') as f:
        return [line.rstrip('\n') for line in f]


def head(entry):
    """The name part of an entry: everything before its first '('."""
    return entry.split('(', 1)[0]


def fail(message):
    sys.stderr.write('generate.py: ' + message + '\n')
    sys.exit(1)


def load_variables():
    names = [line for line in read_lines('variables.txt') if line]
    for name in names:
        if not re.fullmatch(r'\$[A-Za-z_][A-Za-z0-9_]*', name):
            fail('not a variable name: %r' % name)
    return names


def load_reflected():
    functions = {}
    for line in read_lines('reflected.tsv'):
        if not line:
            continue
        name, params, returns, _extension = line.split('\t')
        functions[name] = (params, returns)
    return functions


ERA_LINE = re.compile(r'(\S+) ([A-Za-z_][A-Za-z0-9_]*(?:->[A-Za-z_][A-Za-z0-9_]*)?)\((.*)\)')


def load_era():
    functions = {}
    for line in read_lines('php5_era.txt'):
        if not line or line.startswith('#'):
            continue
        match = ERA_LINE.fullmatch(line)
        if not match:
            fail('cannot read prototype: %r' % line)
        returns, name, params = match.groups()
        if name in functions:
            fail('listed twice: ' + name)
        functions[name] = (params, returns)
    return functions


def load_descriptions():
    descriptions = {}
    for line in read_lines('descriptions.txt'):
        if not line:
            continue
        name, sep, text = line.partition('\t')
        if not sep or not text or text != text.strip() or '\t' in text:
            fail('bad description line: %r' % line)
        if name in descriptions:
            fail('described twice: ' + name)
        descriptions[name] = text
    return descriptions


def byte_key(entry):
    return entry.encode('ascii')


def build():
    variables = load_variables()
    reflected = load_reflected()
    era = load_era()
    descriptions = load_descriptions()
    fixed = {head(row): row for row in read_lines('fixed_rows.txt') if row}

    overlap = sorted(set(reflected) & set(era))
    if overlap:
        fail('older functions that the installed PHP still has: ' + ', '.join(overlap))

    functions = dict(reflected)
    functions.update(era)
    entries = {name: name for name in variables}
    missing = []
    for name, (params, returns) in functions.items():
        if byte_key(name) > byte_key(LAST_NAME):
            sys.stderr.write('left out (sorts after %s): %s\n' % (LAST_NAME, name))
            continue
        if name in fixed:
            continue
        text = descriptions.get(name)
        if text is None:
            missing.append(name)
            continue
        entries[name] = '%s(%s) %s (%s)' % (name, params, text, returns)
    if missing:
        fail('no description for: ' + ' '.join(sorted(missing, key=byte_key)))
    entries.update(fixed)

    unused = sorted(set(descriptions) - set(entries) - set(fixed))
    unused = [name for name in unused if name not in functions]
    if unused:
        fail('descriptions of unknown names: ' + ' '.join(unused))

    last = fixed.get(LAST_NAME)
    if last is None:
        fail('no fixed row for ' + LAST_NAME)
    catalogue = sorted(entries.values(), key=byte_key)
    if catalogue[-1] != last:
        fail('the catalogue must end with the %s row' % LAST_NAME)

    for entry in catalogue:
        if any(not (0x20 <= ord(c) <= 0x7e) for c in entry) or entry != entry.lstrip():
            fail('entry not printable ASCII without leading blank: %r' % entry)
    for earlier, later in zip(catalogue, catalogue[1:]):
        if byte_key(earlier) >= byte_key(later):
            fail('not strictly ascending: %r, %r' % (earlier, later))
    for row in fixed.values():
        if row not in catalogue:
            fail('fixed row lost: %r' % row)
    return catalogue


def literal_pieces(entry, first_width, width):
    """Splits the C string literal of entry into pieces that fit the given widths."""
    escaped = entry.replace('\\', '\\\\').replace('"', '\\"')
    pieces = []
    limit = first_width
    while len(escaped) + 2 > limit:
        cut = limit - 2
        space = escaped.rfind(' ', 0, cut)
        if space > cut // 2:
            cut = space + 1  # break after a blank where one is near
        trailing = len(escaped[:cut]) - len(escaped[:cut].rstrip('\\'))
        if trailing % 2 == 1:
            cut -= 1  # never part an escape from the character it escapes
        pieces.append(escaped[:cut])
        escaped = escaped[cut:]
        limit = width
    pieces.append(escaped)
    return ['"%s"' % piece for piece in pieces]


def write(catalogue):
    out = []
    out.append('// The PHP catalogue: predefined variables, then functions and methods written as')
    out.append('// "name(parameters) description (return type)", in ascending byte order.')
    out.append('// Generated by tools/php_catalogue/generate.py: edit its inputs, not this file.')
    out.append('#include "navigation/api_catalogues.h"')
    out.append('')
    out.append('namespace q32 {')
    out.append('')
    out.append('const char* const PhpCatalogue[] = {')
    for entry in catalogue:
        pieces = literal_pieces(entry, LINE_WIDTH - 4 - 1, LINE_WIDTH - 8 - 1)
        for index, piece in enumerate(pieces):
            indent = '    ' if index == 0 else '        '
            comma = ',' if index == len(pieces) - 1 else ''
            out.append(indent + piece + comma)
    out.append('    nullptr,')
    out.append('};')
    out.append('')
    out.append('} // namespace q32')
    with open(OUTPUT, 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(out) + '\n')


def main():
    catalogue = build()
    write(catalogue)
    functions = [e for e in catalogue if not e.startswith('$')]
    methods = [e for e in functions if '->' in head(e)]
    sys.stderr.write('%d entries: %d variables, %d functions (%d methods); longest %d\n' % (
        len(catalogue), len(catalogue) - len(functions), len(functions), len(methods),
        max(len(e) for e in catalogue)))


if __name__ == '__main__':
    main()
