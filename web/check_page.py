#!/usr/bin/env python3
"""Loads a page of the site in headless chromium over the DevTools pipe, waits until the demo has ended or
failed, prints its state and message, and, given a 320 x 200 indexed PNG (the headless host's screenshot),
the number of canvas pixels that differ from it.

    web/check_page.py 'http://127.0.0.1:8000/index.html?passes=7&mouse=400,120' shot.png
"""
import json, os, subprocess, sys, tempfile, time, zlib, struct, base64

def read_png_rgb(path):
    """The red, green, blue bytes of an 8-bit indexed PNG, row after row."""
    data = open(path, 'rb').read()
    pos, idat, plte = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR': width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'PLTE': plte = body
        elif kind == b'IDAT': idat += body
        pos += 12 + length
    assert depth == 8 and colour == 3
    raw = zlib.decompress(idat)
    rows, prev, stride = [], bytearray(width), width
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 1] if x else 0
            b = prev[x]
            c = prev[x - 1] if x else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    out = bytearray()
    for line in rows:
        for i in line: out += plte[3 * i:3 * i + 3]
    return bytes(out)

class Browser:
    """Headless chromium driven over --remote-debugging-pipe: commands in on fd 3, answers out on fd 4."""
    def __init__(self):
        self.to_r, self.to_w = os.pipe()
        self.from_r, self.from_w = os.pipe()
        args = ['chromium', '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--remote-debugging-pipe',
                '--user-data-dir=' + tempfile.mkdtemp()]
        if os.getuid() == 0: args.insert(1, '--no-sandbox')
        def fds():
            r, w = os.dup(self.to_r), os.dup(self.from_w)
            os.dup2(r, 3); os.dup2(w, 4)
        self.proc = subprocess.Popen(args + ['about:blank'], preexec_fn=fds, stderr=subprocess.DEVNULL, close_fds=False)
        os.close(self.to_r); os.close(self.from_w)
        self.buf, self.id = b'', 0
    def send(self, method, params=None, session=None):
        self.id += 1
        msg = {'id': self.id, 'method': method, 'params': params or {}}
        if session: msg['sessionId'] = session
        os.write(self.to_w, json.dumps(msg).encode() + b'\0')
        while True:
            m = self.read()
            if m.get('id') == self.id:
                if 'error' in m: raise RuntimeError(m['error'])
                return m['result']
    def read(self):
        while b'\0' not in self.buf:
            self.buf += os.read(self.from_r, 1 << 20)
        m, self.buf = self.buf.split(b'\0', 1)
        return json.loads(m)
    def close(self):
        self.send('Browser.close'); self.proc.wait(10)

def run_page(browser, url, timeout=30):
    """Loads url in a new tab, waits until the demo has ended or failed (or timeout seconds), and returns
    its state, the text of #message, the seconds taken and the canvas's red, green, blue bytes."""
    target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
    s = browser.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
    browser.send('Page.navigate', {'url': url}, s)
    start = time.time()
    while True:
        state = browser.send('Runtime.evaluate', {'expression': 'document.documentElement.dataset.spandemo',
                                                  'returnByValue': True}, s)['result'].get('value')
        if state in ('ended', 'failed') or time.time() - start > timeout: break
        time.sleep(0.05)
    seconds = time.time() - start
    message = browser.send('Runtime.evaluate', {'expression': 'document.getElementById("message").textContent',
                                                'returnByValue': True}, s)['result']['value']
    js = ('(()=>{var c=document.getElementById("screen");var d=c.getContext("2d").getImageData(0,0,320,200).data;'
          'var s="";for(var i=0;i<d.length;i+=4)s+=String.fromCharCode(d[i],d[i+1],d[i+2]);return btoa(s);})()')
    canvas = base64.b64decode(browser.send('Runtime.evaluate', {'expression': js, 'returnByValue': True},
                                           s)['result']['value'])
    browser.send('Target.closeTarget', {'targetId': target})
    return state, message, seconds, canvas

def differing_pixels(canvas, png):
    """How many of the canvas's pixels differ from those of the indexed PNG at png."""
    want = read_png_rgb(png)
    return sum(1 for i in range(0, len(want), 3) if canvas[i:i + 3] != want[i:i + 3])

def main():
    url, png = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None
    b = Browser()
    state, message, seconds, canvas = run_page(b, url)
    print('state', state, 'after %.2fs' % seconds, '|', message)
    if png:
        print('pixels differing:', differing_pixels(canvas, png))
    b.close()

if __name__ == '__main__':
    main()
