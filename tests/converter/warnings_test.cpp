// skipconv's warnings on standard error: files from independent writers (fixtures/warnings/, made by
// fixtures/make_fixtures.sh) and crafted bytes, each with every line it must print, and plain 256-colour
// pictures from all three writers, which must print none. Standard output and the status stay those of
// a conversion or a refusal.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/converter/converter_test_support.h"

namespace {

const std::string BANNER = " [ Format Converter ] : PCX To Zero-Skippin'-Sprite\n";
const std::string FILE_ERROR = "File error.\n";

// The texts, less "skipconv: NAME: ".
std::string layout(const std::string& what) {
  return "warning: " + what + ", not one plane of 8 bits (256 colours): it was decoded as one 8-bit plane anyway";
}
// The warning for a file of another format named name, with what to run instead.
std::string foreign(const std::string& format, const std::string& name) {
  std::string next_step = "make the demo's data from it with `skipsprite data`";
  if (format == "PNG")
    next_step = "convert it with `skipsprite convert " + name + " SPRITE.spr` (an indexed PNG) or `skipsprite data`";
  if (format == "BMP")
    next_step = "save it as a PNG with `convert " + name + " PNG32:picture.png` and give that to `skipsprite data`";
  return "warning: the file starts like a " + format + " picture, not a PCX: it was decoded as a 256-colour PCX "
         "anyway; " + next_step;
}
std::string short_header(int bytes) {
  return "warning: the file holds " + std::to_string(bytes) + " of the PCX header's 128 bytes: the missing bytes "
         "were read as 0";
}
std::string first_byte(int value) {
  return "warning: the first byte is " + std::to_string(value) + ", not 10 as in every PCX file: it was decoded "
         "as a 256-colour PCX anyway";
}
std::string encoding(int value) {
  return "warning: the header gives encoding " + std::to_string(value) + ", not 1 (run-length): the data was "
         "decoded as run-length codes anyway";
}
std::string cut(int row, int last_row) {
  return "warning: the pixel data ends in row " + std::to_string(row) + " (of rows 0 to " +
         std::to_string(last_row) + "): the rest of the picture, from there on, is transparent";
}
std::string large(int width, int height) {
  return "warning: " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels: fine as a sprite, but spandemo draws at most 255 x 255";
}
const std::string NOTHING_TRANSPARENT =
    "warning: no pixel has colour index 255, so nothing is transparent; the see-through colour must be palette "
    "entry 255";

// Each line prefixed with "skipconv: name: " and ended.
std::string lines_about(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "skipconv: " + name + ": " + line + "\n";
  return text;
}

// One file and everything skipconv must say about it.
struct WarningCase {
  std::string name;                // the file's name, as given to skipconv
  Bytes file;
  int status;                      // 0: converted; 1: refused
  std::vector<std::string> lines;  // standard error, in order
};

// Runs every case in a fresh folder and checks its three outputs.
void expect_cases(const std::vector<WarningCase>& cases) {
  std::string folder = make_temp_folder();
  ASSERT_FALSE(folder.empty());
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(folder + "/" + c.name, c.file);
    ProgramRun run = run_skipconv(folder, {c.name, "out.spr"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.status == 0 ? BANNER : BANNER + FILE_ERROR);
    EXPECT_EQ(run.errors, lines_about(c.name, c.lines));
    EXPECT_EQ(file_exists(folder + "/out.spr"), c.status == 0);
    std::remove((folder + "/out.spr").c_str());
    std::remove((folder + "/" + c.name).c_str());
  }
  remove_temp_folder(folder);
}

// The committed fixture at path (under fixtures/); must not be empty.
Bytes fixture(const std::string& path) {
  Bytes bytes = read_file(std::string(FIXTURE_DIR) + "/" + path);
  EXPECT_FALSE(bytes.empty()) << path;
  return bytes;
}

// What each writer makes when not asked for one 8-bit plane with the see-through colour at 255.
TEST(SkipconvWarnings, FilesFromIndependentWritersSayWhatTheyAre) {
  const std::string w = "warnings/";
  std::vector<WarningCase> cases = {
      // The background at index 0 (Pillow's convert('P')) or wherever ImageMagick's palette put it.
      {"pillow_ball_p.pcx", fixture(w + "pillow_ball_p.pcx"), 0, {NOTHING_TRANSPARENT}},
      {"magick_ball_colors255.pcx", fixture(w + "magick_ball_colors255.pcx"), 0, {NOTHING_TRANSPARENT}},
      // Other pixel layouts.
      {"magick_ball.pcx", fixture(w + "magick_ball.pcx"), 0,
       {layout("4 planes of 8 bits (a 24-bit picture with an alpha plane)")}},
      {"pillow_ball_rgb.pcx", fixture(w + "pillow_ball_rgb.pcx"), 0,
       {layout("3 planes of 8 bits (a 24-bit picture)"), NOTHING_TRANSPARENT}},
      {"netpbm_ball_24bit.pcx", fixture(w + "netpbm_ball_24bit.pcx"), 0,
       {layout("3 planes of 8 bits (a 24-bit picture)")}},
      {"netpbm_ball_16.pcx", fixture(w + "netpbm_ball_16.pcx"), 0, {layout("4 planes of 1 bit (a 16-colour picture)")}},
      {"netpbm_ball_packed.pcx", fixture(w + "netpbm_ball_packed.pcx"), 0,
       {layout("1 plane of 4 bits (a 16-colour picture)")}},
      {"pillow_ball_1bit.pcx", fixture(w + "pillow_ball_1bit.pcx"), 0, {layout("1 plane of 1 bit (a 2-colour picture)")}},
      {"netpbm_ball_1bit.pcx", fixture(w + "netpbm_ball_1bit.pcx"), 0, {layout("1 plane of 1 bit (a 2-colour picture)")}},
      // Other formats under a PCX name: the warning first, then the refusal when there is one.
      {"ball.pcx", fixture(w + "pillow_ball.png"), 1,
       {foreign("PNG", "ball.pcx"), "62964 x 743 pixels is too large (at most 16,777,216 in all)"}},
      {"ball-jpeg.pcx", fixture(w + "magick_ball.jpg"), 1,
       {foreign("JPEG", "ball-jpeg.pcx"), "13898 x 47799 pixels is too large (at most 16,777,216 in all)"}},
      {"ball-gif.pcx", fixture(w + "magick_ball.gif"), 0,
       {foreign("GIF", "ball-gif.pcx"), cut(0, 227), large(40660, 228)}},
      {"ball-bmp.pcx", fixture(w + "magick_ball.bmp"), 0, {foreign("BMP", "ball-bmp.pcx")}},
      // Writers' pictures cut short: inside a row, in the last run, right after the header; a cut in the
      // last line's spare byte loses no pixel.
      {"netpbm_odd13x5_cut170.pcx", fixture(w + "netpbm_odd13x5_cut170.pcx"), 0, {cut(3, 4)}},
      {"pillow_odd13x5_cut214.pcx", fixture(w + "pillow_odd13x5_cut214.pcx"), 0, {cut(4, 4)}},
      {"pillow_odd13x5_cut215.pcx", fixture(w + "pillow_odd13x5_cut215.pcx"), 0, {}},
      {"magick_odd13x5_cut128.pcx", fixture(w + "magick_odd13x5_cut128.pcx"), 0, {cut(0, 4)}},
      // Wider than the demo draws, from all three writers.
      {"pillow_wide301x4.pcx", fixture("pillow_wide301x4.pcx"), 0, {large(301, 4)}},
      {"magick_wide301x4.pcx", fixture("magick_wide301x4.pcx"), 0, {large(301, 4)}},
      {"netpbm_wide301x4.pcx", fixture("netpbm_wide301x4.pcx"), 0, {large(301, 4)}},
  };
  expect_cases(cases);
}

TEST(SkipconvWarnings, PlainPicturesFromEveryWriterGetNone) {
  std::vector<WarningCase> cases;
  for (const char* writer : {"pillow_", "magick_", "netpbm_"}) {
    for (const char* picture : {"odd13x5.pcx", "column1x6.pcx"}) {
      std::string name = std::string(writer) + picture;
      cases.push_back({name, fixture(name), 0, {}});
    }
  }
  expect_cases(cases);
}

// A 4 x 3 header with the given bytes at offsets 0, 2, 3 and 65, and data.
Bytes with_kind(uint8_t manufacturer, uint8_t encoding_byte, uint8_t bits, uint8_t planes, const Bytes& data) {
  Bytes file = make_pcx(4, 3, 4, data);
  file[0] = manufacturer, file[2] = encoding_byte, file[3] = bits, file[65] = planes;
  return file;
}

// file cut to its first size bytes.
Bytes first_bytes(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

// A width x height picture of opaque 7s with one pixel of 255.
Bytes one_hole(uint16_t width, uint16_t height) {
  Bytes indices(static_cast<size_t>(width) * height, 7);
  indices[0] = 255;
  return encode_pcx_picture(indices, width, height);
}

TEST(SkipconvWarnings, CraftedBytesGetEachWarningInOrder) {
  Bytes clear;  // 4 x 3 pixels of 255, each as the run C1 FF
  for (int i = 0; i < 12; i++) clear.push_back(0xC1), clear.push_back(0xFF);
  Bytes opaque_three_planes = make_pcx(300, 2, 300, Bytes(600, 0x07));
  opaque_three_planes[65] = 3;
  Bytes cut_three_planes = make_pcx(300, 2, 300, Bytes(400, 0x07));
  cut_three_planes[65] = 3;
  Bytes refused = make_pcx(4097, 4096, 2, {});
  refused[2] = 0;
  Bytes no_pixels = make_pcx(0, 5, 2, {});
  no_pixels[0] = 0;
  std::vector<WarningCase> cases = {
      {"plain.pcx", with_kind(10, 1, 8, 1, clear), 0, {}},
      {"empty.pcx", {}, 0, {short_header(0)}},
      // A short header's other bytes are not described; bytes_per_line is missing, so no data is needed.
      {"short.pcx", first_bytes(with_kind(11, 0, 1, 4, {}), 60), 0, {short_header(60)}},
      {"maker.pcx", with_kind(11, 0, 1, 4, clear), 0, {first_byte(11)}},
      {"encoding.pcx", with_kind(10, 0, 8, 1, clear), 0, {encoding(0)}},
      {"encoding-and-planes.pcx", with_kind(10, 2, 1, 4, clear), 0,
       {encoding(2), layout("4 planes of 1 bit (a 16-colour picture)")}},
      {"no-layout.pcx", with_kind(10, 1, 0, 0, clear), 0, {layout("0 planes of 0 bits")}},
      {"eight-bits-in-planes.pcx", with_kind(10, 1, 4, 2, clear), 0, {layout("2 planes of 4 bits")}},
      {"cut.pcx", make_pcx(4, 3, 4, {0x01, 0x02, 0x03, 0x04, 0x05}), 0, {cut(1, 2)}},
      {"opaque.pcx", encode_pcx_picture(Bytes(12, 7), 4, 3), 0, {NOTHING_TRANSPARENT}},
      {"largest-for-the-demo.pcx", one_hole(255, 255), 0, {}},
      {"wide.pcx", one_hole(256, 1), 0, {large(256, 1)}},
      {"tall.pcx", one_hole(1, 256), 0, {large(1, 256)}},
      // Header lines, then the picture's: layout, cut or nothing transparent, size.
      {"all-opaque.pcx", opaque_three_planes, 0, {layout("3 planes of 8 bits (a 24-bit picture)"),
                                                  NOTHING_TRANSPARENT, large(300, 2)}},
      {"all-cut.pcx", cut_three_planes, 0, {layout("3 planes of 8 bits (a 24-bit picture)"), cut(1, 1),
                                            large(300, 2)}},
      // The header's warnings come before a refusal's reason; a refused picture gets no picture warnings.
      {"refused.pcx", refused, 1, {encoding(0), "4097 x 4096 pixels is too large (at most 16,777,216 in all)"}},
      {"no-pixels.pcx", no_pixels, 1, {first_byte(0), "0 x 5 pixels holds no picture"}},
  };
  expect_cases(cases);
}

TEST(SkipconvWarnings, MergedStreamsShowBannerWarningsThenTheRefusal) {
  std::string folder = make_temp_folder();
  ASSERT_FALSE(folder.empty());
  write_file(folder + "/ball.pcx", fixture("warnings/pillow_ball.png"));
  std::string command = "cd '" + folder + "' && '" + SKIPCONV_PATH + "' ball.pcx out.spr 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string merged;
  char chunk[256];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) merged.append(chunk, got);
  pclose(pipe);
  EXPECT_EQ(merged, BANNER + lines_about("ball.pcx", {foreign("PNG", "ball.pcx")}) + FILE_ERROR +
                        lines_about("ball.pcx", {"62964 x 743 pixels is too large (at most 16,777,216 in all)"}));
  remove_temp_folder(folder);
}

}  // namespace
