#!/usr/bin/env python3
"""Passes per second of the demo in headless chromium and headless Firefox beside the native program, what
a live page at its pace of 70 passes a second gets on the browser's display, and how soon a key ends it.
A benchmark, not a test.

    bench/web_passes.py SPANDEMO DATA_DIR SITE_DIR [PASSES] [RUNS]

Unpaced, scripted with the mouse centred: the page's `?passes=PASSES&rate=max` (default 50,000), timed on
the page's own clock from its first picture (the first key check, before the first pass) to its state
becoming ended; the native `spandemo` headless with SPANDEMO_PASSES=PASSES, timed whole, less a run of no
passes. Each RUNS times (default 5), the browsers and the program in turn, the medians shown. Then, RUNS
times in each browser, a live page for 2 s: the pictures drawn, the display's refreshes
(requestAnimationFrame callbacks), and how many of the pictures were ever on the display (the newest one
at some refresh); then a key pressed on it and the time until its state is ended. A browser that is not
installed is left out. Last, the sizes of the page's program and data, raw and through gzip -9.
"""
import json, os, shutil, statistics, subprocess, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'common'))
import check_firefox, check_page  # noqa: E402

# Run ahead of the page: the times its state changes, of each picture drawn and of each display refresh.
MARKS = '''
window.marks = {states: [], draws: [], frames: []};
new MutationObserver(function () {
  marks.states.push([document.documentElement.dataset.spandemo, performance.now()]);
}).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-spandemo']});
var put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function () {
  marks.draws.push(performance.now());
  return put.apply(this, arguments);
};
requestAnimationFrame(function frame() { marks.frames.push(performance.now()); requestAnimationFrame(frame); });
'''

def close_page(driver, browser, page):
    """Closes the tab that driver's open_page gave as page."""
    if driver is check_page:
        browser.send('Target.closeTarget', {'targetId': page})
    else:
        driver.close_page(browser, page)

def page_seconds(driver, browser, base, passes):
    """Seconds from the first picture (the first key check, before the first pass) to the state ended, for
    an unpaced scripted run of passes. The state's change is seen once the program gives the page its turn,
    which the end does at once."""
    target, s = driver.open_page(browser, base + '?passes=%d&rate=max' % passes, before=MARKS)
    try:
        state = driver.wait_for(browser, s, check_page.STATE, ['ended', 'failed'], 120)
        if state != 'ended': raise SystemExit('the page ended %s' % state)
        marks = driver.evaluate(browser, s, 'marks')
        return (dict(marks['states'])['ended'] - marks['draws'][0]) / 1000
    finally:
        close_page(driver, browser, target)

def native_seconds(spandemo, data, passes):
    """Wall seconds of the native program headless over passes."""
    env = dict(os.environ, SPANDEMO_HOST='headless', SPANDEMO_PASSES=str(passes), SPANDEMO_MOUSE='320,100')
    start = time.perf_counter()
    subprocess.run([spandemo], cwd=data, env=env, check=True)
    return time.perf_counter() - start

# A key pressed on the page, as the browser gives it to the page's listeners, and the time it was.
PRESS_KEY = ('(()=>{marks.key=performance.now();'
             'window.dispatchEvent(new KeyboardEvent("keydown",{key:"a",code:"KeyA"}));return 0;})()')

def live_display(driver, browser, base, seconds=2.0):
    """For seconds of a live page from its first picture: pictures drawn, refreshes, pictures seen; then
    the milliseconds from a key to the state ended."""
    target, s = driver.open_page(browser, base, before=MARKS)
    try:
        driver.wait_for(browser, s, check_page.STATE, ['running'])
        time.sleep(seconds + 1)
        draws = driver.evaluate(browser, s, 'marks.draws')
        frames = driver.evaluate(browser, s, 'marks.frames')
        driver.evaluate(browser, s, PRESS_KEY)
        if driver.wait_for(browser, s, check_page.STATE, ['ended', 'failed']) != 'ended':
            raise SystemExit('the live page did not end on a key')
        marks = driver.evaluate(browser, s, 'marks')
        key_ms = dict(marks['states'])['ended'] - marks['key']
    finally:
        close_page(driver, browser, target)
    start = draws[0]
    draws = [t for t in draws if t < start + seconds * 1000]
    frames = [t for t in frames if start <= t < start + seconds * 1000]
    # A picture is seen when it is the newest drawn at some refresh's callback.
    seen = set()
    for frame in frames:
        newest = [i for i, t in enumerate(draws) if t <= frame]
        if newest: seen.add(newest[-1])
    return len(draws), len(frames), len(seen), key_ms

def sizes(site, data):
    """The demo's program (its wasm with SIMD and the plain one) and data files, each with its size in
    bytes, raw and through gzip -9 (from standard input: no name kept). The data files' names come from the build's frame table."""
    with open(os.path.join(data, 'frame_table.json')) as f:
        data_names = [entry['name'] for entry in json.load(f)['data_files']]
    for name in ['spandemo.wasm', 'spandemo_plain.wasm', 'spandemo.js'] + data_names:
        with open(os.path.join(site, name), 'rb') as f:
            packed = subprocess.run(['gzip', '-9'], stdin=f, capture_output=True, check=True).stdout
        yield name, os.path.getsize(os.path.join(site, name)), len(packed)

BROWSERS = [('chromium', 'chromium', check_page), ('firefox', check_firefox.firefox_program(), check_firefox)]

def main():
    spandemo, data, site = (os.path.abspath(a) for a in sys.argv[1:4])
    passes = int(sys.argv[4]) if len(sys.argv) > 4 else 50000
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 5
    drivers = [(name, driver) for name, program, driver in BROWSERS if shutil.which(program)]
    server, base = check_page.serve(site)
    browsers = {}
    try:
        for name, driver in drivers: browsers[name] = driver.Browser()
        # The pages and the program in turn, so that other work on the machine falls on all alike.
        webs, natives, empties = {name: [] for name, _ in drivers}, [], []
        for _ in range(runs):
            for name, driver in drivers: webs[name].append(page_seconds(driver, browsers[name], base, passes))
            empties.append(native_seconds(spandemo, data, 0))
            natives.append(native_seconds(spandemo, data, passes) - empties[-1])
        native = statistics.median(natives)
        print('%d unpaced passes, median of %d runs:' % (passes, runs))
        print('  native headless:   %.3f s, %.0f passes a second (a run of no passes, %.3f s, taken off)' % (
            native, passes / native, statistics.median(empties)))
        for name, _ in drivers:
            web = statistics.median(webs[name])
            print('  %-19s%.3f s, %.0f passes a second, %.2f x native the time a pass (runs: %s)' % (
                'headless %s:' % name, web, passes / web, web / native,
                ' '.join('%.2f' % (w / n) for w, n in zip(webs[name], natives))))
        for name, driver in drivers:
            lives = [live_display(driver, browsers[name], base) for _ in range(runs)]
            draws, frames, seen, _ = lives[0]
            print('live page in %s, 2 s from its first picture: %d pictures drawn, %d display refreshes, %d pictures'
                  ' seen, %d never shown; runs after: %s' % (name, draws, frames, seen, draws - seen, ', '.join(
                      '%d/%d/%d' % live[:3] for live in lives[1:])))
            print('  a key to the state ended: median %.1f ms (runs: %s)' % (
                statistics.median(live[3] for live in lives), ' '.join('%.1f' % live[3] for live in lives)))
    finally:
        for browser in browsers.values(): browser.close()
        server.shutdown()
    for name, raw, packed in sizes(site, data):
        print('%-14s %7d bytes, %7d gzipped' % (name, raw, packed))

if __name__ == '__main__':
    main()
