#!/usr/bin/env python3
"""Loads a page of the site in headless chromium over the DevTools pipe, waits until the demo has ended or
failed, prints its state and message, and, given a 320 x 200 indexed PNG (the headless host's screenshot),
the number of canvas pixels that differ from it.

    tests/common/check_page.py 'http://127.0.0.1:8000/index.html?passes=7&mouse=400,120' shot.png
"""
import base64, json, os, subprocess, sys, tempfile, time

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
    target, s = open_page(browser, url)
    start = time.time()
    state = wait_for(browser, s, STATE, ['ended', 'failed'], timeout)
    seconds = time.time() - start
    message = evaluate(browser, s, 'document.getElementById("message").textContent')
    canvas = canvas_bytes(browser, s)
    browser.send('Target.closeTarget', {'targetId': target})
    return state, message, seconds, canvas

STATE = 'document.documentElement.dataset.spandemo'  # the page's state: running, ended, failed, ...

def canvas_bytes(browser, session):
    """The red, green, blue bytes of the tab's 320 x 200 canvas."""
    js = ('(()=>{var c=document.getElementById("screen");var d=c.getContext("2d").getImageData(0,0,320,200).data;'
          'var s="";for(var i=0;i<d.length;i+=4)s+=String.fromCharCode(d[i],d[i+1],d[i+2]);return btoa(s);})()')
    return base64.b64decode(evaluate(browser, session, js))

def choose_files(browser, session, input_id, paths):
    """Chooses the files at paths in the tab's file input #input_id, as a person would."""
    element = browser.send('Runtime.evaluate', {'expression': 'document.getElementById(%s)' % json.dumps(input_id)},
                           session)['result']['objectId']
    browser.send('DOM.setFileInputFiles', {'files': paths, 'objectId': element}, session)

def linked_bytes(browser, session, link_id):
    """The bytes that the tab's link #link_id downloads."""
    js = ('fetch(document.getElementById(%s).href).then(r=>r.arrayBuffer()).then(b=>{var u=new Uint8Array(b);'
          'var s="";for(var i=0;i<u.length;i++)s+=String.fromCharCode(u[i]);return btoa(s);})' % json.dumps(link_id))
    return base64.b64decode(evaluate(browser, session, js))

def differing_pixels(canvas, png):
    """How many of the canvas's pixels differ from those of the indexed PNG at png."""
    from PIL import Image  # only where a screenshot is compared
    want = Image.open(png).convert('RGB').tobytes()
    return sum(1 for i in range(0, len(want), 3) if canvas[i:i + 3] != want[i:i + 3])

def open_page(browser, url, width=None, height=None, before=None):
    """Loads url in a new tab, its viewport width x height CSS pixels when given, the JavaScript before run
    ahead of the page's own scripts when given; returns the tab's target and session ids."""
    target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
    s = browser.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
    if width is not None:
        browser.send('Emulation.setDeviceMetricsOverride', {'width': width, 'height': height, 'deviceScaleFactor': 1,
                                                            'mobile': False}, s)
    if before is not None:
        browser.send('Page.enable', {}, s)
        browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': before}, s)
    browser.send('Page.navigate', {'url': url}, s)
    return target, s

def evaluate(browser, session, expression):
    """The value of a JavaScript expression in the tab, returned by value (a promise's once it settles)."""
    return browser.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True, 'awaitPromise': True},
                        session)['result'].get('value')

def wait_for(browser, session, expression, wanted, timeout=10):
    """Evaluates expression until its value is one of wanted or timeout seconds have passed; returns the last."""
    start = time.time()
    while True:
        value = evaluate(browser, session, expression)
        if value in wanted or time.time() - start > timeout: return value
        time.sleep(0.02)

def renderer_memory(browser):
    """The resident memory of the browser's renderer processes, its tabs and their workers, in MB."""
    parents, renderers = {}, []
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open('/proc/%s/stat' % pid) as f:
                parents[int(pid)] = int(f.read().rsplit(')', 1)[1].split()[1])
            with open('/proc/%s/cmdline' % pid, 'rb') as f:
                if b'--type=renderer' in f.read(): renderers.append(int(pid))  # its arguments as one string
        except OSError:
            continue
    def descends(pid):
        while pid > 1 and pid != browser.proc.pid: pid = parents.get(pid, 0)
        return pid == browser.proc.pid
    total = 0
    for pid in filter(descends, renderers):
        try:
            with open('/proc/%d/status' % pid) as f:
                total += next(int(line.split()[1]) for line in f if line.startswith('VmRSS:'))
        except (OSError, StopIteration):
            continue
    return total / 1024

def serve(site):
    """Serves the folder site on 127.0.0.1 at a free port, quietly, from a thread; returns the server and the
    address of its index.html."""
    import functools, http.server, threading
    class QuietHandler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/index.html' % server.server_address[1]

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
