#!/usr/bin/env python3
"""Packs square RGBA PNG pictures into one Windows .ico file, standard library only.

    scripts/pack-ico.py OUTPUT.ico PICTURE.png [PICTURE.png ...]

Every picture becomes one 32-bit BMP/DIB entry (BGRA pixels, bottom-up, followed by a 1-bit AND
mask), never a PNG entry, so that readers which only know the classic format take every size.
The directory lists the pictures in the order given on the command line.

Alpha is kept as it is (straight, not premultiplied). The AND mask marks exactly the pixels whose
alpha is 0, and those pixels are written with colour 0 so that a reader which ignores alpha and
draws through the mask leaves the background untouched there.

The output depends on the pixels alone: the same pictures give the same bytes on every run.
"""

import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS_BY_COLOUR_TYPE = {2: 3, 6: 4}  # truecolour, truecolour with alpha


class PictureError(Exception):
    pass


def read_chunks(data, path):
    """Yields (type, payload) for every chunk, checking each CRC."""
    if not data.startswith(PNG_SIGNATURE):
        raise PictureError(f"{path}: not a PNG file")
    pos = len(PNG_SIGNATURE)
    while pos + 12 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        if pos + 12 + length > len(data):
            break
        kind = data[pos + 4:pos + 8]
        payload = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + payload) != crc:
            raise PictureError(f"{path}: damaged chunk {kind!r}")
        yield kind, payload
        if kind == b"IEND":
            return
        pos += 12 + length
    raise PictureError(f"{path}: truncated (no IEND chunk)")


def paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left, to_up, to_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if to_left <= to_up and to_left <= to_up_left:
        return left
    return up if to_up <= to_up_left else up_left


def unfilter(raw, width, height, pixel_bytes, path):
    """Undoes the per-row PNG filters; returns the rows joined, without filter bytes."""
    stride = width * pixel_bytes
    if len(raw) != height * (stride + 1):
        raise PictureError(f"{path}: pixel data has the wrong length")
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - pixel_bytes] if i >= pixel_bytes else 0
            up = previous[i]
            up_left = previous[i - pixel_bytes] if i >= pixel_bytes else 0
            if kind == 0:
                continue
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(left, up, up_left)) & 0xFF
            else:
                raise PictureError(f"{path}: unknown row filter {kind}")
        out += row
        previous = row
    return bytes(out)


def read_png(path):
    """Returns (width, height, pixels) with pixels as RGBA bytes, top row first.

    Takes 8-bit truecolour PNGs, with or without alpha, not interlaced: what rsvg-convert writes.
    """
    with open(path, "rb") as f:
        data = f.read()
    header, compressed = None, bytearray()
    for kind, payload in read_chunks(data, path):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", payload)
        elif kind == b"IDAT":
            compressed += payload
    if header is None:
        raise PictureError(f"{path}: no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in CHANNELS_BY_COLOUR_TYPE or interlace != 0:
        raise PictureError(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are taken "
                           f"(found depth {depth}, colour type {colour_type}, interlace {interlace})")
    channels = CHANNELS_BY_COLOUR_TYPE[colour_type]
    pixels = unfilter(zlib.decompress(bytes(compressed)), width, height, channels, path)
    if channels == 3:
        pixels = b"".join(pixels[i:i + 3] + b"\xff" for i in range(0, len(pixels), 3))
    return width, height, pixels


def dib_entry(size, rgba):
    """The image data of one icon entry: BITMAPINFOHEADER, BGRA rows bottom-up, AND mask."""
    mask_stride = ((size + 31) // 32) * 4
    colour, mask = bytearray(), bytearray()
    for y in reversed(range(size)):
        mask_row = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            if a == 0:
                r = g = b = 0
                mask_row[x // 8] |= 0x80 >> (x % 8)
            colour += bytes((b, g, r, a))
        mask += mask_row
    # Height counts the colour rows and the mask rows together, as icon entries require.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def pack_ico(pictures):
    """pictures: a list of (size, rgba). Returns the bytes of the .ico file."""
    directory_size = 6 + 16 * len(pictures)
    head = struct.pack("<HHH", 0, 1, len(pictures))
    entries, bodies = b"", b""
    for size, rgba in pictures:
        body = dib_entry(size, rgba)
        side = size if size < 256 else 0  # 0 stands for 256 in the directory
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(body),
                               directory_size + len(bodies))
        bodies += body
    return head + entries + bodies


def main(argv):
    if len(argv) < 3:
        print("usage: pack-ico.py OUTPUT.ico PICTURE.png [PICTURE.png ...]", file=sys.stderr)
        return 2
    output, sources = argv[1], argv[2:]
    pictures = []
    try:
        for path in sources:
            width, height, rgba = read_png(path)
            if width != height or not 1 <= width <= 256:
                raise PictureError(f"{path}: an icon picture must be square, 1 to 256 pixels "
                                   f"(found {width} x {height})")
            pictures.append((width, rgba))
    except (OSError, PictureError, zlib.error) as error:
        print(f"pack-ico.py: {error}", file=sys.stderr)
        return 1
    with open(output, "wb") as f:
        f.write(pack_ico(pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
