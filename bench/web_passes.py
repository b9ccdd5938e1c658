#!/usr/bin/env python3
"""Passes per second of the demo in headless chromium beside the native program, and what a live page at
its pace of 70 passes a second gets on the browser's display. A benchmark, not a test.

    bench/web_passes.py SPANDEMO DATA_DIR SITE_DIR [PASSES] [RUNS]

Unpaced, scripted with the mouse centred: the page's `?passes=PASSES&rate=max`, timed on the page's own
clock from its first picture (the first key check, before the first pass) to its state becoming ended;
the native `spandemo` headless with SPANDEMO_PASSES=PASSES, timed whole, less a run of no passes. Each
RUNS times (default 5) in turn, the medians shown. Then a live page for 2 s: the pictures drawn, the
display's refreshes (requestAnimationFrame callbacks), and how many of the pictures were ever on the
display (the newest one at some refresh). Last, the
sizes of the page's program and data, raw and through gzip -9.
"""
import json, os, statistics, subprocess, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'common'))
import check_page  # noqa: E402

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

def page_seconds(browser, base, passes):
    """Seconds from the first picture (the first key check, before the first pass) to the state ended, for
    an unpaced scripted run of passes. The state's change is seen once the program gives the page its turn,
    which the end does at once."""
    target, s = check_page.open_page(browser, base + '?passes=%d&rate=max' % passes, before=MARKS)
    try:
        state = check_page.wait_for(browser, s, 'document.documentElement.dataset.spandemo', ['ended', 'failed'], 120)
        if state != 'ended': raise SystemExit('the page ended %s' % state)
        marks = check_page.evaluate(browser, s, 'marks')
        return (dict(marks['states'])['ended'] - marks['draws'][0]) / 1000
    finally:
        browser.send('Target.closeTarget', {'targetId': target})

def native_seconds(spandemo, data, passes):
    """Wall seconds of the native program headless over passes."""
    env = dict(os.environ, SPANDEMO_HOST='headless', SPANDEMO_PASSES=str(passes), SPANDEMO_MOUSE='320,100')
    start = time.perf_counter()
    subprocess.run([spandemo], cwd=data, env=env, check=True)
    return time.perf_counter() - start

def live_display(browser, base, seconds=2.0):
    """For seconds of a live page from its first picture: pictures drawn, refreshes, pictures seen."""
    target, s = check_page.open_page(browser, base, before=MARKS)
    try:
        check_page.wait_for(browser, s, 'document.documentElement.dataset.spandemo', ['running'])
        time.sleep(seconds + 1)
        draws = check_page.evaluate(browser, s, 'marks.draws')
        frames = check_page.evaluate(browser, s, 'marks.frames')
    finally:
        browser.send('Target.closeTarget', {'targetId': target})
    start = draws[0]
    draws = [t for t in draws if t < start + seconds * 1000]
    frames = [t for t in frames if start <= t < start + seconds * 1000]
    # A picture is seen when it is the newest drawn at some refresh's callback.
    seen = set()
    for frame in frames:
        newest = [i for i, t in enumerate(draws) if t <= frame]
        if newest: seen.add(newest[-1])
    return len(draws), len(frames), len(seen)

def sizes(site, data):
    """The demo's program and data files, each with its size in bytes, raw and through gzip -9 (from
    standard input: no name kept). The data files' names come from the build's frame table."""
    with open(os.path.join(data, 'frame_table.json')) as f:
        data_names = [entry['name'] for entry in json.load(f)['data_files']]
    for name in ['spandemo.wasm', 'spandemo.js'] + data_names:
        with open(os.path.join(site, name), 'rb') as f:
            packed = subprocess.run(['gzip', '-9'], stdin=f, capture_output=True, check=True).stdout
        yield name, os.path.getsize(os.path.join(site, name)), len(packed)

def main():
    spandemo, data, site = (os.path.abspath(a) for a in sys.argv[1:4])
    passes = int(sys.argv[4]) if len(sys.argv) > 4 else 5000
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 5
    server, base = check_page.serve(site)
    browser = check_page.Browser()
    try:
        # The page and the program in turn, so that other work on the machine falls on both alike.
        webs, natives, empties = [], [], []
        for _ in range(runs):
            webs.append(page_seconds(browser, base, passes))
            empties.append(native_seconds(spandemo, data, 0))
            natives.append(native_seconds(spandemo, data, passes) - empties[-1])
        web, native = statistics.median(webs), statistics.median(natives)
        print('%d unpaced passes, median of %d runs:' % (passes, runs))
        print('  headless chromium: %.3f s, %.0f passes a second' % (web, passes / web))
        print('  native headless:   %.3f s, %.0f passes a second (a run of no passes, %.3f s, taken off)' % (
            native, passes / native, statistics.median(empties)))
        print('  chromium / native: %.2f x the time a pass (runs: %s)' % (
            web / native, ' '.join('%.2f' % (w / n) for w, n in zip(webs, natives))))
        draws, frames, seen = live_display(browser, base)
        print('live page, 2 s from its first picture: %d pictures drawn, %d display refreshes, %d pictures seen,'
              ' %d never shown' % (draws, frames, seen, draws - seen))
    finally:
        browser.close()
        server.shutdown()
    for name, raw, packed in sizes(site, data):
        print('%-14s %7d bytes, %7d gzipped' % (name, raw, packed))

if __name__ == '__main__':
    main()
