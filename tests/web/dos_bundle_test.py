#!/usr/bin/env python3
"""The artist's DOS bundle, #download-dos, in headless chromium and DOSBox: made from pictures on the page,
the ZIP tests clean in `unzip -t` and Python's zipfile and holds SPANDEMO.EXE (the DOS build's own bytes),
the page's three data files in DOS's names, DOSBOX.CONF and README.TXT (DOS line endings), all under 8.3
capitals but DOSBOX.CONF, which DOSBox reads on the host. Unzipped, the demo run scripted in DOSBox in
that folder writes the native headless screenshot of the same data; and the bundle's own DOSBOX.CONF,
given to DOSBox started in that folder under a virtual X server, starts the demo there at once, the
pointer moving the grid, and closes DOSBox when a key ends it. Prints the ZIP's size and the time the page
takes to make it. Skipped (77) without the web or DOS build, chromium, dosbox or unzip.

Usage: dos_bundle_test.py SPANDEMO SITE_DIR BUILD_DOS"""
import os, re, shutil, subprocess, sys, tempfile, time, zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'dos'))
import artist_test  # noqa: E402
import check_page  # noqa: E402
import dosbox  # noqa: E402
import dosbox_conf_test  # noqa: E402
from spandemo_cases import case_name, case_settings, native_screenshot  # noqa: E402
from spandemo_test import compare_screenshots  # noqa: E402

NAMES = ['SPANDEMO.EXE', 'SPRITE.BIN', 'BACK.BIN', 'PALETTE.BIN', 'DOSBOX.CONF', 'README.TXT']
DATA = {'SPRITE.BIN': 'sprite', 'BACK.BIN': 'back', 'PALETTE.BIN': 'palette'}  # the page's link of each
HOST_NAMES = ['DOSBOX.CONF']  # read by DOSBox on the host, never in DOS: its four letters are kept
DOS_NAME = re.compile(r'^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$')
CASES = [(7, '639,199 100,50 320,100', None), (23, '10,10 600,190 333,77', None)]  # run in DOSBox
BUNDLE_READY = '!!(document.getElementById("download-dos") || {}).href'
# The milliseconds the page takes to make the bundle of the data it made: the first time, fetching the
# site's dos/ files, then the median of nine more.
MAKING = '''(async () => {
  var made = {};
  for (var name of DATA_FILES) {
    var link = document.getElementById("download-" + name.replace(".bin", ""));
    made[name] = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
  }
  dos_bundle_fetched = null;
  var start = performance.now(), times = [];
  await make_dos_bundle(made);
  var first = performance.now() - start;
  for (var k = 0; k < 9; ++k) {
    start = performance.now();
    await make_dos_bundle(made);
    times.push(performance.now() - start);
  }
  times.sort(function (a, b) { return a - b; });
  return [first, times[4]];
})()'''


def bundle_from_page(site, work):
    """The pictures of the artist's first case made into data on the page: the bundle's bytes, the three data
    links' bytes by their DOS names and the page's times to make the bundle; None when the page failed."""
    server, index = check_page.serve(site)
    browser = check_page.Browser()
    try:
        back, frames = artist_test.make_pictures(work, artist_test.CASES[0])
        options = artist_test.CASES[0][4]
        url = index.replace('index.html', 'artist.html?passes=1')
        _, session, state = artist_test.run_in_page(browser, url, work, back, frames, options)
        if state != 'ended' or not check_page.wait_for(browser, session, BUNDLE_READY, [True], 30):
            message = check_page.evaluate(browser, session, 'document.getElementById("downloads").textContent')
            print('FAILED the page ended %s and offered no bundle: %s' % (state, message))
            return None
        bundle = check_page.linked_bytes(browser, session, 'download-dos')
        data = {name: check_page.linked_bytes(browser, session, 'download-' + link) for name, link in DATA.items()}
        download = check_page.evaluate(browser, session, 'document.getElementById("download-dos").download')
        times = check_page.evaluate(browser, session, MAKING)
        return bundle, data, download, times
    finally:
        browser.close()
        server.shutdown()


def archive_problems(path, data, build_dos):
    """What is wrong with the downloaded ZIP at path, beside the page's data and the DOS build."""
    tested = subprocess.run(['unzip', '-t', path], capture_output=True, text=True)
    problems = [] if tested.returncode == 0 else ['unzip -t: status %d: %s' % (tested.returncode, tested.stdout)]
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if names != NAMES:
            problems.append('names %s, not %s' % (names, NAMES))
        problems += ['%s: not an 8.3 name in capitals' % n for n in names if n not in HOST_NAMES and not DOS_NAME.match(n)]
        bad = z.testzip()
        if bad is not None:
            return problems + ['zipfile: %s fails its CRC' % bad]
        with open(os.path.join(build_dos, 'SPANDEMO.EXE'), 'rb') as f:
            if 'SPANDEMO.EXE' in names and z.read('SPANDEMO.EXE') != f.read():
                problems.append('SPANDEMO.EXE differs from the DOS build\'s')
        for name, content in data.items():
            if name in names and z.read(name) != content:
                problems.append('%s differs from the page\'s link' % name)
        for name in ('DOSBOX.CONF', 'README.TXT'):
            text = z.read(name) if name in names else b'\r\n'  # a name left out is told above
            if not text.endswith(b'\r\n') or text.count(b'\n') != text.count(b'\r\n'):
                problems.append('%s: not in DOS line endings' % name)
        for entry in z.infolist():
            if entry.compress_type not in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED) or entry.date_time[0] < 2020:
                problems.append('%s: method %d, date %s' % (entry.filename, entry.compress_type, entry.date_time))
    return problems


def scripted_problems(folder, data, spandemo, work):
    """The demo run scripted in DOSBox in the unzipped folder against the native screenshots of the page's
    data."""
    native = os.path.join(work, 'native')
    os.mkdir(native)
    for name, content in data.items():
        with open(os.path.join(native, name.lower()), 'wb') as f:
            f.write(content)
    commands = [dosbox.Command('SPANDEMO', case_settings(case, 'SHOT%d.PCX' % k)) for k, case in enumerate(CASES)]
    keep = os.path.join(work, 'scripted')
    results = dosbox.run(folder, commands, keep=keep)
    problems = []
    for k, (case, result) in enumerate(zip(CASES, results)):
        if result.status != 0:
            problems.append('%s: status %d %r' % (case_name(case), result.status, result.stderr))
            continue
        png = native_screenshot(spandemo, native, case_settings(case), os.path.join(native, 'shot%d.png' % k))
        problems += compare_screenshots(case_name(case), dosbox.drive_file(keep, 'SHOT%d.PCX' % k), png)
    return problems


def own_conf_problems(folder, background, work):
    """DOSBox started in the unzipped folder with its DOSBOX.CONF (after a configuration that only names the
    demo's screenshot), under a virtual X server: the demo starts, follows the pointer, and a key ends it and
    DOSBox."""
    shot_conf = os.path.join(work, 'shot.conf')
    with open(shot_conf, 'w') as f:
        f.write('[autoexec]\nset SPANDEMO_SCREENSHOT=SHOT.PCX\n')
    read_end, write_end = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24', '-nolisten', 'tcp',
                               '-noreset'], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    program = None
    try:
        with os.fdopen(read_end) as f:
            display = ':' + f.readline().strip()
        for _ in range(300):
            if dosbox_conf_test.x_tool(display, 'getmouselocation').returncode == 0:
                break
            time.sleep(0.1)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER='dummy')
        with open(os.path.join(work, 'own.log'), 'wb') as log:
            program = subprocess.Popen(['dosbox', '-conf', shot_conf, '-conf', 'DOSBOX.CONF', '-noconsole'], cwd=folder,
                                       env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        if not dosbox_conf_test.find_window(display, 'SPANDEMO'):
            return ['DOSBox showed no window running SPANDEMO']
        time.sleep(3)
        window = dosbox_conf_test.find_window(display, 'SPANDEMO')
        for x in (300, 200, 100, 20, 2):
            dosbox_conf_test.x_tool(display, 'mousemove', '--window', window, str(x), '200')
            time.sleep(0.3)
        time.sleep(1)
        dosbox_conf_test.x_tool(display, 'key', '--window', window, 'Escape')
        try:
            program.wait(timeout=60)
        except subprocess.TimeoutExpired:
            return ['DOSBox stayed open after the key']
        shot = os.path.join(folder, 'SHOT.PCX')
        if not os.path.exists(shot):
            return ['the demo wrote no screenshot in its folder']
        from PIL import Image
        left = dosbox_conf_test.leftmost_sprite_column(Image.open(shot), background)
        print('with the bundle\'s DOSBOX.CONF, the grid\'s leftmost sprite column: %s' % left)
        if left is None or left >= dosbox_conf_test.CENTRED_LEFT:
            return ['the pointer did not move the grid (leftmost sprite column %s)' % left]
        return []
    finally:
        for process in (program, server):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()


def main():
    spandemo, site, build_dos = sys.argv[1:4]
    needed = ('chromium', 'dosbox', 'unzip', 'Xvfb', 'xdotool')
    if (not os.path.exists(os.path.join(site, 'dos', 'SPANDEMO.EXE')) or
            not os.path.exists(os.path.join(build_dos, 'SPANDEMO.EXE')) or any(shutil.which(t) is None for t in needed)):
        print('skipped: no web build with dos/ in', site, 'no DOS build in', build_dos, 'or one of', ', '.join(needed))
        return 77
    work = tempfile.mkdtemp(prefix='dos-bundle-')
    try:
        made = bundle_from_page(site, work)
        if made is None:
            return 1
        bundle, data, download, (first, again) = made
        print('spandemo-dos.zip: %d bytes, made in %.1f ms the first time (fetching dos/), %.1f ms after'
              % (len(bundle), first, again))
        path = os.path.join(work, download)
        with open(path, 'wb') as f:
            f.write(bundle)
        problems = [] if download == 'spandemo-dos.zip' else ['the link downloads %r' % download]
        problems += archive_problems(path, data, build_dos)
        folder = os.path.join(work, 'unzipped')
        if subprocess.run(['unzip', '-q', path, '-d', folder]).returncode != 0:
            problems.append('unzip could not unpack it')
        elif not os.path.exists(os.path.join(folder, 'SPANDEMO.EXE')):
            problems.append('no SPANDEMO.EXE unpacked')
        else:
            problems += scripted_problems(folder, data, spandemo, work)
            problems += own_conf_problems(folder, data['BACK.BIN'], work)
        for problem in problems:
            print('FAILED', problem)
        return 1 if problems else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
