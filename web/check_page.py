#!/usr/bin/env python3
"""Loads a page of the site in headless chromium over the DevTools pipe, waits until the demo has ended or
failed, prints its state and message, and, given a 320 x 200 indexed PNG (the headless host's screenshot),
the number of canvas pixels that differ from it.

    web/check_page.py 'http://127.0.0.1:8000/index.html?passes=7&mouse=400,120' shot.png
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

def open_tab(browser, url):
    """Opens url in a new tab; returns the tab's target and its session."""
    target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
    session = browser.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
    browser.send('Page.navigate', {'url': url}, session)
    return target, session

def evaluate(browser, session, expression):
    """The value of a JavaScript expression in the tab, a promise's once it settles."""
    return browser.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True, 'awaitPromise': True},
                        session)['result'].get('value')

def wait_for_state(browser, session, states, timeout=30):
    """Waits until the page's state is one of states (or timeout seconds) and returns it."""
    start = time.time()
    while True:
        state = evaluate(browser, session, 'document.documentElement.dataset.spandemo')
        if state in states or time.time() - start > timeout: return state
        time.sleep(0.05)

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
