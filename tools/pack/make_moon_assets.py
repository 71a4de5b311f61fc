#!/usr/bin/env python3
"""Builds the Moon's texture files in resources/ from the public-domain Moon map.

Source: textures/moon_4k.jpg of Debian's stellarium-data (the USGS Astrogeology /
Clementine mosaic, public domain): an equirectangular map of 4096 x 2048 pixels, north up,
longitude 0 at the centre column, east to the right.

Steps (ImageMagick decodes and scales; this script writes the bitmap itself):
  1. The whole map rolled 1024 columns to the left, so that it starts at longitude -90:
     the near side (-90 to +90, north up and east right as seen from the Earth) fills the
     left half and the far side the right half. The globe's libration shows up to about
     ten degrees of the far side beyond either limb.
  2. Grey (Rec. 709 luma) and 2:1 box average to 2048 x 1024.
  3. The negative (255 - brightness) is the source of the pack:
     resources/moon_2048x1024_source.pgm, packed by `corvelle-pack encode` into
     resources/moon_1024x1024.pack (the name the installer has always carried; a pack
     twice as wide as high holds the whole map and is unpacked as it is).
  4. The preview texture resources/moon_256x128.bmp: the positive near side box-averaged to
     128 x 128 in the left half, 255 in the right half; 8 bits per pixel with the identity
     grey colour table (pixel offset 1078), bottom row first, and two bytes after the pixels
     as the saver's preview file has always carried (33848 bytes).

Usage: tools/pack/make_moon_assets.py [--map moon_4k.jpg] [--pack-tool corvelle-pack]
Needs ImageMagick's `convert` and the stellarium-data package (only to rebuild the assets;
the outputs are committed).
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESOURCES = os.path.join(ROOT, "resources")
DEFAULT_MAP = "/usr/share/stellarium/textures/moon_4k.jpg"
DEFAULT_TOOL = os.path.join(ROOT, "build", "native", "bin", "corvelle-pack")


def near_side_grey(moon_map, size, out_pgm):
    """The near side as a size x size grey PGM (top row first)."""
    subprocess.run(["convert", moon_map, "-crop", "2048x2048+1024+0", "+repage",
                    "-colorspace", "Gray", "-depth", "8",
                    "-filter", "Box", "-resize", "%dx%d!" % (size, size),
                    "-depth", "8", "pgm:" + out_pgm], check=True)


def whole_map_grey(moon_map, height, out_pgm):
    """The whole map from longitude -90 on, 2 height x height grey PGM (top row first)."""
    subprocess.run(["convert", moon_map, "-roll", "-1024+0",
                    "-colorspace", "Gray", "-depth", "8",
                    "-filter", "Box", "-resize", "%dx%d!" % (2 * height, height),
                    "-depth", "8", "pgm:" + out_pgm], check=True)


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P5" and fields[3] == b"255", path
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h]


def write_pgm(path, w, h, pixels):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        f.write(pixels)


def write_preview_bmp(path, w, h, top_first):
    """8-bit bitmap with the identity grey table; rows stored bottom first."""
    table = b"".join(bytes((i, i, i, 0)) for i in range(256))
    offset = 14 + 40 + len(table)
    rows = [top_first[r * w:(r + 1) * w] for r in range(h)]
    pixels = b"".join(reversed(rows))
    surplus = b"\0\0"
    size = offset + len(pixels) + len(surplus)
    header = struct.pack("<2sIHHI", b"BM", size, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2834, 2834, 256, 256)
    with open(path, "wb") as f:
        f.write(header + info + table + pixels + surplus)
    assert size == 33848, size


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--map", default=DEFAULT_MAP)
    parser.add_argument("--pack-tool", default=DEFAULT_TOOL)
    args = parser.parse_args()
    if not os.path.exists(args.map):
        sys.exit("no Moon map at %s: apt-get install stellarium-data" % args.map)

    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "whole_2048.pgm")
        whole_map_grey(args.map, 1024, big)
        w, h, grey = read_pgm(big)
        assert (w, h) == (2048, 1024)
        source = os.path.join(RESOURCES, "moon_2048x1024_source.pgm")
        write_pgm(source, w, h, bytes(255 - v for v in grey))
        subprocess.run([args.pack_tool, "encode", source,
                        os.path.join(RESOURCES, "moon_1024x1024.pack")], check=True)

        small = os.path.join(tmp, "near_128.pgm")
        near_side_grey(args.map, 128, small)
        sw, sh, near = read_pgm(small)
        assert (sw, sh) == (128, 128)
        preview = b"".join(near[r * 128:(r + 1) * 128] + b"\xff" * 128 for r in range(128))
        write_preview_bmp(os.path.join(RESOURCES, "moon_256x128.bmp"), 256, 128, preview)


if __name__ == "__main__":
    main()
