// End-to-end tests: the built skipsprite run in a temporary folder, each command's output, messages and
// status, its refusals (nothing written, an existing output byte for byte as it was), round trips
// through convert, palette and show, and check_demo_data on the sheets that skipsprite sheet makes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <zlib.h>

#include "common/sprite_sheet.h"
#include "common/version.h"
#include "tests/skipsprite/skipsprite_test_support.h"

namespace {

// Each test gets an empty folder of its own, removed afterwards.
using SkipspriteProgram = TempFolderTest;

// The 4 x 3 picture 255 255 255 255 / 1 2 255 255 / 255 255 255 4 and its whole sprite.
const Bytes SMALL_INDICES = {255, 255, 255, 255, 1, 2, 255, 255, 255, 255, 255, 4};
// A sprite is a two-byte row count, low byte first, then for each row a run count and its runs:
// skip, length (two bytes each) and pixels. Here row 0 has no runs, row 1 has skip 0 and pixels 1
// 2, and row 2 has skip 3 and pixel 4. That makes 2 + 3 rows + 4 x 2 runs + 3 pixels = 16 bytes.
const Bytes SMALL_SPRITE = {0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00,
                            0x01, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00, 0x04};

// The first argument is taken by value and grown, so shared constants such as SMALL_SPRITE stay as
// they are when a case appends bytes to them.
Bytes join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A one-row sprite of one run: skip, then length pixels of value.
Bytes one_run_sprite(uint16_t skip, uint16_t length, uint8_t value) {
  // Seven bytes come before the pixels: the row count 1 in two bytes, the run count 1, then skip
  // and length, each low byte first. The size is therefore 7 + length; skip 256 is stored as 0, 1.
  Bytes sprite = {1, 0, 1, static_cast<uint8_t>(skip), static_cast<uint8_t>(skip >> 8), static_cast<uint8_t>(length),
                  static_cast<uint8_t>(length >> 8)};
  // The iterator form of insert with a count appends length copies of value; with length 0 the run
  // would stay, holding no pixels.
  sprite.insert(sprite.end(), length, value);
  return sprite;
}

// A sprite of rows rows, each one run of length pixels of value from column 0, and a last row of last_length.
Bytes rows_sprite(uint16_t rows, uint16_t length, uint16_t last_length, uint8_t value) {
  // The size is 2 + 5 x rows + all pixels, since each row costs a run count, a skip and a length.
  // Tests pick last_length to land on an exact size: rows_sprite(6, 244, 226, 3) has 2 + 30 + 1220
  // + 226 = 1478 bytes.
  Bytes sprite = {static_cast<uint8_t>(rows), static_cast<uint8_t>(rows >> 8)};
  for (uint16_t r = 0; r < rows; ++r) {
    const Bytes row = one_run_sprite(0, r + 1 == rows ? last_length : length, value);
    // Each row is built as a sprite of its own; its first two bytes are that sprite's row count,
    // and are left out because the whole sprite has just one, at its start.
    sprite.insert(sprite.end(), row.begin() + 2, row.end());
  }
  return sprite;
}

// 1,500 bytes that the demo can draw: 22 more than frame 4's slot of 1,478.
const Bytes BIG_FRAME = rows_sprite(6, 244, 248, 3);

// Frame k of the small test sheet: k + 1 pixels of index k, far smaller than its slot.
Bytes small_frame(int k) { return one_run_sprite(0, static_cast<uint16_t>(k + 1), static_cast<uint8_t>(k)); }

// Writes f0.spr to f9.spr (small_frame unless replaced) and returns the sheet command's arguments.
std::vector<std::string> write_frames(const std::string& folder, int replaced = -1, const Bytes& replacement = {}) {
  // The result is laid out as "sheet", the ten frame names at 1 to 10, and the output at 11.
  // Callers rely on this: they change args[10] to spoil frame 9's name and args.back() to send the
  // sheet elsewhere.
  std::vector<std::string> args = {"sheet"};
  for (int k = 0; k < FRAME_COUNT; ++k) {
    const std::string name = "f" + std::to_string(k) + ".spr";
    // With replaced left at -1 no k matches and all ten files get their small frame. The files are
    // rewritten on each call, so a frame spoiled by an earlier call is whole again.
    write_file(folder + "/" + name, k == replaced ? replacement : small_frame(k));
    // The bare name goes into the arguments, not the full path, because skipsprite is run in the
    // folder and its messages repeat the name as given.
    args.push_back(name);
  }
  args.push_back("sprite.bin");
  return args;
}

// The sheet that the small frames make: each at its offset, zeros to its slot's end.
Bytes small_sheet() {
  // Starting from a sheet full of zeros gives the padding for free: only the 8 + k bytes of each
  // frame k are copied over it, from its offset on.
  Bytes sheet(SPRITE_SHEET_SIZE, 0);
  for (int k = 0; k < FRAME_COUNT; ++k) {
    const Bytes frame = small_frame(k);
    std::copy(frame.begin(), frame.end(), sheet.begin() + FRAME_OFFSETS[k]);
  }
  return sheet;
}

// A PCX file of the picture whose palette entry i is palette[3i..3i+2].
Bytes pcx_with_palette(const Bytes& indices, uint16_t width, uint16_t height, const Bytes& palette) {
  Bytes file = encode_pcx_picture(indices, width, height);
  // The palette is the last 768 bytes of a PCX file, so it is overwritten in place. The palette
  // passed in must hold 768 bytes at most, or the copy would run past the end of the file.
  std::copy(palette.begin(), palette.end(), file.end() - 768);
  return file;
}

// 256 colours whose every channel is a 6-bit value widened, so that a trip through palette.bin keeps them.
Bytes six_bit_exact_palette() {
  // The top two bits of v are repeated below it, so 0 becomes 0 and 63 becomes 255. Shifting right
  // by 2 gives v back, and widening that again gives the same byte: v = 37 is stored as 150, and
  // 150 >> 2 is 37.
  Bytes palette(768);
  for (int i = 0; i < 768; ++i) {
    // The step of 37 and the added entry number make neighbouring bytes differ, so channels or
    // entries put in the wrong place show up in a comparison.
    const int v = (i * 37 + i / 3) % 64;
    palette[i] = static_cast<uint8_t>((v << 2) | (v >> 4));
  }
  return palette;
}

// The RGBA picture that show should make of indices under an 8-bit palette, scaled.
Bytes expected_rgba(const Bytes& indices, uint32_t width, uint32_t height, const Bytes& palette, uint32_t scale) {
  Bytes rgba;
  for (uint32_t y = 0; y < height * scale; ++y)
    for (uint32_t x = 0; x < width * scale; ++x) {
      // Dividing by scale repeats each index in a scale x scale block: at scale 3, output columns
      // 0 to 2 read column 0, and output rows 3 to 5 read row 1.
      const uint8_t index = indices[(y / scale) * width + x / scale];
      // Index 255 gives four zeros, colour as well as alpha, whatever the palette holds at that
      // entry. The comparison is byte for byte, so show must clear the colour of see-through
      // pixels too.
      for (int c = 0; c < 3; ++c) rgba.push_back(index == 255 ? 0 : palette[3 * index + c]);
      rgba.push_back(index == 255 ? 0 : 255);
    }
  return rgba;
}

// Entry i is the grey of level i, the colours expected from show when it is given no palette. A
// shown picture can then be read as indices: an opaque pixel of grey 7 is index 7.
Bytes grey_palette() {
  Bytes palette(768);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3);
  return palette;
}

// --- info -----------------------------------------------------------------------------------------

TEST_F(SkipspriteProgram, InfoGivesOneFactALineForEveryWayASpriteCanEndAndItsVerdictAsTheStatus) {
  // Status follows completeness alone. The cases of 256 rows and of a run past column 255 are
  // sprites that the demo cannot draw, and still expect status 0, because their bytes end exactly
  // where the sprite does.
  struct Case {
    const char* what;
    Bytes sprite;
    std::string expected;  // standard output; a verdict other than complete is also on standard error
    int status;
  };
  // The count is stored low byte first, so 0x00, 0x01 is 256, one more than the demo takes. With
  // one zero run count a row the size is 2 + 256 = 258 bytes.
  Bytes many_rows = {0x00, 0x01};  // 256 rows without pixels: a whole sprite the demo cannot draw
  many_rows.insert(many_rows.end(), 256, 0);
  // The sprite cut to 12 bytes stops after the first byte of row 2's skip, which starts at byte
  // 11. Only row 1's run has been read by then, hence one run, two opaque pixels and a widest
  // extent of 2, while the row count still says 3.
  const Case cases[] = {
      {"complete", SMALL_SPRITE,
       "size: 16 bytes\nrows: 3\nwidest extent: 4 pixels\nruns: 2\nopaque pixels: 3\n"
       "size rule: 2 + rows + 4 x runs + opaque pixels = 16 bytes: complete\ndemo: can draw it\n"
       "verdict: a complete sprite\n", 0},
      {"trailing bytes", join(SMALL_SPRITE, {9, 9}),
       "size: 18 bytes\nrows: 3\nwidest extent: 4 pixels\nruns: 2\nopaque pixels: 3\n"
       "size rule: 2 + rows + 4 x runs + opaque pixels = 16 bytes: ends early at byte 16, 2 trailing bytes\n"
       "demo: can draw it\nverdict: not a complete sprite: 2 bytes follow its end at byte 16\n", 1},
      {"one trailing byte", join(SMALL_SPRITE, {0}),
       "size: 17 bytes\nrows: 3\nwidest extent: 4 pixels\nruns: 2\nopaque pixels: 3\n"
       "size rule: 2 + rows + 4 x runs + opaque pixels = 16 bytes: ends early at byte 16, 1 trailing bytes\n"
       "demo: can draw it\nverdict: not a complete sprite: 1 byte follows its end at byte 16\n", 1},
      {"cut short inside the last run", Bytes(SMALL_SPRITE.begin(), SMALL_SPRITE.begin() + 12),
       "size: 12 bytes\nrows: 3\nwidest extent: 2 pixels\nruns: 1\nopaque pixels: 2\n"
       "size rule: cut short: the file ends inside the field at byte 11\n"
       "demo: cannot draw it: its bytes end inside the sprite (at byte 11)\n"
       "verdict: not a complete sprite: the file ends inside it, at byte 11\n", 1},
      {"empty file", {},
       "size: 0 bytes\nrows: 0\nwidest extent: 0 pixels\nruns: 0\nopaque pixels: 0\n"
       "size rule: cut short: the file ends inside the field at byte 0\n"
       "demo: cannot draw it: its bytes end inside the sprite (at byte 0)\n"
       "verdict: not a complete sprite: the file ends inside it, at byte 0\n", 1},
      {"256 rows", many_rows,
       "size: 258 bytes\nrows: 256\nwidest extent: 0 pixels\nruns: 0\nopaque pixels: 0\n"
       "size rule: 2 + rows + 4 x runs + opaque pixels = 258 bytes: complete\n"
       "demo: cannot draw it: more than 255 rows (at byte 0)\nverdict: a complete sprite\n", 0},
      {"run past column 255", one_run_sprite(256, 1, 7),
       "size: 8 bytes\nrows: 1\nwidest extent: 257 pixels\nruns: 1\nopaque pixels: 1\n"
       "size rule: 2 + rows + 4 x runs + opaque pixels = 8 bytes: complete\n"
       "demo: cannot draw it: a run starts past column 255 or is longer than 255 pixels (at byte 3)\n"
       "verdict: a complete sprite\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path("s.spr"), c.sprite);
    // The same file name is used for every case, so the name in the message on standard error is
    // fixed and only the sprite's bytes change.
    const ProgramRun run = run_skipsprite(folder, {"info", "s.spr"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.expected);
    // A script that reads only the status and standard error learns the same verdict.
    const size_t verdict = c.expected.rfind("verdict: ");
    // The text after "verdict: ", nine characters, is cut from the expected output, newline
    // included, so the two streams are held to the same wording without writing it twice.
    EXPECT_EQ(run.errors, c.status == 0 ? "" : "skipsprite: s.spr: " + c.expected.substr(verdict + 9));
  }
}

// A sheet has no table of its frames: info finds them by the fixed offsets and judges each within
// its own slot. The three files here are a whole sheet, one with two bad frames, and one with
// bytes after its end.
TEST_F(SkipspriteProgram, InfoSheetListsTheSlotsAndFailsWhenAFrameIsNotCompleteInItsSlot) {
  write_file(path("good.bin"), small_sheet());
  const ProgramRun good = run_skipsprite(folder, {"info", "--sheet", "good.bin"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.errors, "");
  std::string expected = "sheet: 13387 bytes; the demo reads 13387\n";
  for (int k = 0; k < FRAME_COUNT; ++k) {
    // A slot runs to the next frame's offset, and the last one to the end of the sheet: frame 3
    // has 5277 - 3899 = 1378 bytes, frame 9 has 13387 - 11940 = 1447.
    const int32_t slot = (k + 1 < FRAME_COUNT ? FRAME_OFFSETS[k + 1] : SPRITE_SHEET_SIZE) - FRAME_OFFSETS[k];
    // Small frame k takes 7 bytes plus its k + 1 pixels, so 8 + k, and the padding is what is left
    // of the slot: 1478 - 12 = 1466 for frame 4.
    expected += "frame " + std::to_string(k) + ": offset " + std::to_string(FRAME_OFFSETS[k]) + ", slot " +
                std::to_string(slot) + " bytes, frame " + std::to_string(8 + k) + " bytes, padding " +
                std::to_string(slot - 8 - k) + "\n";
  }
  EXPECT_EQ(good.output, expected + "incomplete frames: none\n");

  // Frame 3 claims 65,535 rows, and the file ends inside frame 9's slot.
  Bytes broken = small_sheet();
  // Only the row count of frame 3 is changed, both of its bytes to 0xFF. The frames after it are
  // found by their offsets, so they must still be listed as whole, as the check on frame 4 shows.
  broken[FRAME_OFFSETS[3]] = 0xFF;
  broken[FRAME_OFFSETS[3] + 1] = 0xFF;
  // Ten bytes of frame 9 are left of the 17 its sprite needs, and the file ends at 11940 + 10 =
  // 11950.
  broken.resize(FRAME_OFFSETS[9] + 10);
  write_file(path("broken.bin"), broken);
  const ProgramRun bad = run_skipsprite(folder, {"info", "--sheet", "broken.bin"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.errors, "skipsprite: broken.bin: not a complete sheet: frames are not complete sprites within their "
                        "slots: 3 9\n");
  // The lines are looked for one by one in the output, so the test holds for these lines only and
  // not for the order or the wording of the others.
  EXPECT_NE(bad.output.find("sheet: 11950 bytes; the demo reads 13387\n"), std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("frame 3: offset 3899, slot 1378 bytes, not a complete sprite: more than 255 rows\n"),
            std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("frame 9: offset 11940, slot 1447 bytes, missing: the file ends at byte 11950\n"),
            std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("frame 4: offset 5277, slot 1478 bytes, frame 12 bytes, padding 1466\n"),
            std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("incomplete frames: 3 9\n"), std::string::npos) << bad.output;

  // Longer than a sheet, every frame whole: the demo reads the first 13,387 bytes, and that is fine.
  write_file(path("long.bin"), join(small_sheet(), {1, 2, 3}));
  const ProgramRun long_sheet = run_skipsprite(folder, {"info", "--sheet", "long.bin"});
  EXPECT_EQ(long_sheet.status, 0);
  EXPECT_EQ(long_sheet.errors, "");
  // The 44 characters taken are as long as the expected text, so this compares just the start of
  // the first line and leaves its end open.
  EXPECT_EQ(long_sheet.output.substr(0, 44), "sheet: 13390 bytes; the demo reads the first");
}

// --- show -----------------------------------------------------------------------------------------

TEST_F(SkipspriteProgram, ShowWritesAnRgbaPngWithTransparentPixelsTransparent) {
  // One sprite is shown under different palettes and scales, and the PNG is compared pixel for
  // pixel with what expected_rgba makes of the same indices.
  write_file(path("small.spr"), SMALL_SPRITE);
  Bytes six_bits(768);
  Bytes widened(768);
  for (int i = 0; i < 768; ++i) {
    // Values are kept below 64, as a palette.bin holds 6-bit channels and a larger byte is
    // refused. The expected 8-bit value repeats the top two bits below the six, so 63 becomes 255
    // and not 252.
    six_bits[i] = static_cast<uint8_t>((i * 5 + 1) % 64);
    widened[i] = static_cast<uint8_t>((six_bits[i] << 2) | (six_bits[i] >> 4));
  }
  write_file(path("palette.bin"), six_bits);
  const Bytes pcx_palette = six_bit_exact_palette();
  // Only the palette of this 2 x 2 picture matters. Its bytes are already 8-bit and are expected
  // in the PNG as they stand, without the widening that palette.bin gets.
  write_file(path("pal.pcx"), pcx_with_palette(Bytes(4, 0), 2, 2, pcx_palette));
  struct Case {
    const char* what;
    std::vector<std::string> options;
    Bytes palette;
    uint32_t scale;
  };
  const Case cases[] = {
      {"grey levels without a palette", {}, grey_palette(), 1},
      {"a 6-bit palette.bin, widened", {"--palette", "palette.bin"}, widened, 1},
      {"a PCX picture's palette", {"--palette", "pal.pcx"}, pcx_palette, 1},
      {"scaled by 3", {"--scale", "3", "--palette", "palette.bin"}, widened, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"show", "small.spr", "out.png"};
    // The options are put after the file names here;
    // ConvertMakesTheChosenIndexTransparentAndGivesIndex255ItsPlace has a case with the option in
    // front of them.
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramRun run = run_skipsprite(folder, args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "");
    // out.png is written over by each case. Two neighbouring cases differ in palette or in scale,
    // so a picture left from the case before would not pass for the new one.
    const RgbaPicture shown = read_rgba_png(path("out.png"));
    EXPECT_EQ(shown.width, 4 * c.scale);
    EXPECT_EQ(shown.height, 3 * c.scale);
    EXPECT_EQ(shown.pixels, expected_rgba(SMALL_INDICES, 4, 3, c.palette, c.scale));
  }
}

TEST_F(SkipspriteProgram, ShowSheetPutsTheTenFramesSideBySide) {
  write_file(path("sprite.bin"), small_sheet());
  const ProgramRun run = run_skipsprite(folder, {"show", "--sheet", "sprite.bin", "strip.png"});
  EXPECT_EQ(run.status, 0) << run.errors;
  // Cells as wide as the widest frame (frame 9, ten pixels) and one row tall.
  Bytes indices(10 * FRAME_COUNT, 255);
  // Frame k's cell starts at column 10 x k and only its first k + 1 columns are drawn; the rest
  // stay 255, see-through. Frame 3 fills columns 30 to 33 and leaves 34 to 39 clear.
  for (int k = 0; k < FRAME_COUNT; ++k)
    for (int x = 0; x <= k; ++x) indices[10 * k + x] = static_cast<uint8_t>(k);
  const RgbaPicture shown = read_rgba_png(path("strip.png"));
  EXPECT_EQ(shown.width, 100u);
  EXPECT_EQ(shown.height, 1u);
  EXPECT_EQ(shown.pixels, expected_rgba(indices, 100, 1, grey_palette(), 1));
}

// This runs on the real data rather than on small frames, so no exact pixels are expected: the
// strip has to be ten equal cells wide, which makes its width a multiple of ten, and at least one
// row tall.
TEST_F(SkipspriteProgram, ShowSheetDrawsTheBuildsOwnDemoData) {
  const ProgramRun run =
      run_skipsprite(folder, {"show", "--sheet", DEMO_DATA_DIR "/sprite.bin", "strip.png", "--palette",
                              DEMO_DATA_DIR "/palette.bin"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const RgbaPicture shown = read_rgba_png(path("strip.png"));
  EXPECT_EQ(shown.width % FRAME_COUNT, 0u);
  EXPECT_GT(shown.height, 0u);
}

// --- sheet ----------------------------------------------------------------------------------------

TEST_F(SkipspriteProgram, SheetPadsEveryFrameWithZerosToItsSlotAndCheckDemoDataAcceptsIt) {
  // The sheet is checked twice, against small_sheet and by check_demo_data, which compares it with
  // the frame files on its own. After that the limit of a slot is tried from both sides.
  const ProgramRun run = run_skipsprite(folder, write_frames(folder));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(read_file(path("sprite.bin")), small_sheet());


  // The build's check reads frame0.spr to frame9.spr, sprite.bin, back.bin and palette.bin.
  for (int k = 0; k < FRAME_COUNT; ++k)
    write_file(path("frame" + std::to_string(k) + ".spr"), small_frame(k));
  // The check needs all its files to have the right form: 64,000 bytes are the 320 x 200 pixels of
  // the background, and 63 is the largest value a 6-bit channel can have.
  write_file(path("back.bin"), Bytes(64000, 1));
  write_file(path("palette.bin"), Bytes(768, 63));
  const ProgramRun check = run_program(CHECK_DEMO_DATA_PATH, folder, {"."});
  EXPECT_EQ(check.status, 0) << check.errors;
  EXPECT_EQ(check.errors, "");

  // A frame that fills its slot to the last byte fits; one byte more does not.
  const Bytes full = rows_sprite(6, 244, 226, 3);
  ASSERT_EQ(full.size(), 1478u);
  EXPECT_EQ(run_skipsprite(folder, write_frames(folder, 4, full)).status, 0);
  Bytes expected = small_sheet();
  std::copy(full.begin(), full.end(), expected.begin() + FRAME_OFFSETS[4]);
  EXPECT_EQ(read_file(path("sprite.bin")), expected);
  const ProgramRun over = run_skipsprite(folder, write_frames(folder, 4, rows_sprite(6, 244, 227, 3)));
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.errors, "skipsprite: f4.spr: 1479 bytes, 1 byte too many for frame 4's 1478-byte slot\n");
  // The sheet from the run before, with the full frame in it, must still be there: the run that
  // failed by one byte has not touched it.
  EXPECT_EQ(read_file(path("sprite.bin")), expected);
}

// Three frames are bad for two different reasons. The run has to go on after the first of them and
// report all in frame order, so that one run tells everything that needs mending.
TEST_F(SkipspriteProgram, SheetNamesEveryFrameThatDoesNotFitInOneRunAndWritesNothing) {
  // An earlier sheet stands in the output's place, so the last check can tell a sheet left alone
  // from one replaced or emptied.
  write_file(path("sprite.bin"), small_sheet());
  std::vector<std::string> args = write_frames(folder);
  // The excess depends on the slot and not only on the frame: 1479 - 1210 = 269 bytes for frame 2
  // and 1479 - 1180 = 299 for frame 7.
  const Bytes over = rows_sprite(6, 244, 227, 3);  // 1,479 bytes: more than the slots of frames 2 and 7
  write_file(path("f2.spr"), over);
  write_file(path("f7.spr"), over);
  // Frame 5 is 13 bytes and fits its slot easily even with one more. It is refused because a byte
  // follows the end of its sprite, and a zero byte counts there like any other.
  Bytes trailing = small_frame(5);
  trailing.push_back(0);
  write_file(path("f5.spr"), trailing);
  const ProgramRun run = run_skipsprite(folder, args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "skipsprite: f2.spr: 1479 bytes, 269 bytes too many for frame 2's 1210-byte slot\n"
            "skipsprite: f5.spr: 1 byte after the sprite's end at byte " + std::to_string(small_frame(5).size()) + "\n"
            "skipsprite: f7.spr: 1479 bytes, 299 bytes too many for frame 7's 1180-byte slot\n");
  EXPECT_EQ(read_file(path("sprite.bin")), small_sheet());
}

// Each case spoils one thing, a frame file or a byte of the sheet, and expects exactly one
// message.
TEST_F(SkipspriteProgram, CheckDemoDataRefusesFramesThatDoNotFitAndSheetsNotPaddedWithZeros) {
  struct Case {
    const char* what;
    int frame;
    Bytes frame_bytes;    // frame `frame` in place of its small frame
    int32_t sheet_byte;   // a byte of sprite.bin set to 1, or -1
    std::string message;
  };
  // The second case's run claims 9 pixels and has 1, so the sprite runs past the end. The changed
  // sheet byte is 100 bytes into frame 5's slot, well past its 13-byte frame, so it falls in the
  // padding.
  const Case cases[] = {
      {"a frame larger than its slot", 4, BIG_FRAME, -1,
       "check_demo_data: ./frame4.spr: 1500 bytes, 22 more than its slot in sprite.bin holds (1478 at offset 5277)\n"},
      {"a frame that is not a complete sprite", 2, {1, 0, 1, 0, 0, 9, 0, 1}, -1,
       "check_demo_data: ./frame2.spr: the sprite runs past the end of its file\n"},
      {"bytes after a frame's sprite", 1, join(small_frame(1), {0}), -1,
       "check_demo_data: ./frame1.spr: the sprite ends before the end of its file\n"},
      {"padding that is not zero", -1, {}, FRAME_OFFSETS[5] + 100,
       "check_demo_data: ./sprite.bin: differs from frame0.spr to frame9.spr, each at its offset padded with zeros "
       "to its slot\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All ten frame files are written for every case, which undoes the frame that the case before
    // replaced. For frame -1 none is replaced.
    for (int k = 0; k < FRAME_COUNT; ++k)
      write_file(path("frame" + std::to_string(k) + ".spr"), k == c.frame ? c.frame_bytes : small_frame(k));
    // The sheet is made of the small frames even when a frame file is spoiled, so the two also
    // disagree. The expected message shows that the fault of the frame itself is what gets
    // reported.
    Bytes sheet = small_sheet();
    if (c.sheet_byte >= 0) sheet[c.sheet_byte] = 1;
    write_file(path("sprite.bin"), sheet);
    write_file(path("back.bin"), Bytes(64000, 1));
    write_file(path("palette.bin"), Bytes(768, 63));
    const ProgramRun check = run_program(CHECK_DEMO_DATA_PATH, folder, {"."});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.errors, c.message);
  }
}

// --- palette and background -----------------------------------------------------------------------

TEST_F(SkipspriteProgram, PaletteTakesThePicturesColoursInSixBitsWithTheTransparentEntryExchanged) {
  // The demo's see-through index is 255. The palette command therefore moves the chosen entry's
  // colour there and brings the colour of 255 to the freed entry, to match the exchange that
  // convert makes in the pixels.
  const Bytes colours = six_bit_exact_palette();
  write_file(path("pic.pcx"), pcx_with_palette(SMALL_INDICES, 4, 3, colours));
  // make_indexed_png takes four bytes an entry, colour and alpha, while the PCX palette has three.
  // The colours are the same in both pictures, so one set of expected bytes serves both.
  Bytes rgba_palette;
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) rgba_palette.push_back(colours[3 * i + c]);
    rgba_palette.push_back(i == 3 ? 0 : 255);  // entry 3 fully transparent
  }
  write_file(path("pic.png"), make_indexed_png(SMALL_INDICES, 4, 3, rgba_palette));
  Bytes six_bits(768);
  for (int i = 0; i < 768; ++i) six_bits[i] = static_cast<uint8_t>(colours[i] >> 2);
  // Works on a copy, so each case starts from the palette without an exchange. For n = 255 every
  // byte is swapped with itself and nothing changes, which is what --transparent 255 expects.
  auto exchanged = [&](int n) {
    Bytes swapped = six_bits;
    for (int c = 0; c < 3; ++c) std::swap(swapped[3 * n + c], swapped[3 * 255 + c]);
    return swapped;
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Bytes expected;
  };
  const Case cases[] = {
      {"a PCX picture's palette", {"palette", "pic.pcx", "palette.bin"}, six_bits},
      {"--transparent 7 exchanges entries 7 and 255", {"palette", "pic.pcx", "palette.bin", "--transparent", "7"},
       exchanged(7)},
      {"--transparent 255 exchanges nothing", {"palette", "pic.pcx", "palette.bin", "--transparent", "255"}, six_bits},
      {"a PNG's transparent entry is exchanged by default", {"palette", "pic.png", "palette.bin"}, exchanged(3)},
      {"--transparent overrides the PNG's entry", {"palette", "pic.png", "palette.bin", "--transparent", "9"},
       exchanged(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = run_skipsprite(folder, c.args);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(path("palette.bin")), c.expected);
  }
}

TEST_F(SkipspriteProgram, BackgroundDecodesA320By200PictureInto64000Bytes) {
  Bytes indices(64000);
  // Each row is shifted by 3 against the row above and the sum wraps at 256, so a row that is
  // lost, doubled or read with a wrong width changes the bytes. At 320 pixels a row also holds
  // every index, 255 among them.
  for (int i = 0; i < 64000; ++i) indices[i] = static_cast<uint8_t>((i % 320) + 3 * (i / 320));
  write_file(path("back.pcx"), encode_pcx_picture(indices, 320, 200));
  const ProgramRun run = run_skipsprite(folder, {"background", "back.pcx", "back.bin"});
  EXPECT_EQ(run.status, 0) << run.errors;
  // The file is the bare indices, row after row, without a header. Index 255 is kept as it is, as
  // a background has no see-through pixels to mark.
  EXPECT_EQ(read_file(path("back.bin")), indices);
}

// --- convert --------------------------------------------------------------------------------------

TEST_F(SkipspriteProgram, ConvertMakesTheSpriteThatSkipconvMakesOfAPcx) {
  Bytes indices(37 * 11);
  // (i * 7) % 5 is 0 just when i is a multiple of 5, so every fifth pixel is see-through and the
  // runs between are at most four long. As 37 is no multiple of 5, the gaps shift from row to row,
  // and some rows start or end with one.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = (i * 7) % 5 == 0 ? 255 : static_cast<uint8_t>(i);
  write_file(path("pic.pcx"), encode_pcx_picture(indices, 37, 11));
  // This has to succeed before the comparison means anything, as skipconv's file is the expected
  // result; the test stops here if it does not.
  ASSERT_EQ(run_program(SKIPCONV_PATH, folder, {"pic.pcx", "skipconv.spr"}).status, 0);
  const ProgramRun run = run_skipsprite(folder, {"convert", "pic.pcx", "out.spr"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(read_file(path("out.spr")), read_file(path("skipconv.spr")));
}

// The reason on the last line of a program's standard error, after "PROGRAM: NAME: ".
std::string last_reason(const std::string& errors, const std::string& prefix) {
  // Searching from the end picks the last message when several were printed. The newline is
  // dropped: from "skipconv: a.pcx: bad" and a newline, with the prefix "skipconv: a.pcx: ", the
  // result is "bad".
  const size_t start = errors.rfind(prefix);
  // Without the prefix or the final newline the lengths below would be meaningless, so a text
  // quoting the whole of standard error is returned and appears in the failed comparison.
  if (start == std::string::npos || errors.empty() || errors.back() != '\n') return "(no reason in: " + errors + ")";
  return errors.substr(start + prefix.size(), errors.size() - 1 - start - prefix.size());
}

// Both programs are run on the same unusable files, and only the part after the program's name and
// the file's name is compared. The wording itself is not fixed here, just that the two agree.
TEST_F(SkipspriteProgram, ConvertRefusesAPcxWithTheReasonSkipconvGives) {
  const uint16_t width = 257;
  Bytes crowded(static_cast<size_t>(width) * 20, 8);
  // In row 12 every odd column is see-through, which leaves the 129 even columns from 0 to 256 as
  // runs of one pixel. That is one more than the 128 a row may have; the other rows are a single
  // run each.
  for (uint32_t x = 1; x < width; x += 2) crowded[12 * width + x] = 255;
  write_file(path("crowded.pcx"), encode_pcx_picture(crowded, width, 20));
  // A picture without width has no pixels to convert, although its header is whole.
  write_file(path("empty.pcx"), make_pcx(0, 5, 2, {}));
  // The header promises 300 rows of 65,535 pixels and a single byte of data follows, so the size
  // in the header cannot be taken at its word.
  write_file(path("huge.pcx"), make_pcx(65535, 300, 65535, {0x01}));
  // A folder can have a picture's name, and a program may be able to open it and fail only when it
  // reads.
  ASSERT_EQ(mkdir(path("folder.pcx").c_str(), 0700), 0);
  for (const char* picture : {"crowded.pcx", "empty.pcx", "huge.pcx", "missing.pcx", "folder.pcx"}) {
    SCOPED_TRACE(picture);
    const ProgramRun converter = run_program(SKIPCONV_PATH, folder, {picture, "out.spr"});
    const ProgramRun companion = run_skipsprite(folder, {"convert", picture, "out.spr"});
    EXPECT_EQ(converter.status, 1);
    EXPECT_EQ(companion.status, 1);
    const std::string reason = last_reason(converter.errors, "skipconv: " + std::string(picture) + ": ");
    EXPECT_EQ(last_reason(companion.errors, "skipsprite: " + std::string(picture) + ": "), reason);
    // Checked after both programs have run, so neither of them may leave a file behind.
    EXPECT_FALSE(file_exists(path("out.spr")));
  }
}

TEST_F(SkipspriteProgram, ConvertMakesTheChosenIndexTransparentAndGivesIndex255ItsPlace) {
  // One row: indices 0, 255, 5, 3.
  const Bytes row = {0, 255, 5, 3};
  Bytes rgba_palette;
  // Entry 0 alone has alpha 0. Byte 3 of the palette is that alpha, and setting it to 255 later
  // gives the second PNG, which has no see-through entry.
  for (int i = 0; i < 256; ++i) rgba_palette.insert(rgba_palette.end(), {uint8_t(i), 0, 0, uint8_t(i == 0 ? 0 : 255)});
  write_file(path("zero.png"), make_indexed_png(row, 4, 1, rgba_palette));
  rgba_palette[3] = 255;  // no transparent entry
  write_file(path("opaque.png"), make_indexed_png(row, 4, 1, rgba_palette));
  write_file(path("pic.pcx"), encode_pcx_picture(row, 4, 1));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Bytes sprite;
  };
  // With 0 see-through, 0 255 5 3 becomes a gap and then 0 5 3, as the 255 takes index 0: skip 1,
  // length 3. With 5 chosen instead, the pixels are 0 5, a gap and 3, and the second run's skip of
  // 1 counts from the end of the first run, not from column 0.
  const Case cases[] = {
      {"a PNG's transparent entry 0", {"convert", "zero.png", "out.spr"}, {1, 0, 1, 1, 0, 3, 0, 0, 5, 3}},
      {"a PNG without one: 255", {"convert", "opaque.png", "out.spr"}, {1, 0, 2, 0, 0, 1, 0, 0, 1, 0, 2, 0, 5, 3}},
      {"--transparent 3 on a PCX", {"convert", "pic.pcx", "out.spr", "--transparent", "3"}, {1, 0, 1, 0, 0, 3, 0, 0, 3, 5}},
      {"--transparent 5 on a PNG", {"convert", "--transparent", "5", "zero.png", "out.spr"},
       {1, 0, 2, 0, 0, 2, 0, 0, 5, 1, 0, 1, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = run_skipsprite(folder, c.args);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file(path("out.spr")), c.sprite);
  }
}

// Convert and palette each make half of an exchange, one in the pixels and one in the colours.
// Showing the sprite under the new palette gives the picture back only when both halves choose the
// same entry.
TEST_F(SkipspriteProgram, ConvertPaletteAndShowGiveThePictureBack) {
  // A 9 x 7 picture over a 256-colour palette that 6 bits hold exactly, index 255, the see-through
  // entries and the entry of alpha 128 all used.
  const Bytes colours = six_bit_exact_palette();
  Bytes indices(9 * 7);
  const uint8_t used[] = {255, 40, 7, 100, 200, 11, 0, 254};
  // Every third pixel takes the next of the eight special indices; the 21 such pixels go round the
  // list more than twice, so each is used. The others follow i * 11, cut to a byte.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = i % 3 == 0 ? used[(i / 3) % 8] : static_cast<uint8_t>(i * 11);
  // Indexed PNGs of those pixels whose entries have the given alphas, every other entry opaque.
  auto png_with_alpha = [&](const char* name, std::vector<std::pair<int, uint8_t>> alphas) {
    Bytes rgba_palette;
    for (int i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c) rgba_palette.push_back(colours[3 * i + c]);
      rgba_palette.push_back(255);
    }
    // An entry has four bytes with alpha last, so entry 40's alpha is byte 163.
    for (const auto& [entry, alpha] : alphas) rgba_palette[4 * entry + 3] = alpha;
    write_file(path(name), make_indexed_png(indices, 9, 7, rgba_palette));
  };
  png_with_alpha("one.png", {{40, 0}});
  // Alphas 127 and 128 stand on either side of the limit: entry 7 must be see-through and entry
  // 200 must not.
  png_with_alpha("several.png", {{40, 0}, {7, 127}, {100, 64}, {200, 128}});  // 128 is opaque
  png_with_alpha("with255.png", {{40, 0}, {255, 10}, {7, 1}});
  write_file(path("pic.pcx"), pcx_with_palette(indices, 9, 7, colours));
  struct Case {
    const char* what;
    const char* picture;
    std::vector<std::string> options;
    // The list must be in increasing order, since the first element is later taken as the lowest
    // see-through entry, the one that changes places with 255.
    std::vector<int> see_through;
  };
  // In the second case 7 is the lowest, so pixels of 255 become 7 and palette entry 7 gets their
  // colour, while pixels of 40 and 100 become gaps. In the fourth, --transparent replaces the
  // file's own choice, and 7 and 40 are opaque again.
  const Case cases[] = {
      {"PNG, its transparent entry 40", "one.png", {}, {40}},
      {"PNG, every entry of alpha below 128", "several.png", {}, {7, 40, 100}},
      {"PNG, 255 among its see-through entries", "with255.png", {}, {7, 40, 255}},
      {"PNG, --transparent 100 alone", "several.png", {"--transparent", "100"}, {100}},
      {"PCX, index 255", "pic.pcx", {}, {255}},
      {"PCX, --transparent 40", "pic.pcx", {"--transparent", "40"}, {40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> convert = {"convert", c.picture, "pic.spr"};
    std::vector<std::string> palette = {"palette", c.picture, "palette.bin"};
    // Both commands get the same options. Given to one only, the pixels and the palette would be
    // exchanged at different entries and some colours would come out wrong.
    convert.insert(convert.end(), c.options.begin(), c.options.end());
    palette.insert(palette.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(run_skipsprite(folder, convert).status, 0);
    ASSERT_EQ(run_skipsprite(folder, palette).status, 0);
    ASSERT_EQ(run_skipsprite(folder, {"show", "pic.spr", "out.png", "--palette", "palette.bin"}).status, 0);
    // The picture as it should look: its see-through indices see-through, every other pixel (index 255's
    // too, when it is not see-through) its own colour.
    Bytes expected;
    for (size_t i = 0; i < indices.size(); ++i) {
      const uint8_t v = indices[i];
      // Tested on the index in the original picture, before any exchange, so the expected pixels
      // do not depend on how convert numbers them.
      const bool clear = std::find(c.see_through.begin(), c.see_through.end(), v) != c.see_through.end();
      for (int ch = 0; ch < 3; ++ch) expected.push_back(clear ? 0 : colours[3 * v + ch]);
      expected.push_back(clear ? 0 : 255);
    }
    const RgbaPicture shown = read_rgba_png(path("out.png"));
    EXPECT_EQ(shown.width, 9u);
    EXPECT_EQ(shown.height, 7u);
    EXPECT_EQ(shown.pixels, expected);
    // Only the lowest see-through entry changes places with 255 (none when 255 is see-through itself): the
    // other see-through entries keep their own colours in the palette written.
    Bytes six_bits(768);
    for (int i = 0; i < 768; ++i) six_bits[i] = static_cast<uint8_t>(colours[i] >> 2);
    // With 255 in the list the swap below is of an entry with itself, so the palette is expected
    // unchanged even though 7 and 40 are see-through as well.
    const int exchanged = std::find(c.see_through.begin(), c.see_through.end(), 255) != c.see_through.end()
                              ? 255 : c.see_through.front();
    for (int ch = 0; ch < 3; ++ch) std::swap(six_bits[3 * exchanged + ch], six_bits[3 * 255 + ch]);
    EXPECT_EQ(read_file(path("palette.bin")), six_bits);
  }
}

// --- routes that once gave a wrong result with status 0 -------------------------------------------

// A 320 x 200 PCX whose header gives `planes` planes of `bits` bits, its lines filled with plain bytes
// and a 256-colour palette at its end: every command would take it, were its layout not checked.
Bytes pcx_of_layout(uint8_t bits, uint8_t planes) {
  // Rounded up to whole bytes for one plane's line: 320 bytes at 8 bits, 160 at 4, 80 at 2 and 40
  // at 1.
  const uint16_t bytes_per_line = static_cast<uint16_t>((320 * bits + 7) / 8);
  Bytes data(static_cast<size_t>(bytes_per_line) * planes * 200);
  // Values stay below 192 because in PCX data a byte with both top bits set is a repeat count.
  // Each byte here stands for itself, so the data has its full length without any encoding.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7) % 192);
  Bytes file = make_pcx(320, 200, bytes_per_line, data);
  // Bytes 3 and 65 of a PCX header are the bits per pixel of a plane and the number of planes.
  // They are set after make_pcx has built the file, and the marker 12 with the 768 palette bytes
  // then goes at the very end.
  file[3] = bits;
  file[65] = planes;
  file.push_back(12);
  const Bytes colours = six_bit_exact_palette();
  file.insert(file.end(), colours.begin(), colours.end());
  return file;
}

// skipsprite's refusal of a PCX named name whose layout is `layout`.
std::string not_indexed(const std::string& name, const std::string& layout) {
  // The last four characters are taken for the extension, so name must end in one of three
  // letters: back3x8.pcx gives back3x8.png in the suggested command.
  const std::string png = name.substr(0, name.size() - 4) + ".png";
  return "skipsprite: " + name + ": a PCX of " + layout + ", not one plane of 8 bits (256 colours), so its pixels "
         "are no colour indices; save it as a PNG with `convert " + name + " PNG32:" + png + "` and make the "
         "demo's data with `skipsprite data`\n";
}

// All files are made and all routes collected first, and the runs come afterwards. The folder must
// not change between a run and its listing except by what the run itself does.
TEST_F(SkipspriteProgram, SilentRoutesAreRefusedWithTheReasonAndWriteNothing) {
  struct Route {
    std::string what;
    std::vector<std::string> args;
    std::string errors;  // all of standard error
    std::string kept;    // an existing file that must stay byte for byte, or ""
  };
  std::vector<Route> routes;
  // Pictures whose pixels are no colour indices, for each command that takes a picture.
  const struct {
    uint8_t bits;
    uint8_t planes;
    const char* layout;
  } layouts[] = {
      {8, 3, "3 planes of 8 bits (a 24-bit picture)"},
      {8, 4, "4 planes of 8 bits (a 24-bit picture with an alpha plane)"},
      {1, 4, "4 planes of 1 bit (a 16-colour picture)"},
      {1, 1, "1 plane of 1 bit (a 2-colour picture)"},
      {2, 1, "1 plane of 2 bits (a 4-colour picture)"},
      {4, 1, "1 plane of 4 bits (a 16-colour picture)"},
  };
  for (const auto& l : layouts) {
    // Planes and bits are both in the name, so each layout has a file of its own: back3x8.pcx for
    // 3 planes of 8 bits, back4x1.pcx for 4 planes of 1 bit.
    const std::string name = "back" + std::to_string(l.planes) + "x" + std::to_string(l.bits) + ".pcx";
    write_file(path(name), pcx_of_layout(l.bits, l.planes));
    // The refusal is the same for the three commands, since it concerns the layout of the picture
    // and not what is to be made of it.
    for (const char* command : {"convert", "background", "palette"})
      routes.push_back({std::string(command) + " of " + l.layout, {command, name, "out.bin"}, not_indexed(name, l.layout), ""});
  }
  // The same from the writers the README names.
  const std::string writers = std::string(CONVERTER_FIXTURE_DIR) + "/warnings/";
  const struct {
    const char* fixture;
    const char* layout;
  } written[] = {
      {"pillow_ball_rgb.pcx", "3 planes of 8 bits (a 24-bit picture)"},
      {"magick_ball.pcx", "4 planes of 8 bits (a 24-bit picture with an alpha plane)"},
      {"netpbm_ball_16.pcx", "4 planes of 1 bit (a 16-colour picture)"},
      {"netpbm_ball_packed.pcx", "1 plane of 4 bits (a 16-colour picture)"},
      {"pillow_ball_1bit.pcx", "1 plane of 1 bit (a 2-colour picture)"},
  };
  for (const auto& w : written) {
    // The fixture is copied into the test's folder so that it can be named without a path, which
    // is how the expected message names it.
    write_file(path(w.fixture), read_file(writers + w.fixture));
    routes.push_back({std::string("convert of ") + w.fixture, {"convert", w.fixture, "out.spr"},
                      not_indexed(w.fixture, w.layout), ""});
  }
  Bytes short_header = make_pcx(4, 3, 4, {});
  // 60 bytes are more than enough to recognise the start of a header, yet the byte with the number
  // of planes, at 65, is already missing.
  short_header.resize(60);
  write_file(path("short.pcx"), short_header);
  routes.push_back({"convert of a PCX header cut short", {"convert", "short.pcx", "out.spr"},
                    "skipsprite: short.pcx: the file holds 60 of the PCX header's 128 bytes: it is cut short, or no "
                    "PCX picture\n", ""});
  // Sprites and sheets that are not whole.
  write_file(path("cut.spr"), Bytes(SMALL_SPRITE.begin(), SMALL_SPRITE.begin() + 12));
  // The first sprite is whole and ends at byte 16, so the second one counts as 16 bytes after its
  // end.
  write_file(path("joined.spr"), join(SMALL_SPRITE, SMALL_SPRITE));
  routes.push_back({"info of a sprite cut short", {"info", "cut.spr"},
                    "skipsprite: cut.spr: not a complete sprite: the file ends inside it, at byte 11\n", ""});
  routes.push_back({"info of two sprites joined", {"info", "joined.spr"},
                    "skipsprite: joined.spr: not a complete sprite: 16 bytes follow its end at byte 16\n", ""});
  const Bytes sheet = small_sheet();
  // Frame 9's sprite ends at 11940 + 17 = 11957 and is all there; only part of its padding is cut
  // off. It is reported all the same, because its slot is not whole.
  write_file(path("short.bin"), Bytes(sheet.begin(), sheet.begin() + 13000));
  routes.push_back({"info of a sheet cut short", {"info", "--sheet", "short.bin"},
                    "skipsprite: short.bin: not a complete sheet: 1 frame is not a complete sprite within its slot: "
                    "9\n", ""});
  // `skipsprite sheet *.spr` in a folder of eleven sprites: the eleventh is no sheet to write over.
  std::vector<std::string> glob = write_frames(folder);
  // The last argument is the output, so the eleventh name of a sorted list of sprites lands in its
  // place and would be lost if the sheet were written.
  glob.back() = "g.spr";
  write_file(path("g.spr"), small_frame(0));
  routes.push_back({"sheet onto an eleventh sprite", glob,
                    "skipsprite: g.spr: is a sprite of 8 bytes, not a sheet, and is not replaced by one; remove it "
                    "first, or name another file for the sheet\n", "g.spr"});
  // The link's target is relative and is looked up in the folder that holds the link. The file to
  // be kept is therefore g.spr in both routes, whichever name the command was given.
  ASSERT_EQ(symlink("g.spr", path("link.spr").c_str()), 0);
  glob.back() = "link.spr";
  routes.push_back({"sheet onto a link to a sprite", glob,
                    "skipsprite: link.spr: is a sprite of 8 bytes, not a sheet, and is not replaced by one; remove "
                    "it first, or name another file for the sheet\n", "g.spr"});

  for (const Route& r : routes) {
    SCOPED_TRACE(r.what);
    const std::vector<std::string> before = list_folder(folder);
    // Read before the run, so that the file is compared with its own earlier bytes; routes with no
    // such file leave this empty and skip the check.
    const Bytes kept = r.kept.empty() ? Bytes{} : read_file(path(r.kept));
    const ProgramRun run = run_skipsprite(folder, r.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, r.errors);
    // info reports on standard output even when its verdict is bad, so only the commands that
    // write files must be silent there.
    if (r.args[0] != "info") {
      EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(list_folder(folder), before);  // nothing new, no temporary file left
    if (!r.kept.empty()) {
      EXPECT_EQ(read_file(path(r.kept)), kept);
    }
  }
}

// The counterpart of the refusal to write over a single sprite: that refusal must not get in the
// way of anything else that may stand at the output's name.
TEST_F(SkipspriteProgram, SheetReplacesAnOldSheetOrAFileThatIsNoLoneSprite) {
  Bytes old_sheet = small_sheet();
  old_sheet[FRAME_OFFSETS[2] + 8] = 2;  // frame 2 one pixel longer
  // The size is 2 + 53 x 5 + 52 x 244 + 432 = 13387 bytes. Such a file is a whole sprite and has a
  // sheet's size at once, and it must be replaced like a sheet.
  Bytes sheet_sized_sprite = rows_sprite(53, 244, 432, 3);  // one sprite of exactly a sheet's size
  ASSERT_EQ(sheet_sized_sprite.size(), static_cast<size_t>(SPRITE_SHEET_SIZE));
  const struct {
    const char* what;
    Bytes old;
  } cases[] = {
      {"an old sheet", old_sheet},
      {"a sprite of a sheet's size", sheet_sized_sprite},
      {"a sprite with a byte after it", join(small_frame(0), {0})},
      {"a sprite cut short", {1, 0, 1, 0, 0, 9, 0}},
      {"an empty file", {}},
      {"a text", {'h', 'i', '\n'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path("sprite.bin"), c.old);
    // The frame files are written again for each case, and sprite.bin has been filled with the old
    // contents just before, so the result can come from this run only.
    const ProgramRun run = run_skipsprite(folder, write_frames(folder));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(read_file(path("sprite.bin")), small_sheet());
  }
}

// One PNG chunk: its length, type, data and CRC.
Bytes png_chunk(const char* type, const Bytes& data) {
  // The length counts the data alone, without type and CRC, and is stored high byte first: 13
  // bytes of data give 0 0 0 13.
  const uint32_t length = static_cast<uint32_t>(data.size());
  Bytes chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(length >> shift));
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(type[i]));
  for (const uint8_t byte : data) chunk.push_back(byte);
  // The CRC covers type and data but not the length, so it starts four bytes into the chunk. It
  // has to be taken before its own bytes are appended.
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(crc >> shift));
  return chunk;
}

// A one-row 8-bit indexed PNG of `indices`, put together chunk by chunk (libpng's own writer adds an sRGB
// chunk, under which readers ignore gAMA), with a gAMA chunk when gamma is not 0.
// A PNG of one row: the signature, IHDR of width x 1 with bit depth 8 and colour type `colour`, the chunks
// given, the row (its filter byte first) compressed as the one IDAT, and IEND.
Bytes one_row_png(uint32_t width, uint8_t colour, const std::vector<Bytes>& chunks, const Bytes& row) {
  Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto append = [&file](const Bytes& chunk) { file.insert(file.end(), chunk.begin(), chunk.end()); };
  // After width and a height of 1, each four bytes with the high byte first, come bit depth 8, the
  // colour type, and three zeros for compression, filter method and no interlacing.
  append(png_chunk("IHDR", {static_cast<uint8_t>(width >> 24), static_cast<uint8_t>(width >> 16),
                            static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 0, 0, 0, 1, 8, colour, 0,
                            0, 0}));
  // The extra chunks go between IHDR and IDAT, where PNG wants gAMA, PLTE and tRNS; their order
  // among themselves is up to the caller.
  for (const Bytes& chunk : chunks) append(chunk);
  // compressBound gives the largest size that compress can need, so there is room even for a row
  // that does not shrink. packed_size goes in as that room and comes out as the bytes used.
  Bytes packed(compressBound(static_cast<uLong>(row.size())));
  uLongf packed_size = static_cast<uLongf>(packed.size());
  compress(packed.data(), &packed_size, row.data(), static_cast<uLong>(row.size()));
  // Without this cut the unused end of the buffer would go into the IDAT chunk as well.
  packed.resize(packed_size);
  append(png_chunk("IDAT", packed));
  append(png_chunk("IEND", {}));
  return file;
}

// gamma is in units of 1/100000, as gAMA stores it, so 100000 means 1.0. The chunk comes before
// PLTE, and tRNS after it, as the PNG format demands; the image has one row, as wide as there are
// indices.
Bytes indexed_png_with_gamma(const Bytes& indices, const Bytes& plte, const Bytes& trns, uint32_t gamma) {
  std::vector<Bytes> chunks;
  if (gamma != 0)
    chunks.push_back(png_chunk("gAMA", {static_cast<uint8_t>(gamma >> 24), static_cast<uint8_t>(gamma >> 16),
                                        static_cast<uint8_t>(gamma >> 8), static_cast<uint8_t>(gamma)}));
  chunks.push_back(png_chunk("PLTE", plte));
  chunks.push_back(png_chunk("tRNS", trns));
  Bytes row = {0};  // filter type none
  row.insert(row.end(), indices.begin(), indices.end());
  // Colour type 3 is the indexed one, whose pixels are numbers of PLTE entries.
  return one_row_png(static_cast<uint32_t>(indices.size()), 3, chunks, row);
}

TEST_F(SkipspriteProgram, PalettesAreTheEntriesAsStoredWhateverGammaThePngGives) {
  // Entry 0 (200, 100, 50), entry 1 fully transparent, entry 2 half; pixels 0, 1, 2.
  const Bytes plte = {200, 100, 50, 10, 20, 30, 250, 40, 120};
  const Bytes trns = {255, 0, 128};
  write_file(path("plain.png"), indexed_png_with_gamma({0, 1, 2}, plte, trns, 0));
  write_file(path("linear.png"), indexed_png_with_gamma({0, 1, 2}, plte, trns, 100000));  // gamma 1.0
  write_file(path("dark.png"), indexed_png_with_gamma({0, 1, 2}, plte, trns, 10000));     // gamma 0.1
  write_file(path("pixels.spr"), {1, 0, 1, 0, 0, 3, 0, 0, 1, 2});
  // Entries 3 to 255 are not in the file and must come out black. Entry 0, (200, 100, 50), becomes
  // (50, 25, 12) in six bits.
  Bytes expected_bits(768, 0);
  for (size_t i = 0; i < plte.size(); ++i) expected_bits[i] = static_cast<uint8_t>(plte[i] >> 2);
  // show takes the colours alone; alpha is the sprite's, so every pixel here is opaque.
  const Bytes expected_shown = {200, 100, 50, 255, 10, 20, 30, 255, 250, 40, 120, 255};
  for (const char* picture : {"plain.png", "linear.png", "dark.png"}) {
    SCOPED_TRACE(picture);
    // Choosing 255 keeps every entry in its place. By default the fully transparent entry 1 would
    // change places with 255, and the expected bytes would have to follow it.
    const ProgramRun palette = run_skipsprite(folder, {"palette", picture, "palette.bin", "--transparent", "255"});
    EXPECT_EQ(palette.status, 0) << palette.errors;
    EXPECT_EQ(read_file(path("palette.bin")), expected_bits);
    const ProgramRun show = run_skipsprite(folder, {"show", "pixels.spr", "shown.png", "--palette", picture});
    EXPECT_EQ(show.status, 0) << show.errors;
    EXPECT_EQ(read_rgba_png(path("shown.png")).pixels, expected_shown);
  }
}

// --- refusals and usage ---------------------------------------------------------------------------

// A width x 1 RGB PNG whose one row names filter type 7, which no PNG has: its header reads, its pixels do not.
Bytes rgb_png_with_a_bad_row(uint32_t width) {
  // One filter byte and three bytes a pixel. The row is compressed properly and all CRCs are
  // right, so reading fails only when the row's filter is looked at.
  Bytes row(1 + 3 * width, 40);
  row[0] = 7;
  return one_row_png(width, 2, {}, row);
}

// Each case names the exact message and, where there is an output, puts an old file there first.
// The run must fail with status 1, print nothing on standard output and leave the folder as it
// was.
TEST_F(SkipspriteProgram, RefusalsSayWhyOnOneLineAndLeaveTheOutputAsItWas) {
  write_file(path("small.spr"), SMALL_SPRITE);
  write_file(path("cut.spr"), Bytes(SMALL_SPRITE.begin(), SMALL_SPRITE.begin() + 12));
  Bytes broken = small_sheet();
  broken[FRAME_OFFSETS[3]] = 0xFF;
  broken[FRAME_OFFSETS[3] + 1] = 0xFF;
  write_file(path("broken.bin"), broken);
  const Bytes sheet = small_sheet();
  write_file(path("short.bin"), Bytes(sheet.begin(), sheet.begin() + 13000));
  Bytes bad_palette(768, 10);
  // One byte is one above the largest 6-bit value. The file still has the right size of 768 bytes,
  // so it is the value that must be noticed, and the message gives its place.
  bad_palette[5] = 64;
  write_file(path("bad.bin"), bad_palette);
  write_file(path("small.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  write_file(path("nopal.pcx"), make_pcx(2, 1, 2, {1, 2}));
  write_file(path("rgb.png"), make_true_colour_png(Bytes(4 * 3 * 3, 9), 4, 3, false));
  write_file(path("rgba.png"), make_true_colour_png(Bytes(4 * 3 * 4, 9), 4, 3, true));
  write_file(path("badrow.png"), rgb_png_with_a_bad_row(5));
  const Bytes rgba_png = make_true_colour_png(Bytes(4 * 3 * 4, 9), 4, 3, true);
  write_file(path("cut.png"), Bytes(rgba_png.begin(), rgba_png.end() - 14));  // IEND and 2 bytes of IDAT gone
  // Indexed PNGs wider than a side may be, one within the pixel cap, one past libpng's own default limit.
  write_file(path("long.png"), indexed_png_with_gamma(Bytes(16777216, 3), {1, 2, 3, 4, 5, 6}, {255}, 0));
  write_file(path("wider.png"), indexed_png_with_gamma(Bytes(1000001, 3), {1, 2, 3, 4, 5, 6}, {255}, 0));
  Bytes stripes(258);
  // Pixels at even columns are opaque and those between see-through, so 258 columns make 129 runs
  // of one pixel, one above the limit.
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 == 0 ? 1 : 255;
  write_file(path("wide.pcx"), encode_pcx_picture(stripes, 258, 1));
  write_file(path("notes.txt"), {'h', 'i', '\n'});
  // Pixels that do not compress: about 125,000 bytes of PNG, so writes fail while it is being encoded.
  Bytes noisy = {200, 0};
  uint32_t seed = 7;
  for (int row = 0; row < 200; ++row) {
    noisy.insert(noisy.end(), {1, 0, 0, 200, 0});
    for (int x = 0; x < 200; ++x) {
      seed = seed * 1103515245u + 12345u;
      noisy.push_back(static_cast<uint8_t>((seed >> 24) % 250));
    }
  }
  write_file(path("noisy.spr"), noisy);
  // Each of these two is at the largest value a two-byte count can hold. Scaled by 16 that is
  // 65535 x 16 = 1048560 pixels, past the 1000000 allowed, one in height and the other in width.
  write_file(path("tall.spr"), rows_sprite(65535, 1, 1, 3));
  write_file(path("wide.spr"), one_run_sprite(0, 65535, 3));
  const std::string not_indexed = ": a grey, RGB or RGBA PNG, not an indexed one; make it indexed first, for example ";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string output;   // the output that must stay as it was, or "" for none
    // A function and not a list, because write_frames writes files as well. Called while the table
    // is built, the cases would write over each other's f0.spr to f9.spr before any of them ran.
    std::function<std::vector<std::string>()> frames;  // writes frame files for sheet, when set
    std::string message;  // standard error, whole, or its start when it ends in "..."
    int file_size_kib = 0;  // the most KiB a file may hold, or 0 for no limit
  };
  const Case cases[] = {
      {"info of a missing file", {"info", "missing.spr"}, "", nullptr,
       "skipsprite: missing.spr: cannot open: No such file or directory\n"},
      {"info of a folder", {"info", "."}, "", nullptr, "skipsprite: .: is a folder\n"},
      {"show of a sprite cut short", {"show", "cut.spr", "out.png"}, "out.png", nullptr,
       "skipsprite: cut.spr: not a complete sprite: the file ends inside the field at byte 11\n"},
      {"show of a sheet with a broken frame", {"show", "--sheet", "broken.bin", "out.png"}, "out.png", nullptr,
       "skipsprite: broken.bin: frame 3 is not a sprite the demo can draw within its 1378-byte slot at offset 3899: "
       "more than 255 rows\n"},
      {"show of a sheet cut short", {"show", "--sheet", "short.bin", "out.png"}, "out.png", nullptr,
       "skipsprite: short.bin: frame 9 is not a sprite the demo can draw within its 1447-byte slot at offset 11940: "
       "the file ends inside the slot\n"},
      {"show with a palette byte above 63", {"show", "small.spr", "out.png", "--palette", "bad.bin"}, "out.png",
       nullptr, "skipsprite: bad.bin: byte 5 is 64, above 63: not a 6-bit palette\n"},
      {"show with a palette file that is none", {"show", "small.spr", "out.png", "--palette", "notes.txt"}, "out.png",
       nullptr, "skipsprite: notes.txt: neither a 768-byte palette nor a picture with a 256-colour palette\n"},
      {"sheet with a frame too big", {}, "sprite.bin",
       [&] { return write_frames(folder, 4, BIG_FRAME); },
       "skipsprite: f4.spr: 1500 bytes, 22 bytes too many for frame 4's 1478-byte slot\n"},
      {"sheet with a frame cut short", {}, "sprite.bin", [&] { return write_frames(folder, 2, {1, 0, 1, 0, 0, 9, 0, 1}); },
       "skipsprite: f2.spr: not a sprite the demo can draw: its bytes end inside the sprite (at byte 3)\n"},
      {"sheet with bytes after a frame", {}, "sprite.bin", [&] { return write_frames(folder, 1, join(small_frame(1), {0, 0})); },
       "skipsprite: f1.spr: 2 bytes after the sprite's end at byte 9\n"},
      {"sheet with a frame missing", {}, "sprite.bin",
       [&] {
         auto args = write_frames(folder);
         // Place 0 is the command, so place 10 is frame 9. No f10.spr is ever written; the nine
         // frames before it are good.
         args[10] = "f10.spr";
         return args;
       },
       "skipsprite: f10.spr: cannot open: No such file or directory\n"},
      {"palette of a PCX without one", {"palette", "nopal.pcx", "palette.bin"}, "palette.bin", nullptr,
       "skipsprite: nopal.pcx: has no 256-colour palette at its end (the 769 bytes from the marker 12)\n"},
      {"palette of an RGB PNG", {"palette", "rgb.png", "palette.bin"}, "palette.bin", nullptr,
       "skipsprite: rgb.png" + not_indexed + "..."},
      {"background of another size", {"background", "small.pcx", "back.bin"}, "back.bin", nullptr,
       "skipsprite: small.pcx: 4 x 3 pixels; the background must be 320 x 200\n"},
      {"convert of an RGB PNG", {"convert", "rgb.png", "out.spr"}, "out.spr", nullptr,
       "skipsprite: rgb.png" + not_indexed + "`convert rgb.png -colors 256 PNG8:indexed.png` or Pillow's "
       "`Image.open(...).quantize(256)`\n"},
      {"convert of an RGBA PNG", {"convert", "rgba.png", "out.spr"}, "out.spr", nullptr,
       "skipsprite: rgba.png" + not_indexed + "..."},
      // Only a PNG that reads to its end is told to be made indexed; one that does not says why.
      {"convert of an RGB PNG whose row cannot be read", {"convert", "badrow.png", "out.spr"}, "out.spr", nullptr,
       "skipsprite: badrow.png: not a readable PNG: bad adaptive filter value\n"},
      {"palette of an RGB PNG whose row cannot be read", {"palette", "badrow.png", "palette.bin"}, "palette.bin",
       nullptr, "skipsprite: badrow.png: not a readable PNG: bad adaptive filter value\n"},
      {"background of an RGBA PNG cut short", {"background", "cut.png", "back.bin"}, "back.bin", nullptr,
       "skipsprite: cut.png: not a readable PNG: cut short: the file ends before the picture does\n"},
      // Refused by the stated cap, from the header, not by libpng's own limit on a side.
      {"convert of a 16777216 x 1 indexed PNG", {"convert", "long.png", "out.spr"}, "out.spr", nullptr,
       "skipsprite: long.png: 16777216 x 1 pixels: a side may be at most 65,535 pixels\n"},
      {"palette of a 1000001 x 1 indexed PNG", {"palette", "wider.png", "palette.bin"}, "palette.bin", nullptr,
       "skipsprite: wider.png: 1000001 x 1 pixels: a side may be at most 65,535 pixels\n"},
      {"convert of a row with 129 runs", {"convert", "wide.pcx", "out.spr"}, "out.spr", nullptr,
       "skipsprite: wide.pcx: row 0 needs 129 runs, at most 128 fit\n"},
      {"convert of a file that is no picture", {"convert", "notes.txt", "out.spr"}, "out.spr", nullptr,
       "skipsprite: notes.txt: neither a PNG nor a PCX picture\n"},
      {"convert into a missing folder", {"convert", "small.pcx", "nowhere/out.spr"}, "", nullptr,
       "skipsprite: nowhere/out.spr: cannot create: No such file or directory\n"},
      {"show onto a full device", {"show", "small.spr", "/dev/full"}, "", nullptr,
       "skipsprite: /dev/full: cannot write: No space left on device\n"},
      {"show onto a full device, failing while it encodes", {"show", "noisy.spr", "/dev/full"}, "", nullptr,
       "skipsprite: /dev/full: cannot write: No space left on device\n"},
      {"show under a file size limit", {"show", "noisy.spr", "out.png"}, "out.png", nullptr,
       "skipsprite: out.png: cannot write: File too large\n", 20},
      {"show of a picture taller than a PNG is written", {"show", "tall.spr", "out.png", "--scale", "16"}, "out.png",
       nullptr, "skipsprite: out.png: 16 x 1048560 pixels is taller than a PNG may be written (at most 1000000 pixels "
       "tall)\n"},
      // Refused before its output is opened: the missing folder is never seen.
      {"show of a picture wider than a PNG is written", {"show", "wide.spr", "nowhere/out.png", "--scale", "16"}, "",
       nullptr, "skipsprite: nowhere/out.png: 1048560 x 16 pixels is wider than a PNG may be written (at most "
       "1000000 pixels wide)\n"},
      {"sheet onto a full device", {}, "", [&] {
         auto args = write_frames(folder);
         args.back() = "/dev/full";
         return args;
       },
       "skipsprite: /dev/full: cannot write: No space left on device\n"},
  };
  // These bytes are neither a sprite nor a picture, so they cannot be mistaken for something that
  // a command wrote.
  const Bytes old_output = {'o', 'l', 'd', 0, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The frame files have to be in place before the folder is listed, or they would look like
    // files that the run left behind.
    const std::vector<std::string> args = c.frames ? c.frames() : c.args;
    if (!c.output.empty()) write_file(path(c.output), old_output);
    const std::vector<std::string> before = list_folder(folder);
    // The limit of 20 KiB is far below the PNG of about 125,000 bytes that noisy.spr gives, so
    // writing fails part of the way through, with some of the file already written.
    const ProgramRun run = run_skipsprite(folder, args, c.file_size_kib == 0 ? "" : "-f " + std::to_string(c.file_size_kib));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    // For an open-ended message the three dots are dropped and only that many characters are
    // compared. The count of newlines then makes sure that the rest is still a single line.
    if (c.message.size() > 3 && c.message.compare(c.message.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(run.errors.compare(0, c.message.size() - 3, c.message, 0, c.message.size() - 3), 0) << run.errors;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    } else {
      EXPECT_EQ(run.errors, c.message);
    }
    EXPECT_EQ(list_folder(folder), before);  // no temporary file stays, nothing new
    if (!c.output.empty()) {
      EXPECT_EQ(read_file(path(c.output)), old_output);
    }
  }
}

// Status 2 is for a command line that cannot be understood, and status 1 for a command that was
// understood and failed. The two input files exist, so a missing file cannot be the cause here.
TEST_F(SkipspriteProgram, BadCommandLinesPrintTheUsageWithStatus2AndTouchNothing) {
  write_file(path("small.spr"), SMALL_SPRITE);
  write_file(path("small.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  // Among these are a command with too few names, one with too many, options that do not belong to
  // the command, an option without its value, and values just outside what is taken, such as 256
  // for an index.
  const std::vector<std::string> cases[] = {
      {},
      {"frobnicate"},
      {"info"},
      {"info", "small.spr", "more.spr"},
      {"info", "small.spr", "--scale", "2"},
      {"show", "small.spr"},
      {"show", "small.spr", "out.png", "--scale", "0"},
      {"show", "small.spr", "out.png", "--scale", "65"},
      {"show", "small.spr", "out.png", "--palette"},
      {"sheet", "small.spr", "out.bin"},
      {"convert", "small.pcx", "out.spr", "--transparent", "256"},
      {"convert", "small.pcx", "out.spr", "--transparent", "x"},
      {"palette", "small.pcx", "out.bin", "--sheet"},
      {"background", "small.pcx"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0] + " with " + std::to_string(args.size()) + " words");
    const ProgramRun run = run_skipsprite(folder, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("usage: skipsprite COMMAND ARGUMENTS\n"), std::string::npos) << run.errors;
    // Just the two files written above are left, so no out.png, out.spr or out.bin was begun
    // before the command line was found to be wrong.
    EXPECT_EQ(list_folder(folder), (std::vector<std::string>{"small.pcx", "small.spr"}));
  }
}

TEST_F(SkipspriteProgram, HelpListsEveryCommandOnStandardOutput) {
  const ProgramRun run = run_skipsprite(folder, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  // Each text starts with the two spaces that indent it in the help, so a command mentioned only
  // inside some sentence would not match.
  for (const char* command : {"  info SPRITE", "  info --sheet SHEET", "  show SPRITE OUT.png", "  show --sheet SHEET",
                              "  sheet FRAME0 ... FRAME9 SHEET", "  palette PICTURE palette.bin",
                              "  background PICTURE back.bin", "  convert PICTURE OUT.spr",
                              "  data [--fit] [--shrink] [--transparent '#RRGGBB'] BACKGROUND FRAME0 ... FRAME9 FOLDER"})
    EXPECT_NE(run.output.find(command), std::string::npos) << command;
  // Without arguments the same text goes to standard error, and nothing else does, so both ways to
  // the help stay word for word alike.
  EXPECT_EQ(run_skipsprite(folder, {}).errors, run.output);
}

TEST_F(SkipspriteProgram, VersionIsTheProjectsOnStandardOutput) {
  const ProgramRun run = run_skipsprite(folder, {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  // The first part is made a std::string so that + joins the texts; the version comes from the
  // shared header and is not repeated in the test.
  EXPECT_EQ(run.output, std::string("skipsprite ") + PROJECT_VERSION + "\n");
  EXPECT_TRUE(list_folder(folder).empty());
}

}  // namespace

namespace {

// Indexed PNG pictures saved by Pillow (fixtures/make_fixtures.sh), with their raw indices in NAME.idx.
TEST_F(SkipspriteProgram, ConvertReadsIndexedPngsFromAnIndependentWriter) {
  struct Case {
    const char* name;
    uint32_t width;
    uint32_t height;
    int transparent;  // the file's fully transparent entry, or -1
    int colours;      // palette entries in the file
  };
  const Case cases[] = {
      {"pillow_p4_trns2_7x3", 7, 3, 2, 16},  // 4 bits a pixel, a tRNS entry
      {"pillow_p8_9x4", 9, 4, -1, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = std::string(FIXTURE_DIR) + "/" + c.name + ".png";
    const Bytes indices = read_file(std::string(FIXTURE_DIR) + "/" + c.name + ".idx");
    // One byte a pixel, also for the picture that packs 4 bits a pixel: the .idx file holds the
    // indices already unpacked.
    ASSERT_EQ(indices.size(), c.width * c.height);
    ASSERT_EQ(run_skipsprite(folder, {"convert", picture, "pic.spr"}).status, 0);
    ASSERT_EQ(run_skipsprite(folder, {"show", "pic.spr", "out.png"}).status, 0);
    // The sprite has gaps where the picture had its transparent entry, so those pixels are
    // expected as 255. A file without such an entry has -1, which equals no byte, and its indices
    // stay as they are.
    Bytes seen = indices;
    for (uint8_t& v : seen)
      if (v == c.transparent) v = 255;
    const RgbaPicture shown = read_rgba_png(path("out.png"));
    // Shown in grey levels, each opaque pixel's colour is its index, so this compares the indices
    // that convert read with those in the .idx file.
    EXPECT_EQ(shown.pixels, expected_rgba(seen, c.width, c.height, grey_palette(), 1));

    // The palette: the file's colours as Pillow wrote them, entries it lacks black, the transparent
    // entry exchanged with 255.
    ASSERT_EQ(run_skipsprite(folder, {"palette", picture, "palette.bin"}).status, 0);
    Bytes expected(768, 0);
    // The colours follow a rule by entry number, cut to a byte and then to six bits. Entry 1 is
    // (40, 107, 242) and is expected as (10, 26, 60).
    for (int i = 0; i < c.colours; ++i) {
      expected[3 * i] = static_cast<uint8_t>(((i * 40) % 256) >> 2);
      expected[3 * i + 1] = static_cast<uint8_t>(((i * 90 + 17) % 256) >> 2);
      expected[3 * i + 2] = static_cast<uint8_t>((255 - (i * 13) % 256) >> 2);
    }
    // In the 16-colour file entry 255 does not exist and is black, so after the exchange entry 2
    // is black and entry 255 holds the colour that entry 2 had.
    if (c.transparent >= 0)
      for (int ch = 0; ch < 3; ++ch) std::swap(expected[3 * c.transparent + ch], expected[3 * 255 + ch]);
    EXPECT_EQ(read_file(path("palette.bin")), expected);
  }
}

}  // namespace
