#!/usr/bin/env python3
"""The artist's page against the native programs: for each case of pictures and options, chosen in the
page in a shuffled order, the three downloads equal what the native `skipsprite data` writes from the same
pictures in the natural order of their names, and the canvas after the demo's passes equals the headless
host's screenshot over those files; a refusal shows the native program's message. Skipped (77) when the
web build or chromium is missing. Usage: artist_test.py SKIPSPRITE SPANDEMO SITE_DIR"""
import os, random, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'web'))
import check_page  # noqa: E402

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
]
REFUSALS = [
    ('a background of another size, not fitted', 'small png', 'gif and png', None, []),
    ('a frame named made that is too large', 'png', 'too large', 'last named made', []),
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
    colour = options[options.index('--transparent') + 1] if '--transparent' in options else ''
    check_page.evaluate(browser, session, 'document.getElementById("fit").value = %r;'
                        'document.getElementById("transparent").value = %r;'
                        'document.getElementById("run").click()' % (fit, colour))
    return target, session, check_page.wait_for(browser, session, check_page.STATE, ['ended', 'failed'], 60)

def main():
    skipsprite, spandemo, site = sys.argv[1:4]
    if not os.path.exists(os.path.join(site, 'skipsprite.wasm')) or shutil.which('chromium') is None:
        print('skipped: no web build in', site, 'or no chromium (scripts/web.sh makes both)')
        return 77
    server, index = check_page.serve(site)
    url = index.replace('index.html', 'artist.html?passes=%d&mouse=%s' % (PASSES, MOUSE))
    work = tempfile.mkdtemp()
    browser = check_page.Browser()
    failures = 0
    try:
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
                shot = os.path.join(folder, 'shot.png')
                env = dict(os.environ, SPANDEMO_HOST='headless', SPANDEMO_PASSES=str(PASSES), SPANDEMO_MOUSE=MOUSE,
                           SPANDEMO_SCREENSHOT=shot)
                subprocess.run([spandemo], cwd=os.path.join(folder, 'native'), env=env, check=True)
                differ = check_page.differing_pixels(check_page.canvas_bytes(browser, session), shot)
                if differ: problems.append('%d canvas pixels differ from the headless screenshot' % differ)
            browser.send('Target.closeTarget', {'targetId': target})
            if problems:
                failures += 1
                print('FAILED %s: %s' % (name, '; '.join(problems)))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(work)
    print('%d of %d cases failed' % (failures, len(CASES) + len(REFUSALS)))
    return 1 if failures else 0

if __name__ == '__main__':
    sys.exit(main())
