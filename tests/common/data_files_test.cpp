// The demo's data files table (common/data_files.h) as the build reads it from the header and as
// print_frame_table exports it for the scripts and pages: the same names, frames and sizes everywhere.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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
