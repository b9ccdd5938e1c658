// Names as messages show them: control bytes as '?', every other byte as it is, a name too long for its
// buffer cut so that the cut shows.
#include <gtest/gtest.h>

#include <string>

#include "common/shown_name.h"

namespace {

TEST(ShownName, ControlBytesBecomeQuestionMarksAndOtherBytesStay) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"frame0.pcx", "frame0.pcx"},
      {"", ""},
      {"no\nsuch.pcx", "no?such.pcx"},
      {std::string("\x01\x1f\x20\x7e\x7f", 5), "?? ~?"},
      // Bytes from 0x80 up belong to UTF-8 names and stay.
      {"caf\xc3\xa9 \xe2\x80\xa8.pcx", "caf\xc3\xa9 \xe2\x80\xa8.pcx"},
  };
  for (const auto& c : cases) {
    char shown[SHOWN_NAME_CAPACITY];
    show_name(c.name.c_str(), shown, sizeof shown);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(ShownName, NameThatDoesNotFitIsCutAndEndsInDots) {
  const std::string longest(SHOWN_NAME_CAPACITY - 1, 'a');
  static char shown[SHOWN_NAME_CAPACITY];
  show_name(longest.c_str(), shown, sizeof shown);
  EXPECT_EQ(shown, longest);
  const std::string longer = longest + "\n";
  show_name(longer.c_str(), shown, sizeof shown);
  EXPECT_EQ(shown, std::string(SHOWN_NAME_CAPACITY - 4, 'a') + "...");
  char small[8];
  show_name("abcdefgh", small, sizeof small);
  EXPECT_STREQ(small, "abcd...");
  show_name("abcdefg", small, sizeof small);
  EXPECT_STREQ(small, "abcdefg");
}

}  // namespace
