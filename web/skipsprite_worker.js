// Runs `skipsprite data` for the artist's page off its main thread, one run per worker: the page's
// message gives the pictures and options, the answer gives the status, the program's lines with the
// pictures' own names, the three files' bytes on success and the size the program's heap reached.
importScripts("skipsprite.js", "data_files.js");  // data_files.js: DATA_FILES, the data files' names

var PICTURES = "/pictures";  // picture k at /pictures/k/NAME: names chosen from several folders never clash
var MADE = "/made";          // beside the pictures' folder, out of reach of any picture's name
var WASM_PAGE = 65536;
var INITIAL_PAGES = 256;     // the program's own initial heap, 16 MB (skipsprite's link options)

// The line with every picture's path in the program's files replaced by the picture's name.
function with_names(line, paths, names) {
  for (var k = 0; k < paths.length; ++k) line = line.split(paths[k]).join(names[k]);
  return line;
}

onmessage = function (event) {
  var job = event.data;
  var lines = [];
  var settings = { print: function (line) { lines.push(line); }, printErr: function (line) { lines.push(line); } };
  // A smaller heap than the program's own 512 MB when the message asks for one (heap_limit, in bytes).
  if (job.heap_limit) {
    settings.wasmMemory = new WebAssembly.Memory({ initial: INITIAL_PAGES,
                                                   maximum: Math.floor(job.heap_limit / WASM_PAGE) });
  }
  createSkipsprite(settings).then(function (program) {
    var FS = program.FS;
    var pictures = [job.background].concat(job.frames);
    var names = pictures.map(function (picture) { return picture.name; });
    FS.mkdir(PICTURES);
    var paths = pictures.map(function (picture, k) {
      var folder = PICTURES + "/" + k;
      FS.mkdir(folder);
      FS.writeFile(folder + "/" + picture.name, picture.bytes);
      return folder + "/" + picture.name;
    });
    var status = program.callMain(["data"].concat(job.options, paths, [MADE]));
    var answer = { status: status, lines: lines.map(function (line) { return with_names(line, paths, names); }),
                   made: null, heap_bytes: program.HEAP8.length };
    var transfer = [];
    if (status === 0) {
      answer.made = {};
      DATA_FILES.forEach(function (name) {
        // The program's files are made with no permission bits (the umask starts as 0777 here).
        FS.chmod(MADE + "/" + name, 420);
        answer.made[name] = FS.readFile(MADE + "/" + name);
        transfer.push(answer.made[name].buffer);
      });
    }
    postMessage(answer, transfer);
  }, function () {
    postMessage({ status: -1, lines: ["The page could not start skipsprite: its program, skipsprite.wasm, " +
                                      "could not be loaded from the site."], made: null });
  }).catch(function (error) {
    postMessage({ status: -1, lines: lines.concat(["skipsprite stopped on an error: " +
                                                   String(error && error.message || error)]), made: null });
  });
};
