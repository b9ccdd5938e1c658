// Pictures saved by independent PCX writers (see fixtures/make_fixtures.sh), converted by skipconv
// and decoded back: the sprite must hold exactly the indices each writer was given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/common/plain_decoders.h"
#include "tests/converter/converter_test_support.h"

namespace {

// One line of fixtures/fixtures.txt.
struct WriterFixture {
  std::string picture;
  std::string indices;
  uint16_t width;
  uint16_t height;
};

// Every fixture listed in fixtures.txt.
std::vector<WriterFixture> list_fixtures() {
  std::vector<WriterFixture> fixtures;
  std::ifstream list(std::string(FIXTURE_DIR) + "/fixtures.txt");
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    WriterFixture f;
    if (fields >> f.picture >> f.indices >> f.width >> f.height) fixtures.push_back(f);
  }
  return fixtures;
}

// Whether some fixture's picture was saved by the writer whose file names start with prefix.
bool has_writer(const std::vector<WriterFixture>& fixtures, const std::string& prefix) {
  for (const WriterFixture& f : fixtures) {
    if (f.picture.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(IndependentWriters, ConvertedPicturesDecodeToTheGivenIndices) {
  std::vector<WriterFixture> fixtures = list_fixtures();
  for (const char* writer : {"pillow_", "magick_", "netpbm_"}) {
    SCOPED_TRACE(writer);
    EXPECT_TRUE(has_writer(fixtures, writer));
  }
  std::string folder = make_temp_folder();
  for (const WriterFixture& f : fixtures) {
    SCOPED_TRACE(f.picture);
    std::string picture = std::string(FIXTURE_DIR) + "/" + f.picture;
    Bytes header = read_file(picture);
    ASSERT_GE(header.size(), 128u);
    EXPECT_EQ(header[3], 8);   // bits per pixel
    EXPECT_EQ(header[65], 1);  // planes
    Bytes expected = read_file(std::string(FIXTURE_DIR) + "/" + f.indices);
    ASSERT_EQ(expected.size(), static_cast<size_t>(f.width) * f.height);

    ProgramRun run = run_skipconv(folder, {picture, "out.spr"});
    ASSERT_EQ(run.status, 0) << run.errors;
    Bytes decoded;
    ASSERT_EQ(plain_decode_sprite(read_file(folder + "/out.spr"), f.width, &decoded), "");
    EXPECT_EQ(decoded, expected);
  }
  remove_temp_folder(folder);
}

}  // namespace
