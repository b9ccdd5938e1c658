#!/usr/bin/env python3
"""The artist's page in headless chromium. `data`: against the native programs, for each case of pictures
and options, chosen in the page in a shuffled order, the three downloads equal what the native
`skipsprite data` writes from the same pictures in the natural order of their names, and the canvas after
the demo's passes equals the headless host's screenshot over those files; a refusal shows the native
program's message. `worker`: the page's thread answers while a slow picture is read, ten runs in a row
leave the browser's memory where one run leaves it, and a picture that needs more memory than the page
allows is refused with the native program's line. Skipped (77) when the web build or chromium is missing.
Usage: artist_test.py data|worker SKIPSPRITE SPANDEMO SITE_DIR"""
import os, random, resource, shutil, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import hostile_pictures  # noqa: E402
import check_page  # noqa: E402
from spandemo_cases import native_screenshot  # noqa: E402

PASSES, MOUSE = 6, '400,120'
FRAME_NAMES = ['frame%d' % k for k in range(1, 11)]  # frame10 last: natural order, not the names' bytes

def photo(width, height):
    """An RGB picture of smooth gradients and noise: thousands of colours, so the palette is reduced."""
    from PIL import Image
    rng = random.Random(width * height)
    picture = Image.new('RGB', (width, height))
    picture.putdata([((x * 200) // width + rng.randrange(24), (y * 180) // height + rng.randrange(12),
                      ((x + y) * 120) // (width + height) + 40 + rng.randrange(24))
                     for y in range(height) for x in range(width)])
    return picture

def frame(k, keyed):
    """Frame k: a disc of (18 + k) pixels across in a few colours, on see-through alpha or on #FF00FF."""
    from PIL import Image
    side = 18 + k
    picture = Image.new('RGBA', (side, side), (255, 0, 255, 255 if keyed else 0))
    for y in range(side):
        for x in range(side):
            if (2 * x - side) ** 2 + (2 * y - side) ** 2 < side * side:
                picture.putpixel((x, y), (40 * (k % 6), 255 - 20 * k, 60 + (x * 150) // side, 255))
    return picture.convert('RGB') if keyed else picture

def make_pictures(folder, case):
    """Writes the case's background and frames into folder; returns the background's name and the
    frames' paths in folder, in their natural order (for ten frames of one name, in their folders' order)."""
    name, background, frame_kind, naming, _ = case
    if background == 'jpeg':
        photo(320, 200).save(os.path.join(folder, 'back.jpg'), quality=85)
        back = 'back.jpg'
    elif background == 'large png':
        photo(640, 400).save(os.path.join(folder, '-back.png'))  # a name that reads as an option
        back = '-back.png'
    else:
        photo(300 if background == 'small png' else 320, 200).save(os.path.join(folder, 'back.png'))
        back = 'back.png'
    frames = []
    for k, stem in enumerate(FRAME_NAMES):
        picture = frame(k, frame_kind == 'keyed')
        if naming == 'one name, ten folders':  # as a picker of recent files or a drop can give them
            stem = os.path.join('folder%d' % k, 'frame')
            os.mkdir(os.path.join(folder, 'folder%d' % k))
        if naming == 'last named made' and k == 9:
            if frame_kind == 'too large': picture = picture.resize((300, 300))
            picture.save(os.path.join(folder, 'made'), 'PNG')  # the name of the page's output folder once
            frames.append('made')
        elif frame_kind == 'overflowing':  # discs too large for their slots, all of them
            picture.resize((44 + k, 44 + k)).save(os.path.join(folder, stem + '.png'))
            frames.append(stem + '.png')
        elif frame_kind == 'gif and png' and k % 2:
            picture.save(os.path.join(folder, stem + '.gif'))  # its see-through pixels the GIF's transparent colour
            frames.append(stem + '.gif')
        else:
            picture.save(os.path.join(folder, stem + '.png'))
            frames.append(stem + '.png')
    return back, frames

CASES = [  # name, background, frames, their names, options
    ('a JPEG photo and RGBA and GIF frames, reduced', 'jpeg', 'gif and png', None, []),
    ('a large PNG fitted, RGB frames keyed', 'large png', 'keyed', None, ['--fit', '--transparent', '#ff00ff']),
    ('ten different frames of one name from ten folders', 'png', 'rgba', 'one name, ten folders', []),
    ('a frame named made', 'png', 'keyed', 'last named made', ['--transparent', '#ff00ff']),
    ('frames over their slots, shrunk', 'png', 'overflowing', None, ['--shrink']),
]
REFUSALS = [
    ('a background of another size, not fitted', 'small png', 'gif and png', None, []),
    ('a frame named made that is too large', 'png', 'too large', 'last named made', []),
    ('frames over their slots, not shrunk', 'png', 'overflowing', None, []),
]

def native_data(skipsprite, folder, back, frames, options, out):
    as_argument = lambda name: './' + name if name.startswith('-') else name
    return subprocess.run([skipsprite, 'data'] + options + [as_argument(back)] + frames + [out], cwd=folder,
                          capture_output=True, text=True)

def run_in_page(browser, url, folder, back, frames, options, shuffle=True):
    """Chooses the pictures (frames shuffled unless told not to) and options on the artist's page, runs it,
    and returns the tab's target, its session and the state it reached."""
    target, session = check_page.open_page(browser, url)
    check_page.wait_for(browser, session, check_page.STATE, ['waiting'])
    shuffled = list(frames)
    if shuffle: random.Random(7).shuffle(shuffled)
    check_page.choose_files(browser, session, 'background', [os.path.join(folder, back)])
    check_page.choose_files(browser, session, 'frames', [os.path.join(folder, f) for f in shuffled])
    fit = '--fit' if '--fit' in options else ''
    shrink = '--shrink' if '--shrink' in options else ''
    colour = options[options.index('--transparent') + 1] if '--transparent' in options else ''
    check_page.evaluate(browser, session, 'document.getElementById("fit").value = %r;'
                        'document.getElementById("shrink").value = %r;'
                        'document.getElementById("transparent").value = %r;'
                        'document.getElementById("run").click()' % (fit, shrink, colour))
    return target, session, check_page.wait_for(browser, session, check_page.STATE, ['ended', 'failed'], 60)

def data_cases(browser, index, work, skipsprite, spandemo):
    """Each case of CASES and REFUSALS against the native programs; the number that failed."""
    url = index.replace('index.html', 'artist.html?passes=%d&mouse=%s' % (PASSES, MOUSE))
    failures = 0
    for number, case in enumerate(CASES + REFUSALS):
        name, _, _, naming, options = case
        folder = os.path.join(work, str(number))
        os.mkdir(folder)
        back, frames = make_pictures(folder, case)
        native = native_data(skipsprite, folder, back, frames, options, 'native')
        # Frames of one name keep the order they are chosen in, the order of the native command line.
        target, session, state = run_in_page(browser, url, folder, back, frames, options,
                                             shuffle=naming != 'one name, ten folders')
        message = check_page.evaluate(browser, session, 'document.getElementById("message").textContent')
        problems = []
        if case in REFUSALS:
            if native.returncode == 0: problems.append('the native program did not refuse')
            if state != 'failed': problems.append('state %s' % state)
            if message != native.stderr.rstrip('\n'):
                problems.append('message %r, natively %r' % (message, native.stderr))
        else:
            if native.returncode != 0: problems.append('natively: ' + native.stderr)
            if state != 'ended': problems.append('state %s (%s)' % (state, message))
            for data in ('sprite', 'back', 'palette'):
                with open(os.path.join(folder, 'native', data + '.bin'), 'rb') as f:
                    if check_page.linked_bytes(browser, session, 'download-' + data) != f.read():
                        problems.append(data + '.bin differs from the native one')
            shot = native_screenshot(spandemo, os.path.join(folder, 'native'),
                                     {'SPANDEMO_PASSES': str(PASSES), 'SPANDEMO_MOUSE': MOUSE},
                                     os.path.join(folder, 'shot.png'))
            differ = check_page.differing_pixels(check_page.canvas_bytes(browser, session), shot)
            if differ: problems.append('%d canvas pixels differ from the headless screenshot' % differ)
        browser.send('Target.closeTarget', {'targetId': target})
        if problems:
            failures += 1
            print('FAILED %s: %s' % (name, '; '.join(problems)))
    print('%d of %d cases failed' % (failures, len(CASES) + len(REFUSALS)))
    return failures

# Run ahead of the page: the times its state changes and the ticks of a 10 ms timer on its thread.
TICKS = '''
window.marks = {states: [], ticks: []};
new MutationObserver(function () {
  marks.states.push([document.documentElement.dataset.spandemo, performance.now()]);
}).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-spandemo']});
setInterval(function () { marks.ticks.push(performance.now()); }, 10);
'''
# The milliseconds the first making lasted and the longest gap between the timer's ticks over it.
HELD = '''(() => {
  var s = marks.states, start = null, end = null;
  for (var i = 0; i < s.length; ++i) {
    if (s[i][0] === 'making' && start === null) start = s[i][1];
    else if (start !== null && end === null && s[i][0] !== 'making') end = s[i][1];
  }
  var longest = 0, t = marks.ticks;
  for (var i = 1; i < t.length; ++i) if (t[i] > start && t[i - 1] < end) longest = Math.max(longest, t[i] - t[i - 1]);
  return start === null || end === null ? null : [end - start, longest];
})()'''
HELD_LIMIT = 500       # ms the page's thread may go without a turn while the data are made
MEMORY_GROWTH = 128    # MB the renderers may grow by from one run to ten; a run's heap here is over 130 MB
HEAP_LIMIT = 40 << 20  # the smaller heap the refusal's run is given, too small for 4096 x 4096 RGBA pixels

def small_frames(folder):
    paths = []
    for k in range(10):
        paths.append(os.path.join(folder, 'frame%d.png' % k))
        frame(k, False).save(paths[-1])
    return paths

def choose_and_run(browser, url, back, frames, fit, before=None, timeout=120):
    """Opens the page, chooses the pictures, runs it once; the tab's target, session and end state."""
    target, session = check_page.open_page(browser, url, before=before)
    check_page.wait_for(browser, session, check_page.STATE, ['waiting'])
    check_page.choose_files(browser, session, 'background', [back])
    check_page.choose_files(browser, session, 'frames', frames)
    check_page.evaluate(browser, session, 'document.getElementById("fit").value = %r' % fit)
    return target, session, run_again(browser, session, timeout)

def run_again(browser, session, timeout=120):
    check_page.evaluate(browser, session, 'document.getElementById("run").click()')
    return check_page.wait_for(browser, session, check_page.STATE, ['ended', 'failed'], timeout)

def answers_while_making(browser, index, folder):
    """A 4096 x 4096 background of the most scans read (100), slow to read: the page's thread keeps its turns
    while it is read."""
    back = os.path.join(folder, 'scans.jpg')
    hostile_pictures.scan_bomb(back, 4096, 91)
    target, session, state = choose_and_run(browser, index.replace('index.html', 'artist.html?passes=1'), back,
                                            small_frames(folder), '--fit', TICKS)
    held = check_page.evaluate(browser, session, HELD)
    browser.send('Target.closeTarget', {'targetId': target})
    if held is None: return ['the page was never making the data (it ended %s)' % state]
    print('making lasted %.0f ms; the page\'s thread went at most %.0f ms without a turn' % tuple(held))
    return ['the page\'s thread went %.0f ms without a turn while making' % held[1]] if held[1] > HELD_LIMIT else []

def ten_runs_in_a_row(browser, index, folder):
    """A 4096 x 4096 JPEG background fitted, ten times over: the renderers' memory after the tenth run is
    where the first left it."""
    back = os.path.join(folder, 'big.jpg')
    hostile_pictures.progressive_jpeg(back, 4096, 4096, noise=40)
    target, session, state = choose_and_run(browser, index.replace('index.html', 'artist.html?passes=1'), back,
                                            small_frames(folder), '--fit')
    time.sleep(1)
    after_one = check_page.renderer_memory(browser)
    states = [state] + [run_again(browser, session) for _ in range(9)]
    time.sleep(1)
    after_ten = check_page.renderer_memory(browser)
    browser.send('Target.closeTarget', {'targetId': target})
    print('the renderers after one run: %.0f MB, after ten: %.0f MB' % (after_one, after_ten))
    problems = ['run %d ended %s' % (k + 1, st) for k, st in enumerate(states) if st != 'ended']
    if after_ten - after_one > MEMORY_GROWTH:
        problems.append('the renderers grew from %.0f MB after one run to %.0f MB after ten' % (after_one, after_ten))
    return problems

def limited_native(skipsprite, folder, back, frames):
    """The native skipsprite data over the pictures within HEAP_LIMIT bytes of address space, or, when it is
    instrumented, with HEAP_LIMIT as the sanitiser allocator's largest block (its own warnings left out)."""
    with open(skipsprite, 'rb') as f:
        instrumented = b'__asan_init' in f.read()
    def limit():
        if not instrumented: resource.setrlimit(resource.RLIMIT_AS, (HEAP_LIMIT, HEAP_LIMIT))
    env = dict(os.environ, ASAN_OPTIONS='allocator_may_return_null=1:max_allocation_size_mb=%d' % (HEAP_LIMIT >> 20))
    native = subprocess.run([skipsprite, 'data', '--fit', back] + frames + ['native'], cwd=folder, env=env,
                            preexec_fn=limit, capture_output=True, text=True)
    native.stderr = ''.join(line for line in native.stderr.splitlines(True) if not line.startswith('=='))  # its own
    return native

def refused_for_memory(browser, index, folder, skipsprite):
    """A 4096 x 4096 background in a heap too small for its pixels: the native line, status failed."""
    back = os.path.join(folder, 'flat.png')
    hostile_pictures.flat_png(back, 4096, 4096)
    frames = small_frames(folder)
    native = limited_native(skipsprite, folder, 'flat.png', [os.path.basename(f) for f in frames])
    smaller = ('var post = Worker.prototype.postMessage; Worker.prototype.postMessage = function (job, transfer) {'
               ' job.heap_limit = %d; return post.call(this, job, transfer); };' % HEAP_LIMIT)
    url = index.replace('index.html', 'artist.html?passes=1')
    target, session, state = choose_and_run(browser, url, back, frames, '--fit', smaller)
    message = check_page.evaluate(browser, session, 'document.getElementById("message").textContent')
    browser.send('Target.closeTarget', {'targetId': target})
    problems = []
    if native.returncode != 1 or 'not enough memory' not in native.stderr:
        problems.append('natively: status %d, %r' % (native.returncode, native.stderr))
    if state != 'failed': problems.append('state %s' % state)
    if message != native.stderr.rstrip('\n'): problems.append('message %r, natively %r' % (message, native.stderr))
    return problems

WORKER_CASES = [  # name, test
    ('the page answers while a slow picture is read', lambda b, i, f, s: answers_while_making(b, i, f)),
    ('ten runs in a row leave the memory one run leaves', lambda b, i, f, s: ten_runs_in_a_row(b, i, f)),
    ('a picture too large for the page\'s heap is refused as natively', refused_for_memory),
]

def worker_cases(index, work, skipsprite):
    """Each of WORKER_CASES, in a browser of its own; the number that failed."""
    failures = 0
    for number, (name, test) in enumerate(WORKER_CASES):
        folder = os.path.join(work, str(number))
        os.mkdir(folder)
        own = check_page.Browser()
        try:
            problems = test(own, index, folder, skipsprite)
        finally:
            own.close()
        if problems:
            failures += 1
            print('FAILED %s: %s' % (name, '; '.join(problems)))
    print('%d of %d cases failed' % (failures, len(WORKER_CASES)))
    return failures

def main():
    mode, skipsprite, spandemo, site = sys.argv[1:5]
    if not os.path.exists(os.path.join(site, 'skipsprite.wasm')) or shutil.which('chromium') is None:
        print('skipped: no web build in', site, 'or no chromium (scripts/web.sh makes both)')
        return 77
    server, index = check_page.serve(site)
    work = tempfile.mkdtemp()
    try:
        if mode == 'data':
            browser = check_page.Browser()
            try:
                failures = data_cases(browser, index, work, skipsprite, spandemo)
            finally:
                browser.close()
        else:
            failures = worker_cases(index, work, skipsprite)
    finally:
        server.shutdown()
        shutil.rmtree(work)
    return 1 if failures else 0

if __name__ == '__main__':
    sys.exit(main())
