#!/usr/bin/env python3
"""The artist's page over heavy and hostile pictures in headless chromium: for each case, in a new
browser, the wasm heap's size after a run (its peak, since a heap only grows), the time the page's main
thread was held (the longest gap between the ticks of a 10 ms timer while the data were being made), the
time making took, and the resident memory of the browser's renderer processes (from /proc) before the
first run, after one run and after RUNS runs in a row (default 10), a second after each run's end, with
and without a forced garbage collection. A benchmark, not a test.

    bench/artist_page_memory.py SITE_DIR [RUNS]
"""
import os, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'common'))
import hostile_pictures  # noqa: E402
import check_page  # noqa: E402

# Run ahead of the page: its state changes and a 10 ms timer's ticks on the main thread, and the heap of
# each program, from the worker's answer or, when the page runs the program itself, from the program.
MARKS = '''
window.marks = {states: [], ticks: [], heaps: []};
new MutationObserver(function () {
  marks.states.push([document.documentElement.dataset.spandemo, performance.now()]);
}).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-spandemo']});
setInterval(function () { marks.ticks.push(performance.now()); }, 10);
if (window.Worker) {
  var PageWorker = window.Worker;
  window.Worker = function (url) {
    var worker = new PageWorker(url);
    worker.addEventListener('message', function (e) { marks.heaps.push(e.data.heap_bytes); });
    return worker;
  };
}
var made_program = null;
Object.defineProperty(window, 'createSkipsprite', {configurable: true, get: function () { return made_program; },
  set: function (create) {
    made_program = function (settings) {
      return create(settings).then(function (p) {
        var call = p.callMain;  // the heap's size once main has returned; the program itself is not kept
        p.callMain = function (args) { var status = call(args); marks.heaps.push(p.HEAP8.length); return status; };
        return p;
      });
    };
  }});
'''

# The longest gap between ticks over the last making, and how long it lasted, in ms.
HELD = '''(() => {
  var s = marks.states, start = null, end = null;
  for (var i = 0; i < s.length; ++i) {
    if (s[i][0] === 'making') { start = s[i][1]; end = null; }
    else if (start !== null && end === null) end = s[i][1];
  }
  var longest = 0, t = marks.ticks;
  for (var i = 1; i < t.length; ++i)
    if (t[i] > start && t[i - 1] < end) longest = Math.max(longest, t[i] - t[i - 1]);
  return [longest, end - start, marks.heaps[marks.heaps.length - 1]];
})()'''

def make_case(folder, name):
    """The case's background, frames and options."""
    path = lambda n: os.path.join(folder, n)
    frames = []
    if name == 'ten GIF frames claiming 4096 x 4096':
        hostile_pictures.flat_png(path('back.png'), 320, 200)
        for k in range(10):
            hostile_pictures.claiming_gif(path('frame%d.gif' % k))
            frames.append(path('frame%d.gif' % k))
        return path('back.png'), frames, ''
    small_frames = []
    for k in range(10):
        hostile_pictures.flat_png(path('frame%d.png' % k), 20 + k, 20)
        small_frames.append(path('frame%d.png' % k))
    if name == 'eleven 4096 x 4096 progressive JPEGs, fitted':
        hostile_pictures.progressive_jpeg(path('back.jpg'), 4096, 4096)
        for k in range(10):
            with open(path('back.jpg'), 'rb') as f, open(path('frame%d.jpg' % k), 'wb') as g: g.write(f.read())
            frames.append(path('frame%d.jpg' % k))
        return path('back.jpg'), frames, '--fit'
    if name == 'a 5,000-scan 1024 x 1024 JPEG background, fitted':
        hostile_pictures.scan_bomb(path('back.jpg'), 1024, 5000)
        return path('back.jpg'), small_frames, '--fit'
    if name.startswith('the 20,000-scan 4096 x 4096 JPEG'):
        hostile_pictures.scan_bomb(path('bomb.jpg'), 4096, 20000)
        if name.endswith('as a frame'):
            hostile_pictures.flat_png(path('back.png'), 320, 200)
            return path('back.png'), [path('bomb.jpg')] + small_frames[1:], ''
        return path('bomb.jpg'), small_frames, '--fit'
    hostile_pictures.progressive_jpeg(path('back.jpg'), 4096, 4096, noise=40)
    return path('back.jpg'), small_frames, '--fit'

CASES = ['ten GIF frames claiming 4096 x 4096', 'eleven 4096 x 4096 progressive JPEGs, fitted',
         'a 5,000-scan 1024 x 1024 JPEG background, fitted', 'the 20,000-scan 4096 x 4096 JPEG background, fitted',
         'the 20,000-scan 4096 x 4096 JPEG as a frame', 'a 4096 x 4096 noisy progressive JPEG background, fitted']

def one_run(browser, s):
    check_page.evaluate(browser, s, 'document.getElementById("run").click()')
    state = check_page.wait_for(browser, s, check_page.STATE, ['ended', 'failed'], 300)
    time.sleep(1)
    return state

def main():
    site = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    server, index = check_page.serve(site)
    url = index.replace('index.html', 'artist.html?passes=1')
    work = tempfile.mkdtemp()
    print('| case | end, first line | heap after a run, MB | main thread held, ms | making, ms | renderers before, MB '
          '| after 1 run | after %d runs | after %d runs, collected |' % (runs, runs))
    print('|---|---|---|---|---|---|---|---|---|')
    for number, name in enumerate(CASES):
        folder = os.path.join(work, str(number))
        os.mkdir(folder)
        back, frames, fit = make_case(folder, name)
        browser = check_page.Browser()
        try:
            target, s = check_page.open_page(browser, url, before=MARKS)
            check_page.wait_for(browser, s, check_page.STATE, ['waiting'])
            check_page.choose_files(browser, s, 'background', [back])
            check_page.choose_files(browser, s, 'frames', frames)
            check_page.evaluate(browser, s, 'document.getElementById("fit").value = %r' % fit)
            time.sleep(1)
            before = check_page.renderer_memory(browser)
            state = one_run(browser, s)
            held, making, heap = check_page.evaluate(browser, s, HELD)
            line = check_page.evaluate(browser, s, 'document.getElementById("message").textContent').split('\n')[0]
            after_one = check_page.renderer_memory(browser)
            for _ in range(runs - 1): one_run(browser, s)
            after_all = check_page.renderer_memory(browser)
            browser.send('HeapProfiler.collectGarbage', {}, s)
            time.sleep(1)
            collected = check_page.renderer_memory(browser)
            print('| %s | %s | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |' % (
                name, state + ', ' + line, heap / 2 ** 20, held, making, before, after_one, after_all, collected))
        finally:
            browser.close()
    server.shutdown()

if __name__ == '__main__':
    main()
