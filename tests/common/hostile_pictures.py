"""Hostile and heavy pictures for the artist's path, natively and on the page, made when a test or a
benchmark runs: small files that ask the reader for much memory or much time, and files cut short."""
import io, struct

def claiming_gif(path, side=4096, colour=0):
    """A 43-byte GIF of one see-through pixel on a logical screen of side x side; `colour` (0 to 255) makes
    files that differ."""
    screen = struct.pack('<6sHHBBB', b'GIF89a', side, side, 0x80, 0, 0) + bytes([colour, 0, 0, 255, 255, 255])
    control = bytes([0x21, 0xF9, 4, 1, 0, 0, 0, 0])             # pixel index 0 is see-through
    image = struct.pack('<BHHHHB', 0x2C, 0, 0, 1, 1, 0)
    pixels = bytes([2, 2, 0x44, 0x01, 0])                       # codes clear, 0, end at 3 bits; no more blocks
    with open(path, 'wb') as f:
        f.write(screen + control + image + pixels + b'\x3b')

def segments(jpeg):
    """The JPEG's segments as (marker, start, end) in file order, a scan's entropy-coded data in its own."""
    found, at = [], 2
    while at < len(jpeg):
        marker = jpeg[at + 1]
        if marker == 0xD9:
            found.append((marker, at, at + 2))
            break
        end = at + 2 + struct.unpack('>H', jpeg[at + 2:at + 4])[0]
        if marker == 0xDA:  # the data runs to the next marker that is no stuffed byte nor restart
            while not (jpeg[end] == 0xFF and jpeg[end + 1] != 0 and not 0xD0 <= jpeg[end + 1] <= 0xD7): end += 1
        found.append((marker, at, end))
        at = end
    return found

def progressive_jpeg(path, width, height, quality=75, noise=0):
    """A progressive JPEG of a smooth gradient, with noise of the given strength over it."""
    from PIL import Image, ImageChops
    picture = Image.merge('RGB', [Image.linear_gradient('L').resize((width, height)),
                                  Image.radial_gradient('L').resize((width, height)),
                                  Image.linear_gradient('L').rotate(90).resize((width, height))])
    if noise:
        grain = Image.effect_noise((width, height), noise).convert('RGB')
        picture = ImageChops.add(picture, grain, 2, -64)
    picture.save(path, 'JPEG', progressive=True, quality=quality)

def scan_bomb(path, side, repeats):
    """A progressive JPEG of side x side flat grey whose last scan, a few bytes long, comes repeats times:
    each repeat costs the reader a pass over every block of the picture."""
    from PIL import Image
    out = io.BytesIO()
    Image.new('RGB', (side, side), (120, 130, 140)).save(out, 'JPEG', progressive=True, quality=90)
    jpeg = out.getvalue()
    scans = [(start, end) for marker, start, end in segments(jpeg) if marker == 0xDA]
    start, end = scans[-1]
    with open(path, 'wb') as f:
        f.write(jpeg[:end] + jpeg[start:end] * (repeats - 1) + jpeg[end:])

def flat_png(path, width, height):
    """A flat PNG of width x height: a few kilobytes that decode to 4 bytes a pixel."""
    from PIL import Image
    Image.new('RGB', (width, height), (90, 60, 30)).save(path, optimize=True)

def jpeg_cut_in_half(path):
    """A 200 x 160 baseline JPEG cut in half and closed with an end marker, as a broken copy can leave it."""
    from PIL import Image
    picture = Image.new('RGB', (200, 160))
    picture.putdata([((x * 7) % 256, (y * 5) % 256, (x * y) % 256) for y in range(160) for x in range(200)])
    out = io.BytesIO()
    picture.save(out, 'JPEG', quality=90)
    jpeg = out.getvalue()
    with open(path, 'wb') as f:
        f.write(jpeg[:len(jpeg) // 2] + b'\xff\xd9')

def jpeg_claiming_rows(path, side=4000):
    """A 64 x 64 baseline JPEG whose header claims side x side: its data end long before the picture."""
    from PIL import Image
    picture = Image.new('RGB', (64, 64))
    picture.putdata([((x * 4) % 256, (y * 4) % 256, 128) for y in range(64) for x in range(64)])
    out = io.BytesIO()
    picture.save(out, 'JPEG', quality=90)
    jpeg = bytearray(out.getvalue())
    for marker, start, _ in segments(bytes(jpeg)):
        if marker == 0xC0: jpeg[start + 5:start + 9] = struct.pack('>HH', side, side)
    with open(path, 'wb') as f:
        f.write(bytes(jpeg))
