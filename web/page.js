// What both pages share: the canvas's size on the page, and starting the demo.

// The canvas fills the page's width at the largest whole multiple of 320 x 240 that fits, else as wide as
// the page at 4:3; `below` is the height kept for what the page shows under it.
function fit_screen(below) {
  var screen = document.getElementById("screen");
  var width = document.documentElement.clientWidth;
  var height = window.innerHeight - below;
  var scale = Math.floor(Math.min(width / 320, height / 240));
  var shown = scale >= 1 ? 320 * scale : Math.min(width, height * 4 / 3);
  screen.style.width = shown + "px";
  screen.style.height = shown * 3 / 4 + "px";
}

function keep_screen_fitted(below) {
  window.addEventListener("resize", function () { fit_screen(below); });
  fit_screen(below);
}

// The link #id in #downloads that downloads a file called `name`, made the first time; the bytes it
// offered before are let go, and it offers nothing until it is given an address again.
function download_link(id, name) {
  var link = document.getElementById(id);
  if (!link) {
    link = document.createElement("a");
    link.id = id;
    link.download = name;
    document.getElementById("downloads").appendChild(link);
  }
  if (link.href) URL.revokeObjectURL(link.href);
  link.removeAttribute("href");
  return link;
}

// What a page opened from disk shows: the site's pages fetch their program and data, which a browser
// refuses to a file. The one-file page (share_page.js) carries them with it and plays from disk.
var NOT_SERVED = "This page must be served, not opened as a file: in the project's folder run " +
                 "python3 -m http.server -d build-web/site and open http://localhost:8000/";

function page_failed(text) {
  document.documentElement.dataset.spandemo = "failed";
  document.getElementById("message").textContent = text;
}

function carries_itself() {
  return typeof SPANDEMO_INSIDE !== "undefined";
}

// True, once the page says NOT_SERVED, when it is opened from disk without carrying its program.
function refused_from_disk() {
  if (carries_itself() || location.protocol !== "file:") return false;
  page_failed(NOT_SERVED);
  var again = document.getElementById("again");
  if (again) again.style.display = "none";  // started again from disk, it would fail the same way
  return true;
}

// The demo's wasm uses SIMD; a browser without it (where this one-instruction module does not validate)
// takes the plain build, spandemo_plain.wasm, from the site or from the one-file page.
var SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1,
                                 20, 0, 253, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11]);
var SPANDEMO_WASMS = ["spandemo.wasm", "spandemo_plain.wasm"];  // with SIMD, and without

function spandemo_wasm_name() {
  return WebAssembly.validate(SIMD_PROBE) ? SPANDEMO_WASMS[0] : SPANDEMO_WASMS[1];
}

// Starts the demo on #screen with the page's query. `settings` may hold spandemo_data, the three data
// files' bytes by name (sprite.bin, back.bin, palette.bin; fetched from the site otherwise), and
// spandemo_ended, told the page's state when the demo ends (spandemo_pre.js). The site's program is the
// SIMD build or the plain one, as the browser can run (spandemo_wasm_name); the one-file page carries
// the plain one. A page opened from disk that does not carry its program starts nothing (null).
function start_spandemo(settings) {
  settings = settings || {};
  var wasm = spandemo_wasm_name();
  if (refused_from_disk()) return null;
  if (carries_itself()) {
    settings.wasmBinary = SPANDEMO_INSIDE.wasm_binary;
    settings.spandemo_data = SPANDEMO_INSIDE.data;
  } else {
    settings.locateFile = function (path, prefix) { return prefix + (path === SPANDEMO_WASMS[0] ? wasm : path); };
    settings.spandemo_wasm = wasm;  // named when it cannot be loaded
  }
  return createSpandemo(settings);
}
