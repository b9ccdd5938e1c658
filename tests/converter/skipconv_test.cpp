// End-to-end tests: the built skipconv program run in a temporary folder, its messages, status and files.
#include <gtest/gtest.h>

#include <random>

#include "tests/common/plain_decoders.h"
#include "tests/converter/converter_test_support.h"

namespace {

// Each test writes pictures into its own folder, runs skipconv there with names relative to it,
// and compares the outcome with exact bytes and texts. Standard output carries BANNER, followed by
// USAGE or FILE_ERROR when the run fails, while reasons and warnings go to standard error. Status
// 0 means converted, 1 a file error or a refused picture, 2 a wrong argument count. Several tests
// also look at the files afterwards, because a usage error or a refused picture must neither
// change an existing output nor create a new one.
const std::string BANNER = " [ Format Converter ] : PCX To Zero-Skippin'-Sprite\n";
const std::string USAGE = "\n.Usage : SKIPCONV <pcx-filename> <output-filename>\n";
const std::string FILE_ERROR = "File error.\n";

// Each test gets an empty folder of its own, removed afterwards.
using SkipconvProgram = TempFolderTest;

// The 4 x 3 picture 255 255 255 255 / 1 2 255 255 / 255 255 255 4 and its whole sprite.
const Bytes SMALL_INDICES = {255, 255, 255, 255, 1, 2, 255, 255, 255, 255, 255, 4};
// The row count 3 takes two bytes, low byte first, and the rows follow. Row 0 is a lone 00: no
// runs. Row 1 is one run, skip 0 and length 2, with pixels 1 2; its two trailing 255s are not
// stored. Row 2 is one run, skip 3 and length 1, with pixel 4.
const Bytes SMALL_SPRITE = {0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00,
                            0x01, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00, 0x04};

TEST_F(SkipconvProgram, WrongArgumentCountPrintsUsageAndTouchesNothing) {
  write_file(path("pic.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  // An output already exists, so a run that opened it before counting its arguments would show up
  // as lost bytes.
  write_file(path("out.spr"), {1, 2, 3});
  const std::vector<std::string> cases[] = {
      {}, {"pic.pcx"}, {"pic.pcx", "new.spr", "extra"}, {"pic.pcx", "out.spr", "out.spr"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(std::to_string(args.size()) + " arguments");
    ProgramRun run = run_skipconv(folder, args);
    EXPECT_EQ(run.output, BANNER + USAGE);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(list_folder(folder), (std::vector<std::string>{"out.spr", "pic.pcx"}));
    EXPECT_EQ(read_file(path("out.spr")), (Bytes{1, 2, 3}));
  }
}

TEST_F(SkipconvProgram, ConvertsAPictureAndPrintsOnlyTheBanner) {
  write_file(path("pic.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  ProgramRun run = run_skipconv(folder, {"pic.pcx", "out.spr"});
  EXPECT_EQ(run.output, BANNER);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(path("out.spr")), SMALL_SPRITE);
}

TEST_F(SkipconvProgram, ReplacesAnExistingOutputAndAcceptsTheSameName) {
  write_file(path("pic.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  write_file(path("out.spr"), Bytes(5000, 0x77));  // longer than the sprite: must not survive
  ProgramRun replaced = run_skipconv(folder, {"pic.pcx", "out.spr"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(read_file(path("out.spr")), SMALL_SPRITE);

  // Picture and output by the same name: the picture is read whole before the sprite replaces it.
  ProgramRun same = run_skipconv(folder, {"pic.pcx", "pic.pcx"});
  EXPECT_EQ(same.output, BANNER);
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(read_file(path("pic.pcx")), SMALL_SPRITE);
}

TEST_F(SkipconvProgram, AllTransparentPictureIsRowCountAndOneZeroPerRow) {
  write_file(path("clear.pcx"), encode_pcx_picture(Bytes(7 * 5, 255), 7, 5));
  ProgramRun run = run_skipconv(folder, {"clear.pcx", "clear.spr"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(path("clear.spr")), (Bytes{0x05, 0x00, 0, 0, 0, 0, 0}));
}

TEST_F(SkipconvProgram, PictureCutShortGivesACompleteSpriteWithTransparentRest) {
  // Both data bytes are below C0, so PCX reads each as a single pixel. Row 0 becomes 1 2 255 255,
  // one run of length 2; rows 1 and 2 have no data and become lone zeros. The warning this causes
  // on standard error is not compared here.
  write_file(path("cut.pcx"), make_pcx(4, 3, 4, {0x01, 0x02}));
  ProgramRun run = run_skipconv(folder, {"cut.pcx", "cut.spr"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(path("cut.spr")), (Bytes{0x03, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x02, 0x00, 0x00}));
}

TEST_F(SkipconvProgram, FailuresPrintFileErrorAndAReason) {
  write_file(path("pic.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string reason;
  };
  const FailureCase cases[] = {
      {"missing picture", {"missing.pcx", "out.spr"}, "skipconv: missing.pcx: cannot open: No such file or directory\n"},
      {"output in a missing folder", {"pic.pcx", "nowhere/out.spr"}, "skipconv: nowhere/out.spr: cannot create: No such file or directory\n"},
      {"output is a folder", {"pic.pcx", "."}, "skipconv: .: cannot create: Is a directory\n"},
      {"picture is a folder", {".", "out.spr"}, "skipconv: .: is a folder\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run = run_skipconv(folder, c.args);
    EXPECT_EQ(run.output, BANNER + FILE_ERROR);
    EXPECT_EQ(run.errors, c.reason);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(list_folder(folder), std::vector<std::string>{"pic.pcx"});
  }
}

TEST_F(SkipconvProgram, FailedWriteIsAFileError) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Both a tiny sprite (lost at close) and one larger than the output buffer (lost at a write).
  write_file(path("small.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  Bytes big(1000 * 1000);
  // Values run from 0 to 249, so no pixel is 255 and each row is one run of 1000. The sprite needs
  // 2 + 1000 * (1 + 4 + 1000) = 1,005,002 bytes.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<uint8_t>(i % 250);
  write_file(path("big.pcx"), encode_pcx_picture(big, 1000, 1000));
  // The big picture's warnings come first: they are out before the output is opened.
  const std::string big_warnings =
      "skipconv: big.pcx: warning: no pixel has colour index 255, so nothing is transparent; the see-through "
      "colour must be palette entry 255\n"
      "skipconv: big.pcx: warning: 1000 x 1000 pixels: fine as a sprite, but spandemo draws at most 255 x 255\n";
  for (const char* picture : {"small.pcx", "big.pcx"}) {
    SCOPED_TRACE(picture);
    ProgramRun run = run_skipconv(folder, {picture, "/dev/full"});
    EXPECT_EQ(run.output, BANNER + FILE_ERROR);
    // The loop variable is a char pointer, so std::string is needed to compare the text and not
    // the address. The small picture contains 255s and lies within 255 x 255, so no warning
    // precedes its error.
    EXPECT_EQ(run.errors, (picture == std::string("big.pcx") ? big_warnings : "") +
                              "skipconv: /dev/full: cannot write: No space left on device\n");
    EXPECT_EQ(run.status, 1);
  }
}

TEST_F(SkipconvProgram, RefusedPictureLeavesTheOutputAlone) {
  // Row 12 of a 257-pixel-wide picture alternates opaque and 255: 129 runs.
  const uint16_t width = 257;
  const uint16_t height = 20;
  Bytes crowded(static_cast<size_t>(width) * height, 8);
  // Even positions 0 to 256 stay opaque, which makes 129 runs of one pixel. 257 is the narrowest
  // width that can exceed 128 runs.
  for (uint32_t x = 1; x < width; x += 2) crowded[12 * width + x] = 255;
  write_file(path("crowded.pcx"), encode_pcx_picture(crowded, width, height));
  write_file(path("empty.pcx"), make_pcx(0, 5, 2, {}));
  // 65535 * 300 is 19,660,500 pixels, above the limit. One data byte is enough because the size
  // comes from the header.
  write_file(path("huge.pcx"), make_pcx(65535, 300, 65535, {0x01}));

  struct RefusedCase {
    const char* picture;
    std::string reason;
  };
  const RefusedCase cases[] = {
      {"crowded.pcx", "skipconv: crowded.pcx: warning: 257 x 20 pixels: fine as a sprite, but spandemo draws at "
                      "most 255 x 255\n"
                      "skipconv: crowded.pcx: row 12 needs 129 runs, at most 128 fit\n"},
      {"empty.pcx", "skipconv: empty.pcx: 0 x 5 pixels holds no picture\n"},
      {"huge.pcx", "skipconv: huge.pcx: 65535 x 300 pixels is too large (at most 16,777,216 in all)\n"},
      {"missing.pcx", "skipconv: missing.pcx: cannot open: No such file or directory\n"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.picture);
    write_file(path("keep.spr"), {9, 8, 7});
    ProgramRun kept = run_skipconv(folder, {c.picture, "keep.spr"});
    EXPECT_EQ(kept.output, BANNER + FILE_ERROR);
    EXPECT_EQ(kept.errors, c.reason);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(read_file(path("keep.spr")), (Bytes{9, 8, 7}));

    // The same picture with an output name that does not exist yet: a refusal must not leave even
    // an empty file.
    ProgramRun fresh = run_skipconv(folder, {c.picture, "fresh.spr"});
    EXPECT_EQ(fresh.status, 1);
    EXPECT_FALSE(file_exists(path("fresh.spr")));
  }
}

// A shell would split the first name at its space and end the command at the semicolon, so each
// must reach the program as one argument. The folder listing shows that no file appeared under a
// part of a name.
TEST_F(SkipconvProgram, NamesArePassedUnchanged) {
  write_file(path("my picture.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  ProgramRun run = run_skipconv(folder, {"my picture.pcx", "frame one;.spr"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(path("frame one;.spr")), SMALL_SPRITE);
  EXPECT_EQ(list_folder(folder), (std::vector<std::string>{"frame one;.spr", "my picture.pcx"}));
}

TEST_F(SkipconvProgram, LargePicturesRoundTripTheSameEveryTime) {
  struct LargeCase {
    uint16_t width, height;
  };
  // Several output buffers' worth of rows, and a height above 32767.
  const LargeCase cases[] = {{999, 700}, {3, 40000}};
  std::mt19937 random(7);
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Bytes indices(static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < indices.size(); i++) {
      // At width 999 the possible gaps are at 7, 15 and so on to 991, 124 in all, so a row has at
      // most 125 runs. At width 3, x does not reach 7 and the picture is fully opaque. Opaque
      // values are drawn from 0 to 254, so no 255 arises by chance.
      uint32_t x = static_cast<uint32_t>(i % c.width);
      // Opaque stretches broken by short gaps: at most one run per eight pixels, so every row fits.
      indices[i] = x % 8 == 7 && random() % 2 ? 255 : static_cast<uint8_t>(random() % 255);
    }
    write_file(path("big.pcx"), encode_pcx_picture(indices, c.width, c.height));
    ProgramRun first = run_skipconv(folder, {"big.pcx", "first.spr"});
    ProgramRun second = run_skipconv(folder, {"big.pcx", "second.spr"});
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    Bytes sprite = read_file(path("first.spr"));
    EXPECT_EQ(sprite, read_file(path("second.spr")));
    // The row count is unsigned with its low byte first: 40000 is 0x9C40, stored as 40 9C.
    EXPECT_EQ(sprite[0] | (sprite[1] << 8), c.height);
    Bytes decoded;
    // The width has to be passed in because the sprite does not store it. An empty text means the
    // decoding succeeded.
    ASSERT_EQ(plain_decode_sprite(sprite, c.width, &decoded), "");
    EXPECT_EQ(decoded, indices);
  }
}

}  // namespace
