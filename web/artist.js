// The artist's page: the chosen pictures go to a worker that runs `skipsprite data` over them as on the
// command line, off the page's thread, and its three files become the demo's data and the downloads.
// DATA_FILES, the data files' names, comes from data_files.js, which the page loads first.
(function () {
  var root = document.documentElement;
  var running_demo = null;  // the demo started last, until it ends
  var demo_ended = null;    // resolves when that demo has ended

  function say(state, text) {
    root.dataset.spandemo = state;
    document.getElementById("message").textContent = text;
  }

  // Compares names in their natural order: runs of digits by their value, so frame2 comes before frame10.
  function natural_order(a, b) {
    var pa = a.match(/\d+|\D+/g) || [], pb = b.match(/\d+|\D+/g) || [];
    for (var i = 0; i < pa.length && i < pb.length; ++i) {
      var da = /^\d/.test(pa[i]), db = /^\d/.test(pb[i]);
      if (da && db) {
        var na = pa[i].replace(/^0+(?=.)/, ""), nb = pb[i].replace(/^0+(?=.)/, "");
        if (na.length !== nb.length) return na.length - nb.length;
        if (na !== nb) return na < nb ? -1 : 1;
      } else if (pa[i] !== pb[i]) {
        return pa[i] < pb[i] ? -1 : 1;
      }
    }
    if (pa.length !== pb.length) return pa.length - pb.length;
    return a < b ? -1 : a > b ? 1 : 0;
  }

  function read_file(file) {
    return file.arrayBuffer().then(function (bytes) { return { name: file.name, bytes: new Uint8Array(bytes) }; });
  }

  // Ends the running demo as a key would, and waits until it has.
  function end_running_demo() {
    if (!running_demo) return Promise.resolve();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", code: "Escape" }));
    return demo_ended;
  }

  // Runs skipsprite data over the pictures in a new worker (skipsprite_worker.js), which is ended once it
  // has answered so that its heap goes with it; resolves to the status, the program's lines and, on
  // success, the three files' bytes.
  function make_data(background, frames, options) {
    return new Promise(function (resolve, reject) {
      var worker = new Worker("skipsprite_worker.js");
      worker.onmessage = function (event) {
        worker.terminate();
        resolve(event.data);
      };
      worker.onerror = function (event) {
        worker.terminate();
        reject(new Error(event.message || "the worker failed"));
      };
      var transfer = [background].concat(frames).map(function (picture) { return picture.bytes.buffer; });
      worker.postMessage({ background: background, frames: frames, options: options }, transfer);
    });
  }

  // Offers the three files, a link each (#download-sprite for sprite.bin), the one-file page
  // (share_page.js) and the DOS bundle of them (dos_bundle.js).
  function offer_downloads(made) {
    DATA_FILES.forEach(function (name) {
      var link = download_link("download-" + name.replace(".bin", ""), name);  // page.js
      link.textContent = name;
      link.href = URL.createObjectURL(new Blob([made[name]], { type: "application/octet-stream" }));
    });
    offer_share_page(made);
    offer_dos_bundle(made);
    root.dataset.made = "";
  }

  // The pictures and options chosen, as skipsprite data takes them, or a reason to refuse them.
  function chosen_run() {
    var background = document.getElementById("background").files[0];
    var frames = Array.prototype.slice.call(document.getElementById("frames").files);
    if (!background || frames.length !== 10) {
      return { refusal: "Choose one background and ten frames (" + frames.length + " chosen)." };
    }
    frames.sort(function (a, b) { return natural_order(a.name, b.name); });  // stable: same names keep their order
    var options = [];
    if (document.getElementById("fit").value === "--fit") options.push("--fit");
    if (document.getElementById("shrink").value === "--shrink") options.push("--shrink");
    var colour = document.getElementById("transparent").value.trim();
    if (colour !== "") options.push("--transparent", colour);
    return { background: background, frames: frames, options: options };
  }

  // Ends the demo that runs, makes the data from the chosen pictures and starts the demo over them.
  function run() {
    var chosen = chosen_run();
    delete root.dataset.made;
    document.getElementById("run").disabled = true;
    end_running_demo().then(function () {
      if (chosen.refusal) return { status: -1, lines: [chosen.refusal] };
      say("making", "Making the demo's data…");
      return Promise.all([read_file(chosen.background)].concat(chosen.frames.map(read_file))).then(function (pictures) {
        return make_data(pictures[0], pictures.slice(1), chosen.options);
      });
    }).then(function (result) {
      document.getElementById("run").disabled = false;
      if (result.status !== 0) {
        say("failed", result.lines.join("\n") || "skipsprite stopped with status " + result.status +
            ", giving no reason.");
        return;
      }
      offer_downloads(result.made);
      say("starting", result.lines.join("\n"));
      demo_ended = new Promise(function (resolve) {
        running_demo = start_spandemo({ spandemo_data: result.made, spandemo_ended: function () {
          running_demo = null;
          resolve();
        } });
      });
    }).catch(function (error) {
      document.getElementById("run").disabled = false;
      say("failed", "The page could not run skipsprite, which makes the demo's data: " +
          String(error && error.message || error));
    });
  }

  keep_screen_fitted(300);  // the form above the canvas, the message and the downloads below
  if (refused_from_disk()) {  // its worker and the demo's program are fetched from the site
    document.getElementById("run").disabled = true;
    return;
  }
  document.getElementById("run").addEventListener("click", run);
  root.dataset.spandemo = "waiting";  // ready for the pictures
})();
