#!/usr/bin/env python3
"""Compares two folders of PNG screenshots pixel by pixel, outside named masks.

  compare_screenshots.py REFERENCE CANDIDATE [--masks FILE] [--pattern GLOB]

Every PNG of REFERENCE matching GLOB must exist in CANDIDATE with the same size and the same
pixels, with no tolerance, except inside the rectangles of the mask file. Exit status 0 when
all are equal, 1 otherwise; each differing picture is listed with its count of differing pixels
and their bounding box, which is also how a region that moves between two runs of the same code
is found (compare two reference runs with each other).

Mask file: one mask a line, tab-separated: name, file glob, x, y, width, height; the rectangle
is in logical pixels and is scaled by the picture's scale tag (the "_2x" of "..._2x.png").
Lines starting with "#" are comments.
"""
import argparse
import fnmatch
import os
import re
import struct
import sys
import zlib


def read_png(path):
    """Returns (width, height, channels, rows) of an 8-bit, non-interlaced grey, RGB or RGBA PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG')
    pos, idat, header, palette = 8, [], None, None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat.append(body)
        elif kind == b'IEND':
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    if depth != 8 or interlace:
        raise ValueError(f'{path}: only 8-bit non-interlaced pictures are read')
    raw = zlib.decompress(b''.join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    if colour == 3:
        rows = [bytes(b for i in row for b in palette[3 * i:3 * i + 3]) for row in rows]
        channels = 3
    return width, height, channels, rows


def read_masks(path):
    masks = []
    if not path:
        return masks
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            fields = line.split('\t')
            if len(fields) != 6:
                sys.exit(f'{path}:{number}: expected name, glob, x, y, width, height')
            masks.append((fields[0], fields[1], *map(int, fields[2:])))
    return masks


def scale_of(name):
    match = re.search(r'_(\d+(?:\.\d+)?)x\.png$', name)
    return float(match.group(1)) if match else 1.0


def compare(reference, candidate, name, masks):
    """Returns None when equal outside the masks, else a text telling what differs."""
    with open(reference, 'rb') as a, open(candidate, 'rb') as b:
        if a.read() == b.read():
            return None
    w1, h1, c1, rows1 = read_png(reference)
    w2, h2, c2, rows2 = read_png(candidate)
    if (w1, h1) != (w2, h2):
        return f'size {w1}x{h1} against {w2}x{h2}'
    scale = scale_of(name)
    boxes = [(round(x * scale), round(y * scale), round((x + w) * scale), round((y + h) * scale))
             for _, glob, x, y, w, h in masks if fnmatch.fnmatch(name, glob)]
    count, left, top, right, bottom = 0, w1, h1, -1, -1
    for y in range(h1):
        a, b = rows1[y], rows2[y]
        if c1 == c2 and a == b:
            continue
        for x in range(w1):
            p = a[x * c1:(x + 1) * c1]
            q = b[x * c2:(x + 1) * c2]
            if c1 != c2:
                p, q = p[:3].ljust(3, p[:1]), q[:3].ljust(3, q[:1])
            if p == q or any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in boxes):
                continue
            count += 1
            left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
    if not count:
        return None
    return (f'{count} pixels differ in x {left}..{right}, y {top}..{bottom} '
            f'(logical {left / scale:.0f},{top / scale:.0f} '
            f'{(right - left + 1) / scale:.0f}x{(bottom - top + 1) / scale:.0f})')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('reference')
    parser.add_argument('candidate')
    parser.add_argument('--masks')
    parser.add_argument('--pattern', default='*.png')
    args = parser.parse_args()
    masks = read_masks(args.masks)
    names = sorted(n for n in os.listdir(args.reference) if fnmatch.fnmatch(n, args.pattern))
    if not names:
        sys.exit(f'no pictures matching {args.pattern} in {args.reference}')
    failures = 0
    for name in names:
        other = os.path.join(args.candidate, name)
        if not os.path.exists(other):
            print(f'MISSING {name}')
            failures += 1
            continue
        verdict = compare(os.path.join(args.reference, name), other, name, masks)
        print(f'{"DIFFERS" if verdict else "same   "} {name}' + (f': {verdict}' if verdict else ''))
        failures += bool(verdict)
    extra = sorted(set(n for n in os.listdir(args.candidate) if fnmatch.fnmatch(n, args.pattern))
                   - set(names))
    for name in extra:
        print(f'EXTRA   {name}')
    print(f'{len(names) - failures} of {len(names)} equal outside the masks')
    return 1 if failures or extra else 0


if __name__ == '__main__':
    sys.exit(main())
