"""The scripted runs and the settings that do not parse, which the native, DOS and web tests of spandemo
all run, and the native demo's run of them, whose status, message and screenshot the others must give.
"""
import os
import subprocess

# (passes, SPANDEMO_MOUSE or None, SPANDEMO_RATE or None): no pass, one, and runs whose mouse moves in turn
# over the corners and the middle of the driver's 640 x 200 range, longer than one cycle of the sprite's
# frames; the last two paced. Without a mouse the headless host's default, 320,100, is used (on DOS the
# mouse driver's, which DOSBox starts at the centre).
SCRIPTED_CASES = [
    (0, None, None),
    (1, None, None),
    (0, "320,100", None),
    (1, "0,0", None),
    (3, "0,0", None),
    (7, "400,120", None),
    (7, "639,199 100,50 320,100", None),
    (23, "10,10 600,190 333,77", None),
    (30, "10,10 600,190 320,100", None),
    (100, "639,199 0,0", None),
    (12, "600,10 20,180 320,100", "70"),
    (9, "5,195 630,5", "35"),
]

# Settings that do not parse: each ends every host with status 2 and one line, the native one, whether or
# not the host's input is scripted (without SPANDEMO_PASSES a host takes its own input).
BAD_SETTINGS = [
    {"SPANDEMO_PASSES": "ten"},
    {"SPANDEMO_PASSES": "7x"},
    {"SPANDEMO_MOUSE": "640,0"},
    {"SPANDEMO_MOUSE": "abc"},
    {"SPANDEMO_PASSES": "3", "SPANDEMO_MOUSE": "abc"},
]

# The web page's query parameter for each setting.
QUERY_NAMES = {"SPANDEMO_PASSES": "passes", "SPANDEMO_MOUSE": "mouse", "SPANDEMO_RATE": "rate"}


def case_settings(case, screenshot=None):
    """The SPANDEMO_ settings of a scripted case, with the screenshot's name when one is given."""
    passes, mouse, rate = case
    settings = {"SPANDEMO_PASSES": str(passes)}
    if mouse is not None:
        settings["SPANDEMO_MOUSE"] = mouse
    if rate is not None:
        settings["SPANDEMO_RATE"] = rate
    if screenshot is not None:
        settings["SPANDEMO_SCREENSHOT"] = screenshot
    return settings


def case_name(case):
    passes, mouse, rate = case
    return f"passes {passes}, mouse {mouse or 'default'}, rate {rate or 'unpaced'}"


def page_query(settings):
    """The web page's query for settings (the screenshot has none: the canvas is the picture)."""
    return "&".join(f"{QUERY_NAMES[name]}={value.replace(' ', '%20')}"
                    for name, value in settings.items() if name in QUERY_NAMES)


def native_run(spandemo, folder, settings, host="headless"):
    """The native demo run in folder with these settings and no other SPANDEMO_ variable: its status and
    standard error. Host None is the default host, a window, given no display to open on."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("SPANDEMO_")}
    env.update(settings)
    if host is not None:
        env["SPANDEMO_HOST"] = host
    else:
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
    done = subprocess.run([spandemo], cwd=folder, env=env, capture_output=True, timeout=60, check=False)
    return done.returncode, done.stderr.decode("latin-1")


def native_refusal(spandemo, folder, settings):
    """The native headless demo's one line for settings that do not parse; stops the test when the demo
    does not end with status 2 and exactly one line, so that every host is held to a true refusal."""
    status, stderr = native_run(spandemo, folder, settings)
    lines = stderr.splitlines()
    if status != 2 or len(lines) != 1:
        raise SystemExit(f"the native demo gave status {status} and {lines!r} for {settings}")
    return lines[0]


def native_screenshot(spandemo, folder, settings, shot):
    """The native headless demo's screenshot of a scripted run, written to shot; stops the test when the
    demo does not end with status 0."""
    status, stderr = native_run(spandemo, folder, dict(settings, SPANDEMO_SCREENSHOT=shot))
    if status != 0:
        raise SystemExit(f"the native demo gave status {status} and {stderr!r} for {settings}")
    return shot
