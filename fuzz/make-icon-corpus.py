#!/usr/bin/env python3
"""Writes the seed corpus of the icon fuzzer (fuzz/corpus/icon/): small .ico files with bitmaps of
every depth and with PNG images (stored, fixed and dynamic Huffman; bit depths 1 to 16, interlaced,
with ancillary chunks), and minimal PE32 and PE32+ executables with a group icon. Run from
anywhere; it rewrites the folder's files."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "icon")


def row_bytes(width, bits):
    return (width * bits + 31) // 32 * 4


def pack_row(values, bits):
    out = bytearray()
    if bits >= 24:
        for v in values:
            out += struct.pack("<I", v)[: bits // 8]
    else:
        per = 8 // bits
        for x in range(0, len(values), per):
            byte = 0
            for k, v in enumerate(values[x : x + per]):
                byte |= v << (8 - bits * (k + 1))
            out.append(byte)
    out += bytes(row_bytes(len(values), bits) - len(out))
    return bytes(out)


def dib(width, height, bits, values, mask=None, palette=None):
    """values: rows top down; palette indices below 24 bits, 0xRRGGBB or 0xAARRGGBB above."""
    palette = palette or []
    full = 1 << bits if bits <= 8 else 0
    used = len(palette) if len(palette) < full else 0
    out = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0, used, 0)
    for i in range(used or full):
        out += struct.pack("<I", palette[i] if i < len(palette) else 0)
    rows = [values[y * width : (y + 1) * width] for y in range(height)]
    out += b"".join(pack_row(r, bits) for r in reversed(rows))
    mask = mask or [0] * (width * height)
    mrows = [mask[y * width : (y + 1) * width] for y in range(height)]
    out += b"".join(pack_row(r, 1) for r in reversed(mrows))
    return out


def ico(images):
    """images: (directory width, directory height, bits, data)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for w, h, bits, data in images:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(d for *_, d in images)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, colour_type, compressed, palette=b"", trns=b"", depth=8, interlace=0, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
    if palette:
        out += chunk(b"PLTE", palette)
    if trns:
        out += chunk(b"tRNS", trns)
    return out + chunk(b"IDAT", compressed) + chunk(b"IEND", b"")


def deflate(raw, how):
    if how == "stored":
        return zlib.compress(raw, 0)
    if how == "fixed":
        c = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_FIXED)
        return c.compress(raw) + c.flush()
    return zlib.compress(raw, 9)


def rgba_rows(size):
    cols = [(200, 40, 40, 255), (40, 200, 40, 255), (40, 40, 200, 128), (250, 250, 250, 0)]
    pixel = lambda x, y: cols[(x // 2 + y // 3) % 4] if (x + y) % 5 else (x * 8, y * 8, 99, 255)
    # Filters 0 to 4 in turn; the bytes after the filter byte are taken as already filtered.
    return b"".join(bytes([y % 5]) + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))


def adam7(rows, bytes_per_pixel):
    """The raw data of an interlaced image from its rows of whole pixels, filter 0 everywhere."""
    passes = [(0, 8, 0, 8), (4, 8, 0, 8), (0, 4, 4, 8), (2, 4, 0, 4), (0, 2, 2, 4), (1, 2, 0, 2), (0, 1, 1, 2)]
    height, width = len(rows), len(rows[0]) // bytes_per_pixel
    out = b""
    for x0, dx, y0, dy in passes:
        if x0 >= width:
            continue
        for y in range(y0, height, dy):
            pixels = (rows[y][x * bytes_per_pixel : (x + 1) * bytes_per_pixel] for x in range(x0, width, dx))
            out += b"\0" + b"".join(pixels)
    return out


def group_icon(entries):
    """entries: (width, height, bits, size, id)."""
    out = struct.pack("<HHH", 0, 1, len(entries))
    for w, h, bits, size, ident in entries:
        out += struct.pack("<BBBBHHIH", w % 256, h % 256, 0, 0, 1, bits, size, ident)
    return out


def resource_section(resources, rva):
    """resources: (type, id, language, data), one name per type and id; a three-level tree."""
    types = {}
    for i, (kind, ident, lang, _) in enumerate(resources):
        types.setdefault(kind, {}).setdefault(ident, []).append((lang, i))
    sec = bytearray()

    def directory(count):
        at = len(sec)
        sec.extend(struct.pack("<IIHHHH", 0, 0, 0, 0, 0, count) + bytes(8 * count))
        return at

    leaf = {}
    root = directory(len(types))
    for t, (kind, names) in enumerate(types.items()):
        tdir = directory(len(names))
        struct.pack_into("<II", sec, root + 16 + 8 * t, kind, 0x80000000 | tdir)
        for n, (ident, langs) in enumerate(names.items()):
            ndir = directory(len(langs))
            struct.pack_into("<II", sec, tdir + 16 + 8 * n, ident, 0x80000000 | ndir)
            for l, (lang, i) in enumerate(langs):
                leaf[i] = ndir + 16 + 8 * l
                struct.pack_into("<I", sec, leaf[i], lang)
    entries = []
    for i in range(len(resources)):
        entries.append(len(sec))
        struct.pack_into("<I", sec, leaf[i] + 4, len(sec))
        sec.extend(bytes(16))
    for i, (*_, data) in enumerate(resources):
        sec.extend(bytes(-len(sec) % 4))
        struct.pack_into("<II", sec, entries[i], rva + len(sec), len(data))
        sec.extend(data)
    return bytes(sec)


def pe(plus, resources):
    rva, raw = 0x1000, 0x200
    sec = resource_section(resources, rva)
    head = bytearray(raw)
    head[0:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x40)
    opt_size = 240 if plus else 224
    struct.pack_into("<4sHHIIIHH", head, 0x40, b"PE\0\0", 0x8664 if plus else 0x14C, 1, 0, 0, 0, opt_size, 0x102)
    opt = 0x58
    struct.pack_into("<H", head, opt, 0x20B if plus else 0x10B)
    dirs = opt + (112 if plus else 96)
    struct.pack_into("<I", head, dirs - 4, 16)
    struct.pack_into("<II", head, dirs + 16, rva, len(sec))
    struct.pack_into("<8sIIIIIIHHI", head, opt + opt_size, b".rsrc", len(sec), rva, len(sec), raw, 0, 0, 0, 0, 0x40000040)
    return bytes(head) + sec


def solid(width, height, argb):
    return dib(width, height, 32, [argb] * (width * height))


def main():
    os.makedirs(HERE, exist_ok=True)
    mask = [1, 0, 0, 0, 0, 0]
    greys = [0x111111 * i for i in range(16)]
    small16, large32 = solid(4, 4, 0xFFFF0000), solid(8, 8, 0xFF00FF00)
    group = group_icon([(16, 16, 32, len(small16), 1), (32, 32, 32, len(large32), 2)])
    icon_resources = [(14, 1, 0x409, group), (3, 1, 0x409, small16), (3, 2, 0x409, large32)]
    files = {
        "bitmap-32.ico": ico([(4, 4, 32, dib(4, 4, 32, [0x80000000 | i * 0x0F0F0F for i in range(16)]))]),
        "bitmap-depths.ico": ico([
            (16, 16, 1, dib(3, 2, 1, [1, 0, 1, 0, 1, 1], mask, [0x102030, 0xA0B0C0])),
            (32, 32, 4, dib(3, 2, 4, [15, 3, 9, 0, 12, 7], mask, greys)),
            (48, 48, 8, dib(3, 2, 8, [200, 1, 2, 0, 1, 5], mask, [0x0000FF, 0x00FF00, 0xFF0000])),
            (0, 0, 24, dib(3, 2, 24, [0x123456, 0xABCDEF, 1, 0xFFFFFF, 0x808080, 0x010203], mask)),
        ]),
        "png-stored.ico": ico([(32, 32, 32, png(6, 6, 6, deflate(rgba_rows(6), "stored")))]),
        "png-fixed.ico": ico([(32, 32, 32, png(12, 12, 6, deflate(rgba_rows(12), "fixed")))]),
        "png-dynamic.ico": ico([(0, 0, 32, png(12, 12, 6, deflate(rgba_rows(12), "dynamic"))), (16, 16, 32, solid(2, 2, 0xFF0000FF))]),
        "png-palette.ico": ico([(32, 32, 8, png(3, 2, 3, deflate(b"\0\0\1\2\2\2\1\0", "dynamic"), bytes(range(9)), b"\0\x80"))]),
        "png-grey-alpha.ico": ico([(32, 32, 16, png(2, 2, 4, deflate(b"\0\x10\x80\xf0\xff\2\1\1\1\1", "fixed")))]),
        # Grey and alpha, 16 bits each.
        "png-interlaced-16.ico": ico([(32, 32, 32, png(5, 5, 4, deflate(adam7(
            [b"".join(struct.pack(">HH", 4000 * x + 900 * y, 65535 - 3000 * x * y) for x in range(5)) for y in range(5)],
            4), "dynamic"), depth=16, interlace=1))]),
        "png-low-depth.ico": ico([
            (16, 16, 4, png(5, 2, 3, deflate(b"\0\x21\x03\x30\0\x12\x30\x00", "stored"), bytes(range(12)), b"\x40\xff", depth=4)),
            (32, 32, 1, png(9, 1, 0, deflate(b"\0\xa5\x80", "fixed"), depth=1)),
        ]),
        "png-ancillary.ico": ico([(32, 32, 32, png(6, 6, 6, deflate(rgba_rows(6), "dynamic"), extra=(
            chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"iCCP", b"sRGB\0\0" + zlib.compress(b"no profile")) +
            chunk(b"tEXt", b"Comment\0seed") + chunk(b"zzZz", b"unknown"))))]),
        "pe32.exe": pe(False, icon_resources),
        "pe32plus.exe": pe(True, icon_resources),
        "pe32-png.exe": pe(False, [(14, 1, 0x409, group_icon([(32, 32, 32, 0, 7)])),
                                   (3, 7, 0x409, png(12, 12, 6, deflate(rgba_rows(12), "dynamic")))]),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
