#!/usr/bin/env python3
"""The web page in headless chromium. `canvas`: for each shared scripted case (passes, mouse, pace), the page's
canvas equals the headless host's screenshot of the same settings, and a value that does not parse fails
the page with the program's own line. `live`: pointer moves over the canvas give the mouse position the
window's mapping gives, and a key ends the demo. Skipped (77) when the web build or chromium is missing.
Usage: page_test.py canvas|live SPANDEMO DATA_DIR SITE_DIR"""
import math, os, shutil, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import check_page  # noqa: E402
from spandemo_cases import (BAD_SETTINGS, SCRIPTED_CASES, case_name, case_settings, native_refusal,  # noqa: E402
                            native_run, page_query)

POINTS = [  # where the pointer moves, as fractions of the canvas's CSS size; the first not at the start, 320,100
    ('top left corner', 0, 0),
    ('centre', 0.5, 0.5),
    ('bottom right corner', 1, 1),
    ('top right corner', 1, 0),
    ('bottom left corner', 0, 1),
    ('left edge', 0, 0.3),
    ('inside', 0.1, 0.9),
]

def expected_mouse(x, y, width, height):
    """The driver position the window's mapping gives for CSS point (x, y) of a width x height canvas
    that shows the 320 x 240 logical area whole: logical_point_to_mouse, clamped to 640 x 200."""
    horizontal = math.floor(x * 320 / width * 640 / 320)
    vertical = math.floor(y * 240 / height * 200 / 240)
    return '%d,%d' % (min(max(horizontal, 0), 639), min(max(vertical, 0), 199))

KEYS = [  # keys pressed to end a live run: one the PC keyboard has, one it lacks (it ends the demo as Esc)
    {'key': 'a', 'code': 'KeyA', 'text': 'a', 'windowsVirtualKeyCode': 65},
    {'key': 'Shift', 'code': 'ShiftLeft', 'windowsVirtualKeyCode': 16},
]

def pointer_moves(browser, s):
    """Moves the pointer to each of POINTS over the canvas; the number of failures."""
    if check_page.wait_for(browser, s, 'document.documentElement.dataset.mouse', ['320,100']) != '320,100':
        print('FAILED live: the page never showed the starting mouse position 320,100')
        return 1
    failures = 0
    box = check_page.evaluate(browser, s, '(()=>{var c=document.getElementById("screen");'
                              'var r=c.getBoundingClientRect();'
                              'return [r.left,r.top,r.width,r.height,c.style.width,c.style.height];})()')
    left, top, width, height, style_width, style_height = box
    if '%gpx' % width != style_width or '%gpx' % height != style_height:
        failures += 1
        print('FAILED live: the canvas is %gx%g, the page set %s x %s' % (width, height, style_width, style_height))
    seen = '320,100'
    for name, fx, fy in POINTS:
        # Whole CSS pixels over the canvas: the last column and row for a fraction of 1.
        x, y = min(int(fx * width), int(width) - 1), min(int(fy * height), int(height) - 1)
        want = expected_mouse(x, y, width, height)
        if want == seen:  # the table's points follow each other with different positions
            raise SystemExit('the point %s gives the position before it, %s' % (name, want))
        browser.send('Input.dispatchMouseEvent', {'type': 'mouseMoved', 'x': left + x, 'y': top + y}, s)
        seen = check_page.wait_for(browser, s, 'document.documentElement.dataset.mouse', [want], 5)
        if seen != want:
            failures += 1
            print('FAILED live %s (%d,%d of %gx%g): the demo saw %s, the mapping gives %s' % (
                name, x, y, width, height, seen, want))
    return failures

def live_cases(browser, base):
    """Pointer moves over the canvas, then each of KEYS on a page of its own; the number of failures."""
    failures = 0
    for number, key in enumerate(KEYS):
        target, s = check_page.open_page(browser, base, 800, 600)
        try:
            if number == 0: failures += pointer_moves(browser, s)
            check_page.wait_for(browser, s, 'document.documentElement.dataset.spandemo', ['running'])
            browser.send('Input.dispatchKeyEvent', dict(key, type='keyDown'), s)
            state = check_page.wait_for(browser, s, 'document.documentElement.dataset.spandemo', ['ended', 'failed'])
            message = check_page.evaluate(browser, s, 'document.getElementById("message").textContent')
            again = check_page.evaluate(browser, s, 'getComputedStyle(document.getElementById("again")).display')
            if state != 'ended' or message != 'The demo has ended.' or again == 'none':
                failures += 1
                print('FAILED live key %s: state %s, message %r, #again display %s' % (key['code'], state, message,
                                                                                       again))
        finally:
            browser.send('Target.closeTarget', {'targetId': target})
    return failures

def canvas_cases(browser, base, spandemo, data, work):
    """The shared scripted cases and settings that do not parse; the number of failures."""
    failures = 0
    for case in SCRIPTED_CASES:
        shot = os.path.join(work, 'shot.png')
        status, stderr = native_run(spandemo, data, case_settings(case, shot))
        if status != 0:
            raise SystemExit('the native demo gave status %d and %r for %s' % (status, stderr, case_name(case)))
        state, message, _, canvas = check_page.run_page(browser, base + '?' + page_query(case_settings(case)))
        differ = check_page.differing_pixels(canvas, shot)
        if state != 'ended' or differ != 0:
            failures += 1
            print('FAILED %s: state %s, %d pixels differ (%s)' % (case_name(case), state, differ, message))
    for settings in BAD_SETTINGS:
        native = native_refusal(spandemo, data, settings)
        query = page_query(settings)
        state, message, _, _ = check_page.run_page(browser, base + '?' + query)
        if state != 'failed' or message != native:
            failures += 1
            print('FAILED %s: state %s, message %r, natively %r' % (query, state, message, native))
    failures += plain_build_case(browser, base, spandemo, data, work)
    print('%d of %d cases failed' % (failures, len(SCRIPTED_CASES) + len(BAD_SETTINGS) + 1))
    return failures

# A browser without wasm SIMD, as far as the page can tell.
NO_SIMD = 'WebAssembly.validate = function () { return false; };'
WASMS_FETCHED = ('performance.getEntriesByType("resource").map(function (e) { return e.name; })'
                 '.filter(function (name) { return /\\.wasm$/.test(name); })')

def plain_build_case(browser, base, spandemo, data, work):
    """The first scripted case where the browser lacks SIMD: the page takes spandemo_plain.wasm, alone,
    and draws what the native demo does; the number of failures."""
    case = SCRIPTED_CASES[0]
    shot = os.path.join(work, 'shot.png')
    native_run(spandemo, data, case_settings(case, shot))
    target, s = check_page.open_page(browser, base + '?' + page_query(case_settings(case)), before=NO_SIMD)
    state = check_page.wait_for(browser, s, check_page.STATE, ['ended', 'failed'], 30)
    fetched = [os.path.basename(name) for name in check_page.evaluate(browser, s, WASMS_FETCHED)]
    differ = check_page.differing_pixels(check_page.canvas_bytes(browser, s), shot)
    browser.send('Target.closeTarget', {'targetId': target})
    if state != 'ended' or differ != 0 or fetched != ['spandemo_plain.wasm']:
        print('FAILED %s without SIMD: state %s, %d pixels differ, wasm fetched %s'
              % (case_name(case), state, differ, fetched))
        return 1
    return 0

def main():
    case, spandemo, data, site = sys.argv[1:5]
    if not os.path.exists(os.path.join(site, 'spandemo.wasm')) or shutil.which('chromium') is None:
        print('skipped: no web build in', site, 'or no chromium (scripts/web.sh makes both)')
        return 77
    server, base = check_page.serve(site)
    work = tempfile.mkdtemp()
    browser = check_page.Browser()
    try:
        failures = live_cases(browser, base) if case == 'live' else canvas_cases(browser, base, spandemo, data, work)
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(work)
    return 1 if failures else 0

if __name__ == '__main__':
    sys.exit(main())
