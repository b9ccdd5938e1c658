// A ZIP archive writer for the pages: each file deflated by the browser's CompressionStream("deflate-raw"),
// or stored when that does not make it smaller, with its CRC-32 and a DOS date and time, as every unzip reads.
// make_zip(files, date) resolves to the archive's bytes; files are [{name, bytes}], names in the archive's own.

var ZIP_VERSION = 20;  // 2.0: deflate, the version every reader knows
var ZIP_STORED = 0, ZIP_DEFLATED = 8;

var zip_crc_table = (function () {
  var table = new Uint32Array(256);
  for (var n = 0; n < 256; ++n) {
    var c = n;
    for (var k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function zip_crc32(bytes) {
  var crc = 0xFFFFFFFF;
  for (var i = 0; i < bytes.length; ++i) crc = zip_crc_table[(crc ^ bytes[i]) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

function zip_deflate(bytes) {
  var stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  return new Response(stream).arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
}

// The DOS time and date words of a local time: two-second steps, years from 1980.
function zip_dos_time(date) {
  var year = Math.min(Math.max(date.getFullYear(), 1980), 2107);
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

// A record of little-endian fields, each [bytes, value]; a Uint8Array value is copied as it is.
function zip_record(fields) {
  var size = fields.reduce(function (sum, f) { return sum + (f[1] instanceof Uint8Array ? f[1].length : f[0]); }, 0);
  var out = new Uint8Array(size), at = 0;
  fields.forEach(function (f) {
    if (f[1] instanceof Uint8Array) { out.set(f[1], at); at += f[1].length; return; }
    for (var k = 0; k < f[0]; ++k) out[at++] = (f[1] / Math.pow(256, k)) & 0xFF;
  });
  return out;
}

function make_zip(files, date) {
  var when = zip_dos_time(date || new Date());
  return Promise.all(files.map(function (file) { return zip_deflate(file.bytes); })).then(function (deflated) {
    var parts = [], central = [], offset = 0;
    files.forEach(function (file, index) {
      var name = new TextEncoder().encode(file.name);
      var stored = deflated[index].length >= file.bytes.length;
      var data = stored ? file.bytes : deflated[index];
      // The fields the local header and the central directory's entry share, from its version needed on.
      var common = [[2, ZIP_VERSION], [2, 0], [2, stored ? ZIP_STORED : ZIP_DEFLATED], [2, when.time],
                    [2, when.date], [4, zip_crc32(file.bytes)], [4, data.length], [4, file.bytes.length],
                    [2, name.length], [2, 0]];
      var local = zip_record([[4, 0x04034B50]].concat(common, [[0, name]]));
      central.push(zip_record([[4, 0x02014B50], [2, ZIP_VERSION]].concat(common,
        [[2, 0], [2, 0], [2, 0], [4, 0], [4, offset], [0, name]])));
      parts.push(local, data);
      offset += local.length + data.length;
    });
    var central_size = central.reduce(function (sum, entry) { return sum + entry.length; }, 0);
    var end = zip_record([[4, 0x06054B50], [2, 0], [2, 0], [2, files.length], [2, files.length],
                          [4, central_size], [4, offset], [2, 0]]);
    var all = parts.concat(central, [end]);
    var out = new Uint8Array(offset + central_size + end.length), at = 0;
    all.forEach(function (part) { out.set(part, at); at += part.length; });
    return out;
  });
}

if (typeof module !== "undefined") module.exports = { make_zip: make_zip, zip_crc32: zip_crc32 };
