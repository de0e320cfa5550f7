#!/usr/bin/env python3
"""sketch2tmx: turns a text sketch of a stage into a Tiled map (TMX), choosing the edge, corner and
end pieces of the tile sheet so that ground and platforms join up. It is a drafting aid: the TMX it
writes is the stage's source, compiled by stagec and edited in Tiled from then on.

Usage: sketch2tmx.py [--stagec STAGEC] SKETCH OUT.tmx

STAGEC is the stage compiler (default: $KV_STAGEC, else build/tools/stagec/stagec of this
checkout); `stagec --sketch-entries` gives the characters of the entries, from the game's kind
table.

A sketch is a header and a picture, one character per tile:

    theme 21            # tile set theme / 20, background theme % 20
    tile t 28           # a character that stands for one fixed tile value (decorations)
    map
    ....P.......o...
    ###########==###

Ground: '#', '%' and '&' are the sheet's three solid materials (values 128, 160, 192 and their edge
sets); '=', '_', ':', ';', '"' one-way platforms (96, 100, 104, 108, 112 with their end pieces);
'B', 'C', 'D', 'E' breakable blocks (224, 228, 232, 236, four variants each).
Entries stand on the tile they are drawn in (at its centre): P player_start, and each kind by the
character its row of the kind table gives (w walker, o bobber, G goal, K boss, ...). Springs sit 2
pixels lower so that they rest on the floor.
"""
import os
import subprocess
import sys

MATERIALS = {'#': 128, '%': 160, '&': 192}
PLATFORMS = {'=': 96, '_': 100, ':': 104, ';': 108, '"': 112}
BREAKABLE = {'B': 224, 'C': 228, 'D': 232, 'E': 236}
Y_OFFSET = {'spring': 2, 'high_spring': 2}

N, E, S, W = 1, 2, 4, 8
# Edge masks (sides that face air) in the order of the material set's first row.
SET_MASKS = [N | W, N, N | E, N | E | W, W, 0, E, E | W, S | W, S, S | E, S | E | W,
             N | S | W, N | S, N | S | E, N | E | S | W]


def fail(path, line, what):
    sys.stderr.write('%s:%d: %s\n' % (path, line, what))
    sys.exit(1)


def entry_characters(stagec):
    """The sketch character of every entry, as stagec lists them: {character: name}."""
    try:
        listing = subprocess.run([stagec, '--sketch-entries'], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        sys.stderr.write('%s: cannot list the sketch entries (%s)\n' % (stagec, e))
        sys.exit(2)
    entries = {}
    for line in listing.splitlines():
        character, name = line.split(' ', 1)
        entries[character] = name
    return entries


def main():
    args = sys.argv[1:]
    here = os.path.dirname(os.path.abspath(__file__))
    stagec = os.environ.get('KV_STAGEC') or os.path.join(here, '..', '..', 'build', 'tools', 'stagec', 'stagec')
    if len(args) == 4 and args[0] == '--stagec':
        stagec = args[1]
        args = args[2:]
    if len(args) != 2:
        sys.stderr.write('usage: sketch2tmx.py [--stagec STAGEC] SKETCH OUT.tmx\n')
        sys.exit(2)
    sketch_entries = entry_characters(stagec)
    path = args[0]
    lines = open(path).read().split('\n')
    theme = None
    literal = {}
    rows = []
    in_map = False
    map_line = 0
    for n, raw in enumerate(lines, 1):
        if in_map:
            if raw.strip() == '':
                continue
            rows.append(raw.rstrip('\n'))
            continue
        text = raw.split('#', 1)[0].strip() if not raw.startswith('tile #') else raw.strip()
        if not text:
            continue
        words = text.split()
        if words[0] == 'theme' and len(words) == 2:
            theme = int(words[1])
        elif words[0] == 'tile' and len(words) == 3 and len(words[1]) == 1:
            literal[words[1]] = int(words[2])
        elif words[0] == 'map':
            in_map = True
            map_line = n + 1
        else:
            fail(path, n, 'unknown header line')
    if theme is None:
        fail(path, 1, 'no theme line')
    width = max(len(r) for r in rows)
    height = len(rows)
    grid = [r.ljust(width, '.') for r in rows]

    def ch(c, r):
        if c < 0 or c >= width or r >= height:
            return None  # beyond the side and bottom edges: counts as ground
        if r < 0:
            return '.'
        return grid[r][c]

    def solid_like(c, r, m):
        x = ch(c, r)
        return x is None or x == m

    tiles = [0] * (width * height)
    entries = []
    for r in range(height):
        for c in range(width):
            x = grid[r][c]
            v = 0
            if x in MATERIALS:
                base = MATERIALS[x]
                mask = 0
                if not solid_like(c, r - 1, x): mask |= N
                if not solid_like(c + 1, r, x): mask |= E
                if not solid_like(c, r + 1, x): mask |= S
                if not solid_like(c - 1, r, x): mask |= W
                h = (c * 7 + r * 13) % 11
                if mask == 0:
                    nw = not solid_like(c - 1, r - 1, x)
                    ne = not solid_like(c + 1, r - 1, x)
                    sw = not solid_like(c - 1, r + 1, x)
                    se = not solid_like(c + 1, r + 1, x)
                    if nw and ne: v = base + 16 + 7
                    elif sw and se: v = base + 16 + 15
                    elif nw: v = base + 16 + 0
                    elif ne: v = base + 16 + 1
                    elif sw: v = base + 16 + 2
                    elif se: v = base + 16 + 3
                    else: v = base + [5, 5, 5, 5, 5, 16 + 4, 16 + 5, 16 + 6, 5, 5, 5][h]
                elif mask == N:
                    sw = not solid_like(c - 1, r + 1, x)
                    se = not solid_like(c + 1, r + 1, x)
                    if sw and not se: v = base + 16 + 13
                    elif se and not sw: v = base + 16 + 14
                    else: v = base + [1, 1, 1, 16 + 8, 1, 1, 16 + 9, 1, 1, 1, 1][h]
                else:
                    v = base + SET_MASKS.index(mask)
            elif x in PLATFORMS:
                left = ch(c - 1, r) == x
                right = ch(c + 1, r) == x
                part = 1 if left and right else (2 if left else (0 if right else 3))
                v = PLATFORMS[x] + part
            elif x in BREAKABLE:
                v = BREAKABLE[x] + (c * 3 + r * 5) % 4
            elif x in literal:
                v = literal[x]
            elif x in sketch_entries:
                kind = sketch_entries[x]
                entries.append((kind, 16 * c + 8, 16 * r + 8 + Y_OFFSET.get(kind, 0)))
            elif x in '. ':
                pass
            else:
                fail(path, map_line + r, "unknown sketch character '%s' at column %d" % (x, c))
            tiles[r * width + c] = v + 1 if v else 0

    out = []
    out.append('<?xml version="1.0" encoding="UTF-8"?>')
    out.append('<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
               'width="%d" height="%d" tilewidth="16" tileheight="16" infinite="0" nextlayerid="3" '
               'nextobjectid="%d">' % (width, height, len(entries) + 1))
    out.append(' <properties>')
    out.append('  <property name="theme" type="int" value="%d"/>' % theme)
    out.append(' </properties>')
    out.append(' <tileset firstgid="1" source="tiles_map%d.tsx"/>' % (theme // 20))
    out.append(' <layer id="1" name="tiles" width="%d" height="%d">' % (width, height))
    out.append('  <data encoding="csv">')
    for r in range(height):
        row = ','.join(str(t) for t in tiles[r * width:(r + 1) * width])
        out.append(row + (',' if r != height - 1 else ''))
    out.append('</data>')
    out.append(' </layer>')
    out.append(' <objectgroup id="2" name="entries">')
    for i, (kind, x, y) in enumerate(entries, 1):
        out.append('  <object id="%d" name="%s" type="%s" x="%d" y="%d">' % (i, kind, kind, x, y))
        out.append('   <point/>')
        out.append('  </object>')
    out.append(' </objectgroup>')
    out.append('</map>')
    open(args[1], 'w').write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
