#!/usr/bin/env python3
"""The one-file page, spandemo.html, and the pages opened from disk. `chromium` and `firefox`: the artist's
page (in chromium) makes the data from pictures of its own and offers spandemo.html; that file, alone in a
folder, opened over file:// in the browser named, plays each shared scripted case with the canvas equal to
the native headless screenshot over the downloaded data, refuses each bad setting with the native line,
offers "Start again", and asks for nothing (chromium: no request of any kind in its network events);
in chromium scripts/share_page.sh makes the same bytes from the downloaded data. `disk`: index.html and
artist.html opened over file:// fail with the one line naming the README's command, in both browsers; served,
they link to each other, and a site missing a file fails with a plain line. Skipped (77) when the web build or a browser is missing.
Usage: share_page_test.py chromium|firefox|disk SPANDEMO SITE_DIR README"""
import os, re, shutil, statistics, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'common'))
sys.path.insert(0, HERE)
import check_page  # noqa: E402
from artist_test import make_pictures, run_in_page  # noqa: E402
from spandemo_cases import (BAD_SETTINGS, SCRIPTED_CASES, case_name, case_settings, native_refusal,  # noqa: E402
                            native_screenshot, page_query)

SHARE_SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'share_page.sh')
DATA_FILES = ['sprite.bin', 'back.bin', 'palette.bin']
PICTURES = ('a PNG and RGBA frames', 'png', 'rgba', None, [])  # a case of artist_test's make_pictures
MAKINGS = 20  # times the page makes the file once more, for its time

# Run ahead of the page: the time of the first picture drawn on the canvas, in ms after the page opened.
FIRST_PICTURE = '''
window.first_picture = null;
var own_put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function () {
  if (window.first_picture === null) window.first_picture = performance.now();
  return own_put.apply(this, arguments);
};
'''
# The ms one making of the file takes on the artist's page, from the parts it fetched and the data it made,
# MAKINGS times, and last the ms of a whole offer with the parts fetched again from the site.
MAKING = '''(async () => {
  var parts = await fetch_share_page_parts(), made = {};
  for (var name of DATA_FILES) {
    var id = "download-" + name.replace(".bin", "");
    made[name] = new Uint8Array(await (await fetch(document.getElementById(id).href)).arrayBuffer());
  }
  var times = [];
  for (var k = 0; k < %d; ++k) {
    var start = performance.now();
    var page = make_share_page(parts.index_html, parts.scripts, parts.wasm, DATA_FILES, made).page;
    URL.createObjectURL(new Blob([page], {type: "text/html"}));
    times.push(performance.now() - start);
  }
  share_page_parts = null;
  var start = performance.now();
  await offer_share_page(made);
  times.push(performance.now() - start);
  return times;
})()''' % MAKINGS

class WatchedChromium(check_page.Browser):
    """Chromium whose tabs' network requests are kept, by URL, as the DevTools pipe reports them."""
    def __init__(self):
        super().__init__()
        self.requests = []
    def read(self):
        m = super().read()
        if m.get('method') == 'Network.requestWillBeSent': self.requests.append(m['params']['request']['url'])
        return m

def open_watched(browser, url, before=''):
    """Loads url in a new chromium tab with its network watched and FIRST_PICTURE (then before) run ahead;
    target, session."""
    target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
    s = browser.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
    browser.send('Network.enable', {}, s)
    browser.send('Page.enable', {}, s)
    browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': FIRST_PICTURE + before}, s)
    browser.requests = []
    browser.send('Page.navigate', {'url': url}, s)
    return target, s

class Chromium:  # the functions each browser's cases use
    start = WatchedChromium
    def open(browser, url, before=''): return open_watched(browser, url, before)[::-1]  # session, then closer
    def close(browser, target): browser.send('Target.closeTarget', {'targetId': target})
    evaluate = check_page.evaluate
    wait_for = check_page.wait_for
    canvas_bytes = check_page.canvas_bytes
    def requests(browser, url): return [r for r in browser.requests if r != url]

class Firefox:
    def start(): return check_firefox.Browser()
    def open(browser, url, before=''):
        context, _ = check_firefox.open_page(browser, url, before=FIRST_PICTURE + before)
        return context, context
    def close(browser, context): check_firefox.close_page(browser, context)
    evaluate = lambda *a: check_firefox.evaluate(*a)
    wait_for = lambda *a, **k: check_firefox.wait_for(*a, **k)
    canvas_bytes = lambda *a: check_firefox.canvas_bytes(*a)
    def requests(browser, url): return []  # the folder alone holds nothing else to fetch

def firefox_ready():
    global check_firefox
    try:
        import check_firefox  # needs python3-websocket
    except ImportError:
        return False
    return shutil.which(check_firefox.firefox_program()) is not None

def downloaded_page(site, work):
    """The artist's page in chromium, over pictures of its own: writes its three data files into
    work/data and its spandemo.html into work/alone/, and returns that file's path and bytes."""
    server, index = check_page.serve(site)
    browser = check_page.Browser()
    try:
        folder = os.path.join(work, 'pictures')
        os.mkdir(folder)
        back, frames = make_pictures(folder, PICTURES)
        target, s, state = run_in_page(browser, index.replace('index.html', 'artist.html?passes=1'), folder, back,
                                       frames, [])
        if state != 'ended': raise SystemExit('the artist\'s page ended %s' % state)
        check_page.wait_for(browser, s, 'document.getElementById("download-page").href.startsWith("blob:")',
                            [True])
        page = check_page.linked_bytes(browser, s, 'download-page')
        name = check_page.evaluate(browser, s, 'document.getElementById("download-page").download')
        os.mkdir(os.path.join(work, 'data'))
        for data in DATA_FILES:
            with open(os.path.join(work, 'data', data), 'wb') as f:
                f.write(check_page.linked_bytes(browser, s, 'download-' + data.replace('.bin', '')))
        times = check_page.evaluate(browser, s, MAKING)
        offer = times.pop()
        print('spandemo.html: %d bytes, %d gzipped; made on the page in %.1f ms (median of %d, %.1f to %.1f), '
              'offered in %.1f ms with its parts fetched' % (
                  len(page), len(subprocess.run(['gzip', '-9c'], input=page, capture_output=True).stdout),
                  statistics.median(times), MAKINGS, min(times), max(times), offer))
        browser.send('Target.closeTarget', {'targetId': target})
    finally:
        browser.close()
        server.shutdown()
    if name != 'spandemo.html': raise SystemExit('the link downloads %r, not spandemo.html' % name)
    os.mkdir(os.path.join(work, 'alone'))
    path = os.path.join(work, 'alone', 'spandemo.html')
    with open(path, 'wb') as f:
        f.write(page)
    return path, page

def from_disk_cases(kind, browser, path, spandemo, data, site, work):
    """Each scripted case and bad setting on the file opened over file://; the number of failures."""
    failures, firsts = 0, []
    url = 'file://' + path
    for case in SCRIPTED_CASES + BAD_SETTINGS:
        settings = case_settings(case) if case in SCRIPTED_CASES else case
        full = url + '?' + page_query(settings)
        s, closer = kind.open(browser, full)
        state = kind.wait_for(browser, s, check_page.STATE, ['ended', 'failed'], 30)
        message = kind.evaluate(browser, s, 'document.getElementById("message").textContent')
        again = kind.evaluate(browser, s, 'getComputedStyle(document.getElementById("again")).display')
        problems = []
        if case in SCRIPTED_CASES:
            shot = native_screenshot(spandemo, data, settings, os.path.join(work, 'shot.png'))
            differ = check_page.differing_pixels(kind.canvas_bytes(browser, s), shot)
            if state != 'ended' or differ: problems.append('state %s, %d pixels differ (%s)' % (state, differ, message))
            first = kind.evaluate(browser, s, 'window.first_picture')
            if first is not None: firsts.append(first)
            name = case_name(case)
        else:
            native = native_refusal(spandemo, data, settings)
            if state != 'failed' or message != native: problems.append('state %s, %r, natively %r' % (state, message,
                                                                                                        native))
            name = page_query(settings)
        if again == 'none': problems.append('no "Start again"')
        asked = kind.requests(browser, full)
        if asked: problems.append('it asked for %s' % ', '.join(asked))
        kind.close(browser, closer)
        if problems:
            failures += 1
            print('FAILED %s: %s' % (name, '; '.join(problems)))
    failures += plain_build_case(kind, browser, url, spandemo, data, site, work)
    if firsts:
        print('first picture %.0f ms after opening (median over %d cases, %.0f to %.0f)' % (
            statistics.median(firsts), len(firsts), min(firsts), max(firsts)))
    print('%d of %d cases failed' % (failures, len(SCRIPTED_CASES) + len(BAD_SETTINGS) + 1))
    return failures

# A browser without wasm SIMD, as far as the page can tell, and the size of the program it starts.
NO_SIMD = '''
WebAssembly.validate = function () { return false; };
var own_instantiate = WebAssembly.instantiate;
WebAssembly.instantiate = function (bytes) {
  window.wasm_started = bytes.byteLength;
  return own_instantiate.apply(this, arguments);
};
'''

def plain_build_case(kind, browser, url, spandemo, data, site, work):
    """The first scripted case where the browser lacks SIMD: the file starts the plain build it carries
    and draws what the native demo does; the number of failures."""
    settings = case_settings(SCRIPTED_CASES[0])
    s, closer = kind.open(browser, url + '?' + page_query(settings), NO_SIMD)
    state = kind.wait_for(browser, s, check_page.STATE, ['ended', 'failed'], 30)
    shot = native_screenshot(spandemo, data, settings, os.path.join(work, 'shot.png'))
    differ = check_page.differing_pixels(kind.canvas_bytes(browser, s), shot)
    started = kind.evaluate(browser, s, 'window.wasm_started')
    kind.close(browser, closer)
    plain = os.path.getsize(os.path.join(site, 'spandemo_plain.wasm'))
    if state != 'ended' or differ or started != plain:
        print('FAILED %s without SIMD: state %s, %d pixels differ, a wasm of %s bytes started (the plain one: %d)'
              % (case_name(SCRIPTED_CASES[0]), state, differ, started, plain))
        return 1
    return 0

def same_from_command_line(page, data, work):
    """scripts/share_page.sh over the downloaded data makes the page's bytes; the number of failures."""
    out = os.path.join(work, 'command_line.html')
    done = subprocess.run([SHARE_SCRIPT, data, out], capture_output=True, text=True)
    if done.returncode != 0:
        print('FAILED share_page.sh: status %d, %s' % (done.returncode, done.stderr))
        return 1
    with open(out, 'rb') as f:
        made = f.read()
    if made != page:
        at = next((k for k in range(min(len(made), len(page))) if made[k] != page[k]), min(len(made), len(page)))
        print('FAILED share_page.sh: %d bytes, the page\'s %d, first differing at byte %d' % (len(made), len(page), at))
        return 1
    return 0

def served_copy(site, work, missing):
    """A copy of the site without the file named missing."""
    copy = os.path.join(work, 'without-' + missing)
    shutil.copytree(site, copy)
    os.remove(os.path.join(copy, missing))
    return copy

MISSING = [  # the file a served site lacks, the page opened, the line it must show
    ('spandemo.wasm', 'index.html',
     'The demo could not start: its program, spandemo.wasm, could not be loaded from the site.'),
    ('back.bin', 'index.html',
     'The demo\'s data file back.bin could not be loaded: the site answered 404 File not found.'),
    ('skipsprite.wasm', 'artist.html',
     'The page could not start skipsprite: its program, skipsprite.wasm, could not be loaded from the site.'),
]

def disk_cases(site, readme, work):
    """The pages over file:// in each browser, and served sites missing a file; the number of failures."""
    with open(readme) as f:
        serve_command = re.search(r'python3 -m http\.server -d \S+', f.read()).group(0)
    failures = 0
    kinds = [('chromium', Chromium)] + ([('firefox', Firefox)] if firefox_ready() else [])
    if len(kinds) == 1: print('firefox skipped: no firefox-esr or python3-websocket')
    for browser_name, kind in kinds:
        browser = kind.start()
        try:
            for page in ('index.html', 'artist.html'):
                s, closer = kind.open(browser, 'file://' + os.path.abspath(os.path.join(site, page)))
                state = kind.wait_for(browser, s, check_page.STATE, ['failed', 'ended'], 10)
                message = kind.evaluate(browser, s, 'document.getElementById("message").textContent')
                kind.close(browser, closer)
                if state != 'failed' or serve_command not in message or '\n' in message or 'object' in message:
                    failures += 1
                    print('FAILED %s over file:// in %s: state %s, %r' % (page, browser_name, state, message))
        finally:
            browser.close()
    browser = check_page.Browser()
    server, index = check_page.serve(site)
    for page, other in (('index.html', 'artist.html'), ('artist.html', 'index.html')):  # each links the other
        target, s = check_page.open_page(browser, index.replace('index.html', page))
        link = check_page.wait_for(browser, s, 'document.querySelector("#about a") && '
                                   'document.querySelector("#about a").href', [index.replace('index.html', other)])
        browser.send('Target.closeTarget', {'targetId': target})
        if link != index.replace('index.html', other):
            failures += 1
            print('FAILED %s links to %r, not %s' % (page, link, other))
    server.shutdown()
    pictures = os.path.join(work, 'pictures')
    os.mkdir(pictures)
    back, frames = make_pictures(pictures, PICTURES)
    try:
        for missing, page, line in MISSING:
            server, index = check_page.serve(served_copy(site, work, missing))
            url = index.replace('index.html', page) + '?passes=1'
            if page == 'index.html':
                state, message, _, _ = check_page.run_page(browser, url)
            else:
                target, s, state = run_in_page(browser, url, pictures, back, frames, [])
                message = check_page.evaluate(browser, s, 'document.getElementById("message").textContent')
                browser.send('Target.closeTarget', {'targetId': target})
            server.shutdown()
            if state != 'failed' or message != line:
                failures += 1
                print('FAILED a site without %s: state %s, %r, not %r' % (missing, state, message, line))
    finally:
        browser.close()
    return failures

def main():
    mode, spandemo, site, readme = sys.argv[1:5]
    if not os.path.exists(os.path.join(site, 'share_page.js')) or shutil.which('chromium') is None:
        print('skipped: no web build in', site, 'or no chromium (scripts/web.sh makes both)')
        return 77
    if mode == 'firefox' and not firefox_ready():
        print('skipped: no firefox-esr or python3-websocket (scripts/deps.sh web installs both)')
        return 77
    work = tempfile.mkdtemp()
    try:
        if mode == 'disk':
            failures = disk_cases(site, readme, work)
        else:
            path, page = downloaded_page(site, work)
            data = os.path.join(work, 'data')
            failures = same_from_command_line(page, data, work) if mode == 'chromium' else 0
            kind = Chromium if mode == 'chromium' else Firefox
            browser = kind.start()
            try:
                failures += from_disk_cases(kind, browser, path, spandemo, data, site, work)
            finally:
                browser.close()
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0

if __name__ == '__main__':
    sys.exit(main())
