#!/usr/bin/env python3
"""The pages' ZIP writer, web/zip.js, run in node (whose CompressionStream is the browsers'), against
`unzip -t` and Python's zipfile: archives of no file, one file of each size and kind (empty, one byte,
incompressible noise stored, compressible text deflated, up to a few hundred KB) and all of them at once.
Each archive must test clean, give back every file's bytes under its name with its CRC-32 and the DOS date
and time it was given, and hold its records where its central directory and its end say: every local
header at its entry's offset with the entry's name, the central directory ending at the end record.
Skipped (77) without node, its CompressionStream("deflate-raw") or unzip.

Usage: zip_test.py ZIP_JS"""
import os, random, shutil, struct, subprocess, sys, tempfile, zipfile, zlib

DATE = (2024, 5, 6, 7, 8, 10)  # two-second steps, as DOS keeps the time
# Writes one archive a line of its list: "archive name file..." with each file's name the archive's.
WRITER = r'''
const fs = require("fs"), path = require("path");
const { make_zip } = require(process.argv[1]);
const [folder, list] = process.argv.slice(2);
(async () => {
  for (const line of fs.readFileSync(list, "utf8").split("\n").filter(Boolean)) {
    const [archive, ...names] = line.split(" ");
    const files = names.map(name => ({ name, bytes: new Uint8Array(fs.readFileSync(path.join(folder, name))) }));
    fs.writeFileSync(path.join(folder, archive), await make_zip(files, new Date(%d, %d, %d, %d, %d, %d)));
  }
})().catch(error => { console.error(error); process.exit(1); });
''' % (DATE[0], DATE[1] - 1, DATE[2], DATE[3], DATE[4], DATE[5])


def noise(size):
    return random.Random(size).randbytes(size)


def text(size):
    line = b'SPRITE.BIN BACK.BIN PALETTE.BIN the grid moves with the mouse\r\n'
    return (line * (size // len(line) + 1))[:size]


# name, bytes, whether the writer must deflate it (noise does not shrink: it is stored)
FILES = [
    ('EMPTY.BIN', b'', False),
    ('ONE.BIN', b'\x00', False),
    ('ONE.TXT', b'A', False),
    ('NOISE1.BIN', noise(100), False),
    ('NOISE2.BIN', noise(65535), False),
    ('NOISE3.BIN', noise(65536), False),
    ('NOISE4.BIN', noise(300_000), False),
    ('TEXT1.TXT', text(1000), True),
    ('TEXT2.TXT', text(65537), True),
    ('TEXT3.TXT', text(400_000), True),
    ('MIXED.BIN', noise(50_000) + bytes(150_000) + noise(1000), True),
]


def structure_problems(data):
    """Where the archive's records are not where its end record and central directory say."""
    end = data.rfind(b'PK\x05\x06')
    if end < 0 or end + 22 != len(data):
        return ['no end record at the archive\'s end']
    count, size, offset = struct.unpack('<HII', data[end + 10:end + 20])
    problems = []
    if offset + size != end:
        problems.append('the central directory (%d + %d) does not end at the end record (%d)' % (offset, size, end))
    at = offset
    for _ in range(count):
        if data[at:at + 4] != b'PK\x01\x02':
            return problems + ['no central entry at %d' % at]
        name_length, extra, comment = struct.unpack('<HHH', data[at + 28:at + 34])
        local = struct.unpack('<I', data[at + 42:at + 46])[0]
        name = data[at + 46:at + 46 + name_length]
        local_name_length = struct.unpack('<H', data[local + 26:local + 28])[0]
        if data[local:local + 4] != b'PK\x03\x04' or data[local + 30:local + 30 + local_name_length] != name:
            problems.append('%s: no local header of its name at %d' % (name.decode(), local))
        if data[at + 4] != 20 or data[at + 5] != 0:
            problems.append('%s: not made by a DOS writer of version 2.0' % name.decode())
        at += 46 + name_length + extra + comment
    return problems


def check(folder, archive, files):
    """What is wrong with the archive of files (name, bytes, deflated) that the writer made."""
    path = os.path.join(folder, archive)
    tested = subprocess.run(['unzip', '-t', path], capture_output=True, text=True)
    # unzip warns (status 1) of an archive of no file, which it reads as empty.
    clean = tested.returncode == 0 or (not files and tested.returncode == 1 and 'zipfile is empty' in tested.stdout)
    problems = [] if clean else ['unzip -t: status %d: %s' % (tested.returncode, tested.stdout[-300:])]
    with open(path, 'rb') as f:
        data = f.read()
    problems += structure_problems(data)
    try:
        with zipfile.ZipFile(path) as z:
            entries = z.infolist()
            if [e.filename for e in entries] != [name for name, _, _ in files]:
                problems.append('names %s' % [e.filename for e in entries])
            for entry, (name, content, deflated) in zip(entries, files):
                if entry.CRC != zlib.crc32(content):
                    problems.append('%s: CRC %08x, of its bytes %08x' % (name, entry.CRC, zlib.crc32(content)))
                if z.read(entry) != content:
                    problems.append('%s: other bytes' % name)
                if entry.date_time != DATE:
                    problems.append('%s: date %s' % (name, entry.date_time))
                method = zipfile.ZIP_DEFLATED if deflated else zipfile.ZIP_STORED
                if entry.compress_type != method or (deflated and entry.compress_size >= len(content)):
                    problems.append('%s: method %d, %d bytes of %d' % (name, entry.compress_type, entry.compress_size,
                                                                       len(content)))
    except (zipfile.BadZipFile, zipfile.LargeZipFile, OSError) as error:
        problems.append('zipfile: %s' % error)
    return problems


def main():
    zip_js = os.path.abspath(sys.argv[1])
    node = shutil.which('node')
    if node is None or shutil.which('unzip') is None:
        print('skipped: no node or no unzip')
        return 77
    probe = subprocess.run([node, '-e', 'new CompressionStream("deflate-raw")'], capture_output=True)
    if probe.returncode != 0:
        print('skipped: node has no CompressionStream("deflate-raw")')
        return 77
    folder = tempfile.mkdtemp(prefix='zip-')
    try:
        archives = [('NOFILE.ZIP', [])] + [('ONLY%d.ZIP' % k, [f]) for k, f in enumerate(FILES)] + [('ALL.ZIP', FILES)]
        for name, content, _ in FILES:
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(content)
        with open(os.path.join(folder, 'list'), 'w') as f:
            f.writelines(' '.join([archive] + [name for name, _, _ in files]) + '\n' for archive, files in archives)
        subprocess.run([node, '-e', WRITER, zip_js, folder, os.path.join(folder, 'list')], check=True)
        failures = 0
        for archive, files in archives:
            problems = check(folder, archive, files)
            if problems:
                failures += 1
                print('FAILED %s: %s' % (archive, '; '.join(problems)))
        print('%s: %d bytes for %d bytes of files' % ('ALL.ZIP', os.path.getsize(os.path.join(folder, 'ALL.ZIP')),
                                                     sum(len(c) for _, c, _ in FILES)))
        print('%d of %d archives failed' % (failures, len(archives)))
        return 1 if failures else 0
    finally:
        shutil.rmtree(folder)


if __name__ == '__main__':
    sys.exit(main())
