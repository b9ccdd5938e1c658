// The DOS bundle of the artist's page: a ZIP (make_zip, from zip.js) of the DOS build's SPANDEMO.EXE, the
// artist's three data files in DOS's names, and a DOSBox configuration and a README, all from the site's dos/.
// DATA_FILES, the data files' names, comes from data_files.js.
var DOS_BUNDLE_NAME = "spandemo-dos.zip";
var DOS_BUNDLE_FILES = ["SPANDEMO.EXE", "DOSBOX.CONF", "README.TXT"];  // the site's dos/ folder

var dos_bundle_fetched = null;  // the site's files, fetched once
var dos_bundle_made = 0;        // bundles asked for, so that only the last one asked is offered

function dos_bundle_site_files() {
  if (!dos_bundle_fetched) {
    dos_bundle_fetched = Promise.all(DOS_BUNDLE_FILES.map(function (name) {
      return fetch("dos/" + name).then(function (response) {
        if (!response.ok) throw new Error("the site has no dos/" + name + " (" + response.status + ")");
        return response.arrayBuffer();
      }).then(function (buffer) { return { name: name, bytes: new Uint8Array(buffer) }; });
    }));
    dos_bundle_fetched.catch(function () { dos_bundle_fetched = null; });  // asked again next time
  }
  return dos_bundle_fetched;
}

// The bundle's bytes for the data made (made[name] the bytes of each of DATA_FILES).
function make_dos_bundle(made) {
  var data = DATA_FILES.map(function (name) { return { name: name.toUpperCase(), bytes: made[name] }; });
  return dos_bundle_site_files().then(function (site) {
    return make_zip([site[0]].concat(data, site.slice(1)));
  });
}

// Offers the bundle as the link #download-dos in #downloads once it is made; a failure is said beside it.
function offer_dos_bundle(made) {
  var asked = ++dos_bundle_made;
  var link = download_link("download-dos", DOS_BUNDLE_NAME);  // page.js
  link.textContent = DOS_BUNDLE_NAME + " (to run in DOSBox or on a PC)";
  make_dos_bundle(made).then(function (bytes) {
    if (asked !== dos_bundle_made) return;
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/zip" }));
  }).catch(function (error) {
    if (asked !== dos_bundle_made) return;
    link.textContent = DOS_BUNDLE_NAME + ": could not be made, " + String(error && error.message || error);
  });
}
