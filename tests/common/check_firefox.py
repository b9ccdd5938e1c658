#!/usr/bin/env python3
"""Loads a page in headless Firefox over WebDriver BiDi, waits until the demo has ended or failed, prints
its state and message, and, given a 320 x 200 indexed PNG (the headless host's screenshot), the number of
canvas pixels that differ from it. The same functions as check_page.py, for the same tests and benchmarks:
a tab is a browsing context, whose id stands where check_page.py has a target and a session.

    tests/common/check_firefox.py 'file:///tmp/x/spandemo.html?passes=7&mouse=400,120' shot.png
"""
import base64, json, os, shutil, socket, subprocess, sys, tempfile, time

import websocket  # python3-websocket

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_page import differing_pixels, serve, STATE  # noqa: E402,F401  (the same for both browsers)

# Firefox on its own asks the network for updates, add-ons, safe browsing and telemetry; the recommended
# preferences that BiDi sets turn most of that off, these the rest.
PREFERENCES = {
    'app.update.enabled': False, 'browser.shell.checkDefaultBrowser': False,
    'browser.safebrowsing.malware.enabled': False, 'browser.safebrowsing.phishing.enabled': False,
    'datareporting.policy.dataSubmissionEnabled': False, 'toolkit.telemetry.enabled': False,
    'extensions.update.enabled': False, 'network.captive-portal-service.enabled': False,
    'network.connectivity-service.enabled': False, 'browser.startup.homepage_override.mstone': 'ignore',
}

def firefox_program():
    """The Firefox on PATH, or the one FIREFOX names."""
    return os.environ.get('FIREFOX') or shutil.which('firefox-esr') or shutil.which('firefox') or 'firefox-esr'

def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]

class Browser:
    """Headless Firefox with a new profile, driven over WebDriver BiDi on a local port."""
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='firefox-profile-')
        with open(os.path.join(self.profile, 'user.js'), 'w') as f:
            for name, value in PREFERENCES.items():
                f.write('user_pref(%s, %s);\n' % (json.dumps(name), json.dumps(value)))
        port = free_port()
        env = dict(os.environ, MOZ_CRASHREPORTER_DISABLE='1')
        self.proc = subprocess.Popen([firefox_program(), '--headless', '--no-remote', '--profile', self.profile,
                                      '--remote-debugging-port', str(port), 'about:blank'],
                                     env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 60
        while True:
            try:
                # Firefox refuses a BiDi connection that names an origin.
                self.socket = websocket.create_connection('ws://127.0.0.1:%d/session' % port, timeout=120,
                                                          suppress_origin=True)
                break
            except (OSError, websocket.WebSocketException):
                if time.time() > deadline or self.proc.poll() is not None:
                    self.proc.kill()
                    raise RuntimeError('firefox did not answer on its BiDi port')
                time.sleep(0.2)
        self.id = 0
        self.send('session.new', {'capabilities': {}})
    def send(self, method, params=None):
        self.id += 1
        self.socket.send(json.dumps({'id': self.id, 'method': method, 'params': params or {}}))
        while True:
            m = json.loads(self.socket.recv())
            if m.get('id') == self.id:
                if m.get('type') == 'error': raise RuntimeError('%s: %s' % (m.get('error'), m.get('message')))
                return m['result']
    def close(self):
        try:
            self.send('browser.close')
        except (RuntimeError, OSError, websocket.WebSocketException):
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill(); self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

def open_page(browser, url, width=None, height=None, before=None):
    """Loads url in a new tab, its viewport width x height CSS pixels when given, the JavaScript before run
    ahead of the page's own scripts when given; returns the tab's context id twice, as check_page.py
    returns a target and a session."""
    context = browser.send('browsingContext.create', {'type': 'tab'})['context']
    if width is not None:
        browser.send('browsingContext.setViewport', {'context': context,
                                                      'viewport': {'width': width, 'height': height}})
    if before is not None:
        browser.send('script.addPreloadScript', {'functionDeclaration': '() => {%s}' % before,
                                                 'contexts': [context]})
    browser.send('browsingContext.navigate', {'context': context, 'url': url, 'wait': 'none'})
    return context, context

def close_page(browser, context):
    browser.send('browsingContext.close', {'context': context})

def evaluate(browser, context, expression):
    """The value of a JavaScript expression in the tab (a promise's once it settles), as JSON values go."""
    answer = browser.send('script.evaluate', {'expression': 'JSON.stringify(%s)' % expression, 'awaitPromise': True,
                                              'target': {'context': context}, 'resultOwnership': 'none'})
    if answer.get('type') == 'exception':
        raise RuntimeError(answer['exceptionDetails'].get('text', 'exception'))
    value = answer['result'].get('value')
    return None if value is None else json.loads(value)

def wait_for(browser, context, expression, wanted, timeout=10):
    """Evaluates expression until its value is one of wanted or timeout seconds have passed; returns the last."""
    start = time.time()
    while True:
        try:
            value = evaluate(browser, context, expression)
        except RuntimeError:
            value = None  # between documents while the page loads
        if value in wanted or time.time() - start > timeout: return value
        time.sleep(0.02)

def canvas_bytes(browser, context):
    """The red, green, blue bytes of the tab's 320 x 200 canvas."""
    js = ('(()=>{var c=document.getElementById("screen");var d=c.getContext("2d").getImageData(0,0,320,200).data;'
          'var s="";for(var i=0;i<d.length;i+=4)s+=String.fromCharCode(d[i],d[i+1],d[i+2]);return btoa(s);})()')
    return base64.b64decode(evaluate(browser, context, js))

def run_page(browser, url, timeout=30):
    """Loads url in a new tab, waits until the demo has ended or failed (or timeout seconds), and returns
    its state, the text of #message, the seconds taken and the canvas's red, green, blue bytes."""
    context, _ = open_page(browser, url)
    start = time.time()
    state = wait_for(browser, context, STATE, ['ended', 'failed'], timeout)
    seconds = time.time() - start
    message = evaluate(browser, context, 'document.getElementById("message").textContent')
    canvas = canvas_bytes(browser, context)
    close_page(browser, context)
    return state, message, seconds, canvas

def main():
    url, png = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None
    b = Browser()
    try:
        state, message, seconds, canvas = run_page(b, url)
        print('state', state, 'after %.2fs' % seconds, '|', message)
        if png:
            print('pixels differing:', differing_pixels(canvas, png))
    finally:
        b.close()

if __name__ == '__main__':
    main()
