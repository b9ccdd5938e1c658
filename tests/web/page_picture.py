#!/usr/bin/env python3
"""The README's picture of the demo page. `make SITE_DIR OUT.png`: index.html?passes=4&mouse=320,100 in
headless chromium at a fixed window size, once it has ended, as a PNG. `check SPANDEMO DATA_DIR PAGE.png`:
the picture's canvas shows, pixel for pixel, the headless host's screenshot of the same settings (the rest
of the page is left out: its text is drawn in whatever fonts the machine has).
Usage: page_picture.py make SITE_DIR OUT.png | check SPANDEMO DATA_DIR PAGE.png"""
import base64, os, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import check_page  # noqa: E402
from spandemo_cases import native_screenshot  # noqa: E402

PASSES, MOUSE = 4, '320,100'       # the settings of the README's screenshot of the headless host
QUERY = '?passes=%d&mouse=%s' % (PASSES, MOUSE)
WINDOW = (680, 560)                # the page's window, CSS pixels at one device pixel each
CANVAS = (20, 0, 640, 480)         # where the page puts its canvas in that window: left, top, width, height

def make(site, out):
    server, base = check_page.serve(site)
    browser = check_page.Browser()
    try:
        target, s = check_page.open_page(browser, base + QUERY, *WINDOW)
        state = check_page.wait_for(browser, s, 'document.documentElement.dataset.spandemo', ['ended', 'failed'])
        if state != 'ended': raise SystemExit('the page ended %s' % state)
        box = check_page.evaluate(browser, s, '(()=>{var r=document.getElementById("screen").getBoundingClientRect();'
                                  'return [r.left,r.top,r.width,r.height];})()')
        if tuple(box) != CANVAS:
            raise SystemExit('the page put its canvas at %s, not %s: update CANVAS' % (box, CANVAS))
        picture = browser.send('Page.captureScreenshot', {'format': 'png'}, s)['data']
        browser.send('Target.closeTarget', {'targetId': target})
    finally:
        browser.close()
        server.shutdown()
    with open(out, 'wb') as f:
        f.write(base64.b64decode(picture))
    print('wrote', out)

def check(spandemo, data, page):
    from PIL import Image
    picture = Image.open(page).convert('RGB')
    if picture.size != WINDOW:
        print('FAIL: %s is %dx%d, not the window\'s %dx%d' % ((page,) + picture.size + WINDOW))
        return 1
    with tempfile.TemporaryDirectory() as work:
        shot = native_screenshot(os.path.abspath(spandemo), data,
                                 {'SPANDEMO_PASSES': str(PASSES), 'SPANDEMO_MOUSE': MOUSE},
                                 os.path.join(work, 'shot.png'))
        want = Image.open(shot).convert('RGB')
    # Each of the 320 x 200 pixels at its centre on the scaled canvas: the page scales by whole and
    # fractional steps (480 rows for 200), and a centre lies inside its pixel's block either way.
    left, top, width, height = CANVAS
    differ = 0
    for y in range(200):
        for x in range(320):
            at = (left + int((x + 0.5) * width / 320), top + int((y + 0.5) * height / 200))
            if picture.getpixel(at) != want.getpixel((x, y)): differ += 1
    if differ:
        print('FAIL: %d of the canvas\'s pixels in %s differ from the headless screenshot; run cmake --build build '
              '--target readme_page_shot after scripts/web.sh' % (differ, page))
        return 1
    print(page, 'shows the headless screenshot on its canvas')
    return 0

if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2], sys.argv[3])
    else:
        sys.exit(check(*sys.argv[2:5]))
