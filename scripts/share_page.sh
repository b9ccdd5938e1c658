#!/usr/bin/env bash
# Makes the one-file demo page, spandemo.html, from a folder with the demo's three data files: the same
# bytes the artist's page offers for those files, through the same web/share_page.js, run with node over
# the site that scripts/web.sh builds (build-web/site unless SITE_DIR is given).
# Usage: scripts/share_page.sh DATA_DIR OUT.html [SITE_DIR]
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 DATA_DIR OUT.html [SITE_DIR]" >&2
  exit 2
fi
site=${3:-"$(dirname "$0")/../build-web/site"}
if [ ! -f "$site/spandemo_plain.wasm" ] || [ ! -f "$site/share_page.js" ]; then
  echo "$0: no web build in $site (scripts/web.sh makes it)" >&2
  exit 1
fi
exec node - "$1" "$2" "$site" <<'NODE'
const fs = require("fs"), path = require("path"), vm = require("vm");
const [data_dir, out, site] = process.argv.slice(2);
const site_file = (name) => path.join(site, name);
const share = require(path.resolve(site_file("share_page.js")));
// The data files' names, in the demo's order, as the pages take them from data_files.js.
const names = vm.runInNewContext(fs.readFileSync(site_file("data_files.js"), "utf8") + ";DATA_FILES");
const data = {};
for (const name of names) {
  const file = path.join(data_dir, name);
  if (!fs.existsSync(file)) {
    console.error("share_page.sh: " + file + " is missing (the data folder holds " + names.join(", ") + ")");
    process.exit(1);
  }
  data[name] = new Uint8Array(fs.readFileSync(file));
}
// The plain build, which the one-file page carries, as page.js names it.
const plain = vm.runInNewContext(fs.readFileSync(site_file("page.js"), "utf8") + ";SPANDEMO_WASMS[1]",
                                 { Uint8Array: Uint8Array });
const scripts = {};
for (const name of share.SHARE_PAGE_SCRIPTS) scripts[name] = fs.readFileSync(site_file(name), "utf8");
const made = share.make_share_page(fs.readFileSync(site_file("index.html"), "utf8"), scripts,
                                   new Uint8Array(fs.readFileSync(site_file(plain))), names, data);
if (made.problem) {
  console.error("share_page.sh: " + made.problem);
  process.exit(1);
}
fs.writeFileSync(out, made.page, "utf8");
NODE
