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

// Starts the demo on #screen with the page's query. `settings` may hold spandemo_data, the three data
// files' bytes by name (sprite.bin, back.bin, palette.bin; fetched from the site otherwise), and
// spandemo_ended, told the page's state when the demo ends (spandemo_pre.js).
function start_spandemo(settings) {
  return createSpandemo(settings || {});
}
