#!/usr/bin/python3
"""Generates navigation/windows_catalogue.cpp, the Windows API and C library catalogue.

Sources: the public-domain Windows headers of mingw-w64 (parsed as i686 C with
libclang, UNICODE left undefined, COBJMACROS defined) and glibc's headers for the
C library run.  The hand tables beside this script add the rows that no header
holds in the wanted form.  Run it with LC_ALL=C; see README.md.
"""

import argparse
import collections
import os
import re
import subprocess
import sys

from clang import cindex

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..'))
LIBCLANG = '/usr/lib/llvm-14/lib/libclang-14.so.1'
CLANG = 'clang-14'
MINGW = '/usr/share/mingw-w64/include'
TARGET = 'i686-w64-mingw32'

# How many entries of each kind the catalogue holds.
QUOTA = {'capital': 17865, 'other': 2022, 'prototype': 3484}
CLIB_COUNT = 135
MAX_ENTRY = 162

IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
CAPITAL = re.compile(r'^[A-Z0-9_]+$')


def read_table(name):
    """Lines of a hand table, without comments and blank lines."""
    rows = []
    with open(os.path.join(HERE, name), encoding='ascii') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            rows.append(line)
    return rows


def resource_dir():
    return subprocess.run([CLANG, '-print-resource-dir'], check=True, capture_output=True,
                          text=True).stdout.strip()


def is_lgpl(path):
    with open(path, encoding='latin-1') as f:
        head = ''.join(f.readline() for _ in range(30))
    return 'Lesser General' in head


# ----------------------------------------------------------------------------------------------
# The Windows headers


def master_source(headers):
    lines = ['#define COBJMACROS']
    lines += ['#include <%s>' % h for h in headers]
    return '\n'.join(lines) + '\n'


def macro_dump(source, rdir):
    """Name -> (function-like, body) of every macro still defined at the end of the unit."""
    out = subprocess.run([CLANG, '-target', TARGET, '-resource-dir', rdir, '-nostdlibinc',
                          '-isystem', MINGW, '-x', 'c', '-std=gnu11', '-w', '-E', '-dM', '-'],
                         input=source, check=True, capture_output=True, text=True).stdout
    macros = {}
    for line in out.splitlines():
        m = re.match(r'#define ([A-Za-z_]\w*)(\(?)(.*)$', line)
        if m:
            body = m.group(3)
            if m.group(2):
                body = body.split(')', 1)[1] if ')' in body else ''
            macros[m.group(1)] = (bool(m.group(2)), body.strip())
    return macros


def param_type(spelling):
    """A parameter type as the catalogue writes it: "const char*", "LPCSTR"."""
    t = re.sub(r'__attribute__\(\(\w+\)\)', '', spelling)
    t = re.sub(r'\b(restrict|__restrict__|__restrict)\b', '', t)
    t = re.sub(r'\b(__builtin_va_list|__gnuc_va_list)\b', 'va_list', t)
    t = re.sub(r'\s+', ' ', t).strip()
    t = re.sub(r'\s*\*', '*', t)
    t = re.sub(r'\s*,\s*', ',', t)
    t = re.sub(r'\s*\(\s*', '(', t)
    t = re.sub(r'\s*\)', ')', t)
    return t


def prototype(cursor, name):
    ftype = cursor.type
    if ftype.kind == cindex.TypeKind.FUNCTIONNOPROTO:
        return name + '()'
    params = [param_type(a.type.spelling) for a in cursor.get_arguments()]
    if ftype.kind == cindex.TypeKind.FUNCTIONPROTO and ftype.is_function_variadic():
        params.append('...')
    return '%s(%s)' % (name, ','.join(params) if params else 'void')


def parse_windows(source, rdir):
    """Declarations of the unit: (kind, name, file, line, column, cursor)."""
    index = cindex.Index.create()
    args = ['-resource-dir', rdir, '-target', TARGET, '-nostdlibinc', '-isystem', MINGW,
            '-x', 'c', '-std=gnu11', '-w']
    tu = index.parse('catalogue_master.c', args=args,
                     unsaved_files=[('catalogue_master.c', source)],
                     options=cindex.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD
                     | cindex.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
    errors = [d for d in tu.diagnostics if d.severity >= cindex.Diagnostic.Error]
    if errors:
        sys.exit('parse errors:\n' + '\n'.join(str(d) for d in errors[:20]))
    K = cindex.CursorKind
    decls = []
    for c in tu.cursor.get_children():
        loc = c.location
        if loc.file is None or not loc.file.name.startswith(MINGW + '/'):
            continue
        header = loc.file.name[len(MINGW) + 1:]
        where = (header, loc.line, loc.column)
        if c.kind == K.MACRO_DEFINITION:
            decls.append(('macro', c.spelling) + where + (c,))
        elif c.kind == K.TYPEDEF_DECL:
            decls.append(('typedef', c.spelling) + where + (c,))
        elif c.kind in (K.STRUCT_DECL, K.UNION_DECL, K.ENUM_DECL):
            if c.is_definition() and IDENT.match(c.spelling):
                decls.append(('tag', c.spelling) + where + (c,))
            if c.kind == K.ENUM_DECL and c.is_definition():
                for e in c.get_children():
                    if e.kind == K.ENUM_CONSTANT_DECL:
                        el = e.location
                        decls.append(('enumerator', e.spelling, header, el.line, el.column, e))
        elif c.kind == K.FUNCTION_DECL:
            decls.append(('function', c.spelling) + where + (c,))
    return decls


# Typedef declarations are also counted in the header text, every conditional branch included,
# so that a type that each processor architecture declares for itself (CONTEXT) is listed once
# for each declaration.

def code_tokens(index, path):
    """The tokens of a header outside comments and preprocessor lines, with their lines."""
    with open(path, encoding='latin-1') as f:
        text = f.read()
    lines = text.split('\n')
    tu = index.parse(path, args=['-x', 'c'], unsaved_files=[(path, text)])
    f = tu.get_file(path)
    extent = cindex.SourceRange.from_locations(
        cindex.SourceLocation.from_offset(tu, f, 0),
        cindex.SourceLocation.from_offset(tu, f, len(text.encode('latin-1'))))
    out = []
    skip_to = 0
    last_line = -1
    for t in tu.get_tokens(extent=extent):
        if t.kind == cindex.TokenKind.COMMENT:
            continue
        line = t.location.line
        if line <= skip_to:
            continue
        if t.spelling == '#' and line != last_line:
            end = line
            while end <= len(lines) and lines[end - 1].rstrip().endswith('\\'):
                end += 1
            skip_to = end
            continue
        last_line = line
        out.append((t.spelling, line))
    return out


def typedef_statements(tokens):
    i = 0
    n = len(tokens)
    while i < n:
        if tokens[i][0] != 'typedef':
            i += 1
            continue
        j = i + 1
        depth = 0
        stmt = []
        while j < n:
            s = tokens[j][0]
            if s == 'typedef':
                break  # a statement whose opening a conditional split in two
            if s == '{':
                depth += 1
            elif s == '}':
                depth -= 1
            elif s == ';' and depth <= 0:
                break
            if depth == 0 and s != '}':
                stmt.append(tokens[j])
            j += 1
        if j < n and tokens[j][0] == ';':
            yield stmt
        i = j


def declarator_names(stmt, function_macros):
    toks = []
    k = 0
    while k < len(stmt):
        s = stmt[k][0]
        if ((s in function_macros or s.startswith('__attribute') or s == '__declspec')
                and k + 1 < len(stmt) and stmt[k + 1][0] == '('):
            depth = 0
            k += 1
            while k < len(stmt):
                if stmt[k][0] == '(':
                    depth += 1
                elif stmt[k][0] == ')':
                    depth -= 1
                    if depth == 0:
                        break
                k += 1
            k += 1
            continue
        toks.append(stmt[k])
        k += 1
    segments = [[]]
    depth = 0
    for t in toks:
        if t[0] in ('(', '['):
            depth += 1
        elif t[0] in (')', ']'):
            depth -= 1
        if t[0] == ',' and depth == 0:
            segments.append([])
            continue
        segments[-1].append(t)
    names = []
    for seg in segments:
        words = [t[0] for t in seg]
        found = None
        if '(' in words:
            p = words.index('(')
            depth = 0
            q = p
            for q in range(p, len(words)):
                if words[q] == '(':
                    depth += 1
                elif words[q] == ')':
                    depth -= 1
                    if depth == 0:
                        break
            group = seg[p + 1:q]
            if any(t[0] in ('*', '^') for t in group):
                ids = [t for t in group if IDENT.match(t[0])]
                found = ids[-1] if ids else None
            elif p > 0 and IDENT.match(words[p - 1]):
                found = seg[p - 1]
        else:
            cut = words.index('[') if '[' in words else len(words)
            ids = [t for t in seg[:cut] if IDENT.match(t[0])]
            found = ids[-1] if ids else None
        if found:
            names.append(found)
    return names


def typedef_sites(headers, function_macros):
    """Header -> list of (name, line) for every typedef declarator in its text."""
    index = cindex.Index.create()
    sites = {}
    for h in headers:
        found = []
        for stmt in typedef_statements(code_tokens(index, os.path.join(MINGW, h))):
            found.extend(declarator_names(stmt, function_macros))
        sites[h] = found
    return sites


# ----------------------------------------------------------------------------------------------
# The C library


def clib_param(type_spelling, name):
    """A glibc parameter as "const char* format": no restrict, no "__" prefixes."""
    t = re.sub(r'\brestrict\b', '', type_spelling)
    t = re.sub(r'\b__gnuc_va_list\b', 'va_list', t)
    t = re.sub(r'\b_+([A-Za-z]\w*)', r'\1', t)
    t = re.sub(r'\s+', ' ', t).strip()
    t = re.sub(r'\s*\*', '*', t)
    name = name.lstrip('_')
    if not name:
        return t
    if '(*)' in t:
        return t.replace('(*)', '(*%s)' % name, 1)
    m = re.match(r'^(.*?)(\[.*\])$', t)
    if m:
        return '%s %s%s' % (m.group(1), name, m.group(2))
    return '%s %s' % (t, name)


def parse_clib(names, rdir):
    """Name -> "name(params);" from glibc's own declarations."""
    headers = read_table('clib_headers.txt')
    source = ''.join('#include <%s>\n' % h for h in headers)
    index = cindex.Index.create()
    tu = index.parse('clib_master.c', args=['-resource-dir', rdir, '-x', 'c', '-std=c17', '-w'],
                     unsaved_files=[('clib_master.c', source)],
                     options=cindex.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
    wanted = set(names)
    found = {}
    for c in tu.cursor.get_children():
        if c.kind != cindex.CursorKind.FUNCTION_DECL or c.spelling not in wanted:
            continue
        if c.spelling in found:
            continue
        params = [clib_param(a.type.spelling, a.spelling) for a in c.get_arguments()]
        if c.type.kind == cindex.TypeKind.FUNCTIONPROTO and c.type.is_function_variadic():
            params.append('...')
        found[c.spelling] = '%s(%s);' % (c.spelling, ', '.join(params))
    return found


# ----------------------------------------------------------------------------------------------
# Assembling the catalogue


def aw_aliases(macros):
    """Generic name -> A name, for the generic macros that UNICODE switches between A and W."""
    aliases = {}
    for name, (function_like, body) in macros.items():
        if function_like:
            continue
        m = re.match(r'^(?:__MINGW_NAME_\w*AW\((\w+)\)|(\w+))$', body)
        if not m:
            continue
        target = m.group(1) + 'A' if m.group(1) else m.group(2)
        if target == name + 'A':
            aliases[name] = target
    return aliases


MARSHALLING = re.compile(r'(Vtbl|_Proxy|_Stub|_User(Size|Marshal|Unmarshal|Free)(64)?)$')


def header_entries(decls, macros, sites):
    """Header -> [(line, column, kind, text, key)] in the header's own order.

    The key is the declared name (the A function of an A/W pair), the text what the
    catalogue shows (the generic name).
    """
    aliases = aw_aliases(macros)
    generic = {a: g for g, a in aliases.items()}
    wide = {g + 'W' for g in aliases}
    typedef_names = {d[1] for d in decls if d[0] == 'typedef'}
    function_names = {d[1] for d in decls if d[0] == 'function'}
    in_text = {h: {tok for tok, _ in found} for h, found in sites.items()}
    per_header = collections.defaultdict(list)

    def left_out(name):
        # Reserved names, the generic A/W switches and the W halves (the A half stands for
        # the pair), and the C vtable layouts and RPC proxy, stub and marshalling helpers
        # that come with every COM interface.
        return (name.startswith('_') or name in aliases or name in wide
                or MARSHALLING.search(name) is not None)

    def add(header, line, column, text, key, kind=None):
        if kind is None:
            kind = 'capital' if CAPITAL.match(text) else 'other'
        per_header[header].append((line, column, kind, text, key))

    for kind, name, header, line, column, cursor in decls:
        if left_out(name):
            continue
        shown = generic.get(name, name)
        if kind == 'macro':
            # A function-like macro that stands for a function of the same name adds nothing
            # to that function's prototype.
            if name in macros and not (macros[name][0] and name in function_names):
                add(header, line, column, shown, name)
        elif kind == 'typedef':
            # Listed from the header text below, unless a macro wrote the declaration.
            if name not in in_text.get(header, ()):
                add(header, line, column, shown, name)
        elif kind == 'tag' or (kind == 'enumerator' and CAPITAL.match(name)):
            # Mixed-case enumerators (information classes and the like) are left out.
            add(header, line, column, shown, name)
        elif kind == 'function':
            text = prototype(cursor, shown)
            if len(text) <= MAX_ENTRY:
                add(header, line, column, text, name, 'prototype')
    # One entry for each typedef declaration in the text, in every conditional branch.
    for header, found in sites.items():
        for tok, line in found:
            if tok in typedef_names and not left_out(tok):
                add(header, line, 0, generic.get(tok, tok), tok)
    for header in per_header:
        per_header[header].sort()
    return per_header


def row_name(row):
    """The name a row stands for: the word before its first "(", or the whole row."""
    head = row.split('(', 1)[0]
    return head.split()[-1] if '(' in row else row


def row_kind(row):
    if '(' in row:
        return 'prototype'
    return 'capital' if CAPITAL.match(row) else 'other'


def select_main(per_header, priority, hand_rows):
    """The main part: the hand rows, then each header's entries until every kind is full."""
    symbol = {}
    for header in per_header:
        for line, column, kind, text, key in per_header[header]:
            symbol.setdefault((kind == 'prototype', row_name(text)), key)
    chosen = []
    counts = collections.Counter()
    replaced = set()
    for row in hand_rows:
        kind = row_kind(row)
        name = row_name(row)
        replaced.add((kind == 'prototype', name))
        chosen.append((symbol.get((kind == 'prototype', name), name), kind, row, 'hand rows'))
        counts[kind] += 1
    for header in priority:
        for line, column, kind, text, key in per_header.get(header, []):
            if (kind == 'prototype', row_name(text)) in replaced:
                continue
            if counts[kind] < QUOTA[kind]:
                chosen.append((key, kind, text, header))
                counts[kind] += 1
    return chosen, counts


def order_main(chosen):
    """By declared name (the A function for an A/W pair), prototypes first, then by text."""
    return [c[2] for c in sorted(chosen, key=lambda c: (c[0], c[1] != 'prototype', c[2]))]


def build_clib(rdir):
    names = [n for line in read_table('clib_names.txt') for n in line.split()]
    rows = {}
    moves = []
    for line in read_table('clib_rows.txt'):
        if line.startswith('before '):
            moves.append(line.split()[1:])
        else:
            rows[row_name(line)] = line
    declared = parse_clib(names, rdir)
    run = []
    for n in names:
        if n in rows:
            run.append(rows[n])
        elif n in declared:
            run.append(declared[n])
        else:
            sys.exit('no declaration for C library name ' + n)
    run.sort()
    for first, second in moves:
        row = next(r for r in run if row_name(r) == first)
        run.remove(row)
        run.insert(next(i for i, r in enumerate(run) if row_name(r) == second), row)
    return run


def c_string(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def literal_lines(text, width=100):
    """One entry as source lines; a long one is split into adjacent literals after commas."""
    pieces = []
    room = width - len('        ""') - 1
    while len(text) > room:
        cut = text.rfind(',', 0, room) + 1 or room
        pieces.append(text[:cut])
        text = text[cut:]
    pieces.append(text)
    lines = ['    ' + c_string(pieces[0])]
    lines += ['        ' + c_string(p) for p in pieces[1:]]
    return '\n'.join(lines) + ',\n'


def write_cpp(path, entries):
    with open(path, 'w', encoding='ascii', newline='\n') as f:
        f.write('// Generated by tools/windows_catalogue/generate.py from the mingw-w64 and\n')
        f.write('// glibc headers; do not edit by hand (see tools/windows_catalogue/README.md).\n')
        f.write('#include "navigation/api_catalogues.h"\n\nnamespace q32 {\n\n')
        f.write('const char* const WindowsCatalogue[] = {\n')
        for e in entries:
            f.write(literal_lines(e))
        f.write('    nullptr,\n};\n\n} // namespace q32\n')


def describe(main, clib, taken_from):
    repeats = sum(1 for a, b in zip(main, main[1:]) if a == b)
    descents = [(a, b) for a, b in zip(main, main[1:]) if a > b]
    kinds = collections.Counter(row_kind(e) for e in main)
    print('main part: %d entries %s' % (len(main), dict(kinds)), file=sys.stderr)
    print('repeats: %d, order exceptions: %d' % (repeats, len(descents)), file=sys.stderr)
    for a, b in descents:
        print('  %r before %r' % (a, b), file=sys.stderr)
    print('last of main part: %r' % main[-1], file=sys.stderr)
    print('C library run: %d entries' % len(clib), file=sys.stderr)
    longest = max(main + clib, key=len)
    print('longest: %d %r' % (len(longest), longest), file=sys.stderr)
    print('entries taken per header:', file=sys.stderr)
    for header, n in taken_from:
        print('  %-28s %s' % (header, n), file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--output', default=os.path.join(REPO, 'navigation',
                                                         'windows_catalogue.cpp'))
    parser.add_argument('--quiet', action='store_true')
    options = parser.parse_args()
    if os.environ.get('LC_ALL') != 'C':
        sys.exit('run with LC_ALL=C')
    cindex.Config.set_library_file(LIBCLANG)
    rdir = resource_dir()

    priority = read_table('headers.txt')
    for h in priority:
        if is_lgpl(os.path.join(MINGW, h)):
            sys.exit('%s is under the LGPL' % h)
    source = master_source(priority)
    macros = macro_dump(source, rdir)
    decls = parse_windows(source, rdir)
    function_macros = {n for n, (function_like, body) in macros.items() if function_like}
    sites = typedef_sites(priority, function_macros)
    per_header = header_entries(decls, macros, sites)

    chosen, counts = select_main(per_header, priority, read_table('main_rows.txt'))
    for kind, want in QUOTA.items():
        if counts[kind] != want:
            print('warning: %d %s entries, %d wanted' % (counts[kind], kind, want),
                  file=sys.stderr)
    main_part = order_main(chosen)
    clib = build_clib(rdir)
    if len(clib) != CLIB_COUNT:
        print('warning: %d C library entries, %d wanted' % (len(clib), CLIB_COUNT),
              file=sys.stderr)
    entries = main_part + clib
    for e in entries:
        if len(e) > MAX_ENTRY or not re.match(r'^[\x20-\x7e]+$', e) or e[0] == ' ':
            sys.exit('bad entry: %r' % e)
    write_cpp(options.output, entries)
    if not options.quiet:
        taken = collections.Counter(c[3] for c in chosen)
        order = ['hand rows'] + priority
        describe(main_part, clib, [(h, dict(collections.Counter(
            c[1] for c in chosen if c[3] == h))) for h in order if taken[h]])


if __name__ == '__main__':
    main()
