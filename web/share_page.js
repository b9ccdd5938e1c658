// The one-file demo page, spandemo.html: the site's own index.html with its scripts written in, and the
// program's plain wasm and the three data files carried as base64, so that it plays opened from disk,
// offline. The artist's page makes it from what it has just made (offer_share_page); scripts/share_page.sh
// makes the same bytes from a data folder with node (make_share_page).

var SHARE_PAGE_NAME = "spandemo.html";
var SHARE_PAGE_SCRIPTS = ["page.js", "data_files.js", "spandemo.js"];  // index.html's loads, in its order
// The program it carries is the plain build (SPANDEMO_WASMS[1], page.js), which every browser runs, SIMD
// or not. Shown at the display's pace, the demo looks the same; only unpaced passes (rate=max) take some
// 8 % longer than the site's.
var SHARE_PAGE_ABOUT = "<p id=\"about\">A spandemo made on spandemo's artist's page: this one file holds " +
                       "the demo and its art, and plays offline.</p>";
var BASE64_CHUNK = 32768;  // bytes turned into one string at a time, well within a call's argument limit

function base64_of(bytes) {
  var text = "";
  for (var at = 0; at < bytes.length; at += BASE64_CHUNK) {
    text += String.fromCharCode.apply(null, bytes.subarray(at, at + BASE64_CHUNK));
  }
  return btoa(text);
}

// The text with `from`, found exactly once, replaced by `to` (taken as it is, `$` included); null when
// `from` is missing or found twice, so that a template that has drifted is noticed.
function replaced_once(text, from, to) {
  var at = text.indexOf(from);
  if (at < 0 || text.indexOf(from, at + 1) >= 0) return null;
  return text.slice(0, at) + to + text.slice(at + from.length);
}

// A script written into the page: "</script" inside it would end the element early, and a script can
// only hold it in a string or a comment, where "<\/script" means the same.
function inline_script(source) {
  return "<script>\n" + source.replace(/<\/(script)/gi, "<\\/$1") + "</script>";
}

// The script that gives the page its program and data as bytes, ahead of page.js, which hands them to
// the program (SPANDEMO_INSIDE: wasm_binary, and the data files by name).
function inside_script(wasm, names, data) {
  var lines = ["// The program and the demo's data, carried in this page.",
               "var SPANDEMO_INSIDE = (function () {",
               "  function bytes_of(text) {",
               "    var raw = atob(text), bytes = new Uint8Array(raw.length);",
               "    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);",
               "    return bytes;",
               "  }",
               "  var data = {};"];
  names.forEach(function (name) {
    lines.push("  data[" + JSON.stringify(name) + "] = bytes_of(\"" + base64_of(data[name]) + "\");");
  });
  lines.push("  return { wasm_binary: bytes_of(\"" + base64_of(wasm) + "\"), data: data };", "})();", "");
  return inline_script(lines.join("\n"));
}

// The one-file page from the site's parts (index_html, and the texts of SHARE_PAGE_SCRIPTS by name in
// `scripts`), the program's wasm bytes, the data files' names in order and their bytes by name; gives
// { page } or { problem } when the template is not the one this expects.
function make_share_page(index_html, scripts, wasm, names, data) {
  var page = replaced_once(index_html, "<title>spandemo</title>",
                           "<title>spandemo, made on the artist's page</title>");
  if (page !== null) page = page.replace(/<p id="about">[^]*?<\/p>/, function () { return SHARE_PAGE_ABOUT; });
  for (var k = 0; k < SHARE_PAGE_SCRIPTS.length && page !== null; ++k) {
    var name = SHARE_PAGE_SCRIPTS[k];
    var own = inline_script(scripts[name]);
    if (k === 0) own = inside_script(wasm, names, data) + "\n" + own;
    page = replaced_once(page, "<script src=\"" + name + "\"></script>", own);
  }
  if (page === null || page.indexOf(SHARE_PAGE_ABOUT) < 0) {
    return { problem: "the demo page's template (index.html) is not the one the one-file page is made from" };
  }
  return { page: page };
}

// The site's parts of the one-file page, fetched once from beside the artist's page.
var share_page_parts = null;

function fetch_share_page_parts() {
  if (share_page_parts) return share_page_parts;
  function text_of(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + " could not be loaded (" + response.status + ")");
      return response.text();
    });
  }
  var plain = SPANDEMO_WASMS[1];
  var wasm = fetch(plain).then(function (response) {
    if (!response.ok) throw new Error(plain + " could not be loaded (" + response.status + ")");
    return response.arrayBuffer();
  });
  share_page_parts = Promise.all([text_of("index.html"), wasm].concat(SHARE_PAGE_SCRIPTS.map(text_of)))
    .then(function (got) {
      var scripts = {};
      SHARE_PAGE_SCRIPTS.forEach(function (name, k) { scripts[name] = got[2 + k]; });
      return { index_html: got[0], wasm: new Uint8Array(got[1]), scripts: scripts };
    });
  share_page_parts.catch(function () { share_page_parts = null; });  // asked again at the next offer
  return share_page_parts;
}

// Offers the one-file page of the data just made (by name, in DATA_FILES) as the link #download-page in
// #downloads; the link has no address until the page is made, and says why when it cannot be.
function offer_share_page(made) {
  var link = download_link("download-page", SHARE_PAGE_NAME);  // page.js
  link.textContent = SHARE_PAGE_NAME + " (being made)";
  return fetch_share_page_parts().then(function (parts) {
    var made_page = make_share_page(parts.index_html, parts.scripts, parts.wasm, DATA_FILES, made);
    if (made_page.problem) throw new Error(made_page.problem);
    link.href = URL.createObjectURL(new Blob([made_page.page], { type: "text/html" }));
    link.textContent = SHARE_PAGE_NAME + " (the demo in one file)";
  }).catch(function (error) {
    link.textContent = SHARE_PAGE_NAME + " could not be made: " + String(error && error.message || error);
  });
}

if (typeof module !== "undefined") {
  module.exports = { make_share_page: make_share_page, SHARE_PAGE_SCRIPTS: SHARE_PAGE_SCRIPTS };
}
