// Runs in the program's scope before it starts: the page's query (passes, mouse, rate) becomes the
// host's settings, the demo's data files (given as Module.spandemo_data, else fetched from the site) go
// into the program's files, and the program's end becomes the page's state (data-spandemo "ended" or
// "failed", the reason in #message), told to Module.spandemo_ended when the page asks.
(function () {
  var query = new URLSearchParams(location.search);
  var errors = [];
  var loaded = false;    // the program's wasm is in: the files and settings go in just before main
  var finished = false;  // the first reason the demo ends is the one shown

  function finish(state, text) {
    if (finished) return;
    finished = true;
    document.documentElement.dataset.spandemo = state;
    var message = document.getElementById("message");
    if (message) message.textContent = text;
    if (Module.spandemo_ended) Module.spandemo_ended(state);
  }

  Module.printErr = function (line) {
    errors.push(line);
    console.warn(line);
  };
  Module.onExit = function (status) {
    if (status === 0) {
      finish("ended", "The demo has ended.");
    } else {
      finish("failed", errors.length > 0 ? errors[errors.length - 1] :
                       "The demo stopped with status " + status + ", giving no reason.");
    }
  };
  // Before the program is in, an abort is its wasm that did not load (the reason an event or a line of
  // the loader's own); after, the program's own fault.
  Module.onAbort = function (what) {
    if (!loaded) {
      finish("failed", "The demo could not start: its program, " + (Module.spandemo_wasm || "spandemo.wasm") +
                       ", could not be loaded from the site.");
    } else {
      finish("failed", "The demo stopped on an error: " + String(what && what.message || what));
    }
  };

  Module.preRun = [function () {
    loaded = true;
    // With passes, input is the headless host's script; the page's own otherwise. Every value given goes
    // to the program, which refuses one that does not parse whichever input it takes.
    ENV.SPANDEMO_HOST = query.has("passes") ? "browser-script" : "browser";
    if (query.has("passes")) ENV.SPANDEMO_PASSES = query.get("passes");
    if (query.has("mouse")) ENV.SPANDEMO_MOUSE = query.get("mouse");
    if (query.has("rate")) ENV.SPANDEMO_RATE = query.get("rate");
    DATA_FILES.forEach(function (name) {  // from data_files.js, which the page loads first
      if (Module.spandemo_data) {
        FS.writeFile("/" + name, Module.spandemo_data[name]);
        return;
      }
      addRunDependency(name);
      fetch(name).then(function (response) {
        if (!response.ok) throw new Error("the site answered " + response.status + " " + response.statusText);
        return response.arrayBuffer();
      }).then(function (bytes) {
        FS.writeFile("/" + name, new Uint8Array(bytes));
        removeRunDependency(name);
      }).catch(function (error) {
        // fetch's own reason for a site that does not answer reads "Failed to fetch" or the like.
        var reason = error instanceof TypeError ? "the site did not answer" : String(error.message || error);
        finish("failed", "The demo's data file " + name + " could not be loaded: " + reason + ".");
      });
    });
  }];
})();
