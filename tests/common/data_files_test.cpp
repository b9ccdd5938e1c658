// The demo's data files table (common/data_files.h) as the build reads it from the header and as
// print_frame_table exports it for the scripts and pages: the same names, frames and sizes everywhere;
// and the demo's own check of the data, on the build's data with one byte changed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/data_files.h"
#include "common/sprite_sheet.h"

TEST(DataFiles, BuildReadsTheHeadersNamesAndFrameCount) {
  std::string names;
  for (const DataFileEntry& file : DATA_FILES) names += std::string(names.empty() ? "" : ",") + file.name;
  EXPECT_EQ(BUILD_DATA_FILE_NAMES, names);
  EXPECT_EQ(BUILD_FRAME_COUNT, FRAME_COUNT);
}

TEST(DataFiles, ExportedTableHoldsEveryFileAndFrame) {
  std::ifstream in(FRAME_TABLE_FILE);
  ASSERT_TRUE(in) << FRAME_TABLE_FILE;
  std::stringstream text;
  text << in.rdbuf();
  const std::string json = text.str();
  for (const DataFileEntry& file : DATA_FILES) {
    const std::string entry = "{\"name\": \"" + std::string(file.name) + "\", \"size\": " + std::to_string(file.size) + "}";
    EXPECT_NE(json.find(entry), std::string::npos) << entry << " in " << json;
  }
  EXPECT_NE(json.find("\"frame_count\": " + std::to_string(FRAME_COUNT) + ","), std::string::npos) << json;
  EXPECT_NE(json.find("\"sheet_size\": " + std::to_string(SPRITE_SHEET_SIZE) + ","), std::string::npos) << json;
}

namespace {

// The named file of the build's data, whole.
std::vector<uint8_t> data_file(DataFile file) {
  std::ifstream in(std::string(DEMO_DATA_DIR) + "/" + DATA_FILES[file].name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(DemoDataCheck, FindsTheFirstFaultOfTheSheetThenThePalette) {
  struct Case {
    const char* what;
    DataFile file;      // the file changed
    int32_t at;         // the byte changed, -1 for none
    uint8_t value;
    DataFault fault;
    int32_t where;      // the frame refused, or the palette byte
  };
  const Case cases[] = {
      {"the build's data", DATA_SHEET, -1, 0, DATA_FITS, 0},
      {"frame 2 of 256 rows more", DATA_SHEET, FRAME_OFFSETS[2] + 1, 1, DATA_SHEET_REFUSED, 2},
      {"palette byte 5 above 63", DATA_PALETTE, 5, DAC_MAX + 1, DATA_PALETTE_TOO_BRIGHT, 5},
      {"the last palette byte at 255", DATA_PALETTE, PALETTE_SIZE - 1, 255, DATA_PALETTE_TOO_BRIGHT, PALETTE_SIZE - 1},
      {"palette byte 0 at 63 still", DATA_PALETTE, 0, DAC_MAX, DATA_FITS, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> sheet = data_file(DATA_SHEET);
    std::vector<uint8_t> palette = data_file(DATA_PALETTE);
    ASSERT_EQ(sheet.size(), static_cast<size_t>(SPRITE_SHEET_SIZE));
    ASSERT_EQ(palette.size(), static_cast<size_t>(PALETTE_SIZE));
    // The high byte of a frame's row count (its second byte) at 1 gives it more rows than the demo draws.
    if (c.at >= 0) (c.file == DATA_SHEET ? sheet : palette)[static_cast<size_t>(c.at)] = c.value;
    DataProblem problem;
    EXPECT_EQ(check_demo_data(sheet.data(), palette.data(), &problem), c.fault);
    EXPECT_EQ(problem.fault, c.fault);
    if (c.fault == DATA_SHEET_REFUSED) {
      EXPECT_EQ(problem.sheet.frame, c.where);
    }
    if (c.fault == DATA_PALETTE_TOO_BRIGHT) {
      EXPECT_EQ(problem.byte, c.where);
      EXPECT_EQ(problem.value, c.value);
    }
    // Each part alone: a null one is not looked at.
    const DataFault sheet_fault = c.fault == DATA_SHEET_REFUSED ? c.fault : DATA_FITS;
    const DataFault palette_fault = c.fault == DATA_PALETTE_TOO_BRIGHT ? c.fault : DATA_FITS;
    EXPECT_EQ(check_demo_data(sheet.data(), nullptr, &problem), sheet_fault);
    EXPECT_EQ(check_demo_data(nullptr, palette.data(), &problem), palette_fault);
  }
}
