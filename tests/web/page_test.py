#!/usr/bin/env python3
"""The web page against the headless host: for each case of passes and mouse positions, the page's canvas
in headless chromium equals the headless host's screenshot of the same settings, and a value that does
not parse fails the page with the program's own line. Skipped (77) when the web build or chromium is
missing. Usage: page_test.py SPANDEMO DATA_DIR SITE_DIR"""
import os, shutil, subprocess, sys, tempfile, threading
import functools, http.server

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'web'))
import check_page  # noqa: E402

CASES = [  # passes, mouse positions in the driver's 640 x 200 range
    (7, '400,120'),
    (0, '320,100'),
    (1, '0,0'),
    (30, '10,10 600,190 320,100'),
    (100, '639,199 0,0'),
]

def main():
    spandemo, data, site = sys.argv[1:4]
    if not os.path.exists(os.path.join(site, 'spandemo.wasm')) or shutil.which('chromium') is None:
        print('skipped: no web build in', site, 'or no chromium (scripts/web.sh makes both)')
        return 77
    class QuietHandler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    work = tempfile.mkdtemp()
    browser = check_page.Browser()
    failures = 0
    try:
        for passes, mouse in CASES:
            shot = os.path.join(work, 'shot.png')
            env = dict(os.environ, SPANDEMO_HOST='headless', SPANDEMO_PASSES=str(passes), SPANDEMO_MOUSE=mouse,
                       SPANDEMO_SCREENSHOT=shot)
            subprocess.run([spandemo], cwd=data, env=env, check=True)
            url = base + '?passes=%d&mouse=%s' % (passes, mouse.replace(' ', '%20'))
            state, message, _, canvas = check_page.run_page(browser, url)
            differ = check_page.differing_pixels(canvas, shot)
            if state != 'ended' or differ != 0:
                failures += 1
                print('FAILED passes=%d mouse=%s: state %s, %d pixels differ (%s)' % (passes, mouse, state, differ,
                                                                                       message))
        state, message, _, _ = check_page.run_page(browser, base + '?passes=7x')
        want = 'spandemo: SPANDEMO_PASSES: "7x" is not a number of passes from 0 to 2147483647'
        if state != 'failed' or message != want:
            failures += 1
            print('FAILED passes=7x: state %s, message %r' % (state, message))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(work)
    print('%d of %d cases failed' % (failures, len(CASES) + 1))
    return 1 if failures else 0

if __name__ == '__main__':
    sys.exit(main())
