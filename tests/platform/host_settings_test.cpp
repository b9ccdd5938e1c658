// The settings parsed from given values: each refusal's one line, the values accepted, every kind named
// by its name and started at its own pace.
#include <gtest/gtest.h>

#include <string>

#include "demo/host/host.h"
#include "tests/platform/host_fixture.h"

namespace {

// Parses `variables` into a settings record of the test's own; the status, with the line in `message`.
int parse(const HostVariables& variables, HostSettings* settings, std::string* message) {
  // Starts empty, so the string handed back is well defined even if the parser writes no message.
  char text[HOST_MESSAGE_CAPACITY] = "";
  const int status = host_parse_settings(&variables, settings, text, HOST_MESSAGE_CAPACITY);
  *message = text;
  return status;
}

// Each case pairs a set of variables with the complete expected line, so wording, quoting and
// shortening are all fixed by this table. A change to a message in the parser has to be made here
// too.
TEST(HostSettingsParse, RefusesValuesThatDoNotParseWithOneLineNamingTheVariable) {
  // These tails follow the quoted value. They state the accepted ranges, so the cases below probe
  // just outside them: 2147483648 passes, X 640, Y 200, rates 0 and 1001.
  const std::string host = " is not a host; use \"window\" or \"headless\"";
  const std::string passes = " is not a number of passes from 0 to 2147483647";
  const std::string mouse =
      " is not a list of X,Y positions separated by spaces, X from 0 to 639 and Y from 0 to 199";
  const std::string rate = " is not a number of passes per second from 1 to 1000, or \"max\"";
  // 5000 characters with a line break at index 10, to test shortening and the replacement of
  // control bytes together. The expected text keeps 60 characters, 10 sevens, one '?' and 49
  // sevens, and then adds "...".
  std::string long_value(5000, '7');
  long_value[10] = '\n';
  // As many characters as the buffer has bytes, which leaves no room for the terminating null: the
  // shortest path that must be refused. The accepted cases use one character fewer.
  const std::string long_screenshot(SCREENSHOT_PATH_CAPACITY, 'p');
  const std::string long_record(RECORD_PATH_CAPACITY, 'r');
  std::string too_many;
  // The `<=` makes one position more than the script can hold. The remainders keep X below 640 and
  // Y below 200, so each position is valid by itself and only their number can cause the refusal.
  for (int i = 0; i <= MOUSE_SCRIPT_CAPACITY; ++i) too_many += std::to_string(i % 640) + "," + std::to_string(i % 200) + " ";
  // Fields that a case does not name are null, which stands for an unset variable; an empty string
  // is a variable that is set but empty, and it is refused. The c_str() pointers borrow from the
  // strings above, so those must outlive the table.
  const struct {
    HostVariables variables;
    std::string message;
  } cases[] = {
      {{.host = ""}, "SPANDEMO_HOST: \"\"" + host},
      {{.host = "Headless"}, "SPANDEMO_HOST: \"Headless\"" + host},
      {{.host = "headless "}, "SPANDEMO_HOST: \"headless \"" + host},
      {{.host = "sdl"}, "SPANDEMO_HOST: \"sdl\"" + host},
      // The host is named before anything else is looked at.
      {{.host = "sdl", .passes = "x", .screenshot = ""}, "SPANDEMO_HOST: \"sdl\"" + host},
      {{.host = "headless", .passes = ""}, "SPANDEMO_PASSES: \"\"" + passes},
      {{.host = "headless", .passes = "abc"}, "SPANDEMO_PASSES: \"abc\"" + passes},
      {{.host = "headless", .passes = "-1"}, "SPANDEMO_PASSES: \"-1\"" + passes},
      {{.host = "headless", .passes = "+3"}, "SPANDEMO_PASSES: \"+3\"" + passes},
      {{.host = "headless", .passes = " 3"}, "SPANDEMO_PASSES: \" 3\"" + passes},
      {{.host = "headless", .passes = "3 "}, "SPANDEMO_PASSES: \"3 \"" + passes},
      {{.host = "headless", .passes = "10x"}, "SPANDEMO_PASSES: \"10x\"" + passes},
      {{.host = "headless", .passes = "1.5"}, "SPANDEMO_PASSES: \"1.5\"" + passes},
      {{.host = "headless", .passes = "2147483648"}, "SPANDEMO_PASSES: \"2147483648\"" + passes},
      {{.host = "headless", .passes = "99999999999999999999999"},
       "SPANDEMO_PASSES: \"99999999999999999999999\"" + passes},
      {{.host = "headless", .mouse = ""}, "SPANDEMO_MOUSE: \"\"" + mouse},
      {{.host = "headless", .mouse = "   "}, "SPANDEMO_MOUSE: \"   \"" + mouse},
      {{.host = "headless", .mouse = "320"}, "SPANDEMO_MOUSE: \"320\"" + mouse},
      {{.host = "headless", .mouse = "320,"}, "SPANDEMO_MOUSE: \"320,\"" + mouse},
      {{.host = "headless", .mouse = ",100"}, "SPANDEMO_MOUSE: \",100\"" + mouse},
      {{.host = "headless", .mouse = "640,100"}, "SPANDEMO_MOUSE: \"640,100\"" + mouse},
      {{.host = "headless", .mouse = "639,200"}, "SPANDEMO_MOUSE: \"639,200\"" + mouse},
      {{.host = "headless", .mouse = "-1,5"}, "SPANDEMO_MOUSE: \"-1,5\"" + mouse},
      {{.host = "headless", .mouse = "1,-5"}, "SPANDEMO_MOUSE: \"1,-5\"" + mouse},
      {{.host = "headless", .mouse = "320, 100"}, "SPANDEMO_MOUSE: \"320, 100\"" + mouse},
      {{.host = "headless", .mouse = "320,100,5"}, "SPANDEMO_MOUSE: \"320,100,5\"" + mouse},
      {{.host = "headless", .mouse = "320,100x"}, "SPANDEMO_MOUSE: \"320,100x\"" + mouse},
      {{.host = "headless", .mouse = "320,100;0,0"}, "SPANDEMO_MOUSE: \"320,100;0,0\"" + mouse},
      // A control byte is shown as '?', so that the message stays on one line.
      {{.host = "headless", .mouse = "320,100\t0,0"}, "SPANDEMO_MOUSE: \"320,100?0,0\"" + mouse},
      {{.host = "headless", .mouse = "0,0 9,9 abc"}, "SPANDEMO_MOUSE: \"0,0 9,9 abc\"" + mouse},
      // A long value is cut short.
      {{.host = "headless", .mouse = long_value.c_str()},
       "SPANDEMO_MOUSE: \"" + std::string(10, '7') + "?" + std::string(49, '7') + "...\"" + mouse},
      {{.host = "headless", .mouse = too_many.c_str()}, "SPANDEMO_MOUSE: more than 1024 positions"},
      // A host without scripted input refuses them all the same, the default host too.
      {{.host = "window", .passes = "7x"}, "SPANDEMO_PASSES: \"7x\"" + passes},
      {{.host = "window", .mouse = "abc"}, "SPANDEMO_MOUSE: \"abc\"" + mouse},
      {{.passes = "12", .mouse = "abc"}, "SPANDEMO_MOUSE: \"abc\"" + mouse},
      {{.host = "window", .mouse = too_many.c_str()}, "SPANDEMO_MOUSE: more than 1024 positions"},
      {{.host = "headless", .screenshot = ""}, "SPANDEMO_SCREENSHOT: the file name is empty"},
      {{.host = "window", .screenshot = ""}, "SPANDEMO_SCREENSHOT: the file name is empty"},
      {{.screenshot = ""}, "SPANDEMO_SCREENSHOT: the file name is empty"},
      {{.screenshot = long_screenshot.c_str()}, "SPANDEMO_SCREENSHOT: the file name is longer than 4095 bytes"},
      {{.host = "window", .rate = "0"}, "SPANDEMO_RATE: \"0\"" + rate},
      {{.host = "window", .rate = "1001"}, "SPANDEMO_RATE: \"1001\"" + rate},
      {{.host = "headless", .rate = ""}, "SPANDEMO_RATE: \"\"" + rate},
      {{.host = "headless", .rate = "Max"}, "SPANDEMO_RATE: \"Max\"" + rate},
      {{.host = "headless", .rate = "70 "}, "SPANDEMO_RATE: \"70 \"" + rate},
      {{.host = "headless", .rate = "-5"}, "SPANDEMO_RATE: \"-5\"" + rate},
      {{.host = "headless", .rate = "12.5"}, "SPANDEMO_RATE: \"12.5\"" + rate},
      {{.host = "headless", .record = ""}, "SPANDEMO_RECORD: the file name is empty"},
      {{.host = "window", .record = long_record.c_str()}, "SPANDEMO_RECORD: the file name is longer than 4095 bytes"},
  };
  // One record serves all cases. Being static, it keeps the array of positions and the two path
  // buffers off the stack.
  static HostSettings settings;
  for (const auto& c : cases) {
    // The message identifies the case; it is cut to 120 characters to keep the trace of a failure
    // readable.
    SCOPED_TRACE(c.message.substr(0, 120));
    std::string message;
    // Both checks are EXPECT, so one wrong case does not hide the results of those after it.
    EXPECT_EQ(parse(c.variables, &settings, &message), HOST_BAD_SETTING);
    EXPECT_EQ(message, c.message);
  }
}

// Each row gives the variables and then the whole record expected from them, defaults included.
// With nothing set that is the window kind, 1 pass, the single position 320,100 and a rate of 70;
// the headless kind differs in its rate, which is unpaced.
TEST(HostSettingsParse, AcceptedValuesGiveTheirSettings) {
  std::string full;
  // Exactly as many positions as fit, with `<` where the refusal test has `<=`. The space after
  // the last one must not count as another position. With a capacity of 1024 the last index is
  // 1023, which gives X 383 and Y 23.
  for (int i = 0; i < MOUSE_SCRIPT_CAPACITY; ++i) full += std::to_string(i % 640) + "," + std::to_string(i % 200) + " ";
  // The longest path that fits: one byte of the buffer is left for the terminating null.
  const std::string longest_path(SCREENSHOT_PATH_CAPACITY - 1, 'p');
  // Numbers are read as decimal whatever zeros they start with: "007,008" gives 7 and 8, although
  // 008 would not be a valid octal number. Spaces before, between and after positions are skipped,
  // however many there are.
  const struct {
    HostVariables variables;
    const char* kind;
    uint32_t passes;
    int mouse_count;
    MousePosition first, last;
    uint32_t rate;
    const char* screenshot;  // the path, or null when none is asked for
    const char* record;
  } cases[] = {
      {{}, "window", 1, 1, {320, 100}, {320, 100}, 70, nullptr, nullptr},
      {{.host = "window"}, "window", 1, 1, {320, 100}, {320, 100}, 70, nullptr, nullptr},
      {{.host = "headless"}, "headless", 1, 1, {320, 100}, {320, 100}, RATE_UNPACED, nullptr, nullptr},
      {{.host = "headless", .passes = "0", .mouse = "0,0"}, "headless", 0, 1, {0, 0}, {0, 0}, RATE_UNPACED, nullptr,
       nullptr},
      {{.host = "headless", .passes = "10", .mouse = "639,199"}, "headless", 10, 1, {639, 199}, {639, 199},
       RATE_UNPACED, nullptr, nullptr},
      {{.host = "headless", .passes = "007", .mouse = "007,008"}, "headless", 7, 1, {7, 8}, {7, 8}, RATE_UNPACED,
       nullptr, nullptr},
      {{.host = "headless", .passes = "2147483647", .mouse = "1,2 3,4"}, "headless", 2147483647u, 2, {1, 2}, {3, 4},
       RATE_UNPACED, nullptr, nullptr},
      {{.host = "headless", .passes = "11", .mouse = "  320,100   0,0 639,199 "}, "headless", 11, 3, {320, 100},
       {639, 199}, RATE_UNPACED, nullptr, nullptr},
      {{.host = "headless", .mouse = full.c_str()}, "headless", 1, MOUSE_SCRIPT_CAPACITY, {0, 0},
       {(MOUSE_SCRIPT_CAPACITY - 1) % 640, (MOUSE_SCRIPT_CAPACITY - 1) % 200}, RATE_UNPACED, nullptr, nullptr},
      // The scripted input is the headless host's: a window checks it and keeps its own defaults.
      {{.host = "window", .passes = "12", .mouse = "5,6 7,8"}, "window", 1, 1, {320, 100}, {320, 100}, 70, nullptr,
       nullptr},
      {{.host = "headless", .rate = "1"}, "headless", 1, 1, {320, 100}, {320, 100}, 1, nullptr, nullptr},
      {{.host = "window", .rate = "1000"}, "window", 1, 1, {320, 100}, {320, 100}, 1000, nullptr, nullptr},
      {{.host = "window", .rate = "max", .record = "run.gif"}, "window", 1, 1, {320, 100}, {320, 100}, RATE_UNPACED,
       nullptr, "run.gif"},
      {{.host = "headless", .screenshot = "shot.png", .rate = "35", .record = "run.gif"}, "headless", 1, 1,
       {320, 100}, {320, 100}, 35, "shot.png", "run.gif"},
      {{.screenshot = longest_path.c_str()}, "window", 1, 1, {320, 100}, {320, 100}, 70, longest_path.c_str(),
       nullptr},
  };
  // The record is deliberately not cleared between cases, so a parse must set every field checked
  // below. The window case that follows the full script, for example, expects a count of 1 again
  // and not the 1024 positions left by the case before it.
  static HostSettings settings;
  for (const auto& c : cases) {
    const HostVariables& v = c.variables;
    // Unset variables are null, and building a std::string from null is undefined, so each is
    // tested first. The mouse script is cut to 40 characters because the full one runs to
    // thousands.
    SCOPED_TRACE(testing::Message() << "HOST=" << (v.host ? v.host : "(unset)") << " PASSES="
                                    << (v.passes ? v.passes : "(unset)") << " MOUSE="
                                    << (v.mouse ? std::string(v.mouse).substr(0, 40) : "(unset)")
                                    << " RATE=" << (v.rate ? v.rate : "(unset)"));
    std::string message;
    // On a refusal the test ends here, with the parser's line as the reason, and the fields are
    // not compared.
    ASSERT_EQ(parse(v, &settings, &message), HOST_OK) << message;
    // Compares addresses: the setting must point at the entry in HOST_KINDS itself, not at a copy
    // of it.
    EXPECT_EQ(settings.kind, kind_named(c.kind));
    EXPECT_EQ(settings.passes, c.passes);
    // This must be an ASSERT, because the count is used below to index the last position; a wrong
    // count could read outside the array.
    ASSERT_EQ(settings.mouse_count, c.mouse_count);
    EXPECT_EQ(settings.mouse[0].x, c.first.x);
    EXPECT_EQ(settings.mouse[0].y, c.first.y);
    EXPECT_EQ(settings.mouse[c.mouse_count - 1].x, c.last.x);
    EXPECT_EQ(settings.mouse[c.mouse_count - 1].y, c.last.y);
    EXPECT_EQ(settings.rate, c.rate);
    // The flag and the path are checked separately. When no file is asked for, the path must be
    // the empty string too, even if the case before left one: the last case expects no record path
    // right after a case that set "run.gif".
    EXPECT_EQ(settings.screenshot, c.screenshot != nullptr);
    EXPECT_STREQ(settings.screenshot_path, c.screenshot != nullptr ? c.screenshot : "");
    EXPECT_EQ(settings.record, c.record != nullptr);
    EXPECT_STREQ(settings.record_path, c.record != nullptr ? c.record : "");
  }
}

// Goes through the table itself, so a kind added to HOST_KINDS is covered without a change here:
// its name must select that very entry, and with no rate given its default_rate must be used.
TEST(HostSettingsParse, EveryKindIsNamedByItsNameAndStartsAtItsOwnPace) {
  // Keeps the loop below from passing merely because the table is empty or has a single entry.
  ASSERT_GE(HOST_KIND_COUNT, 2);
  static HostSettings settings;
  for (int i = 0; i < HOST_KIND_COUNT; ++i) {
    SCOPED_TRACE(HOST_KINDS[i].name);
    std::string message;
    ASSERT_EQ(parse({.host = HOST_KINDS[i].name}, &settings, &message), HOST_OK) << message;
    // Two entries with the same name would fail here, since one name can select only one address.
    EXPECT_EQ(settings.kind, &HOST_KINDS[i]);
    EXPECT_EQ(settings.rate, HOST_KINDS[i].default_rate);
  }
  // Fixes the two known rates by name, because the loop only compares the table with itself.
  // kind_named returns null for a name it does not find, so renaming either kind means changing
  // these lines as well.
  EXPECT_EQ(kind_named("window")->default_rate, DISPLAY_REFRESH_RATE);
  EXPECT_EQ(kind_named("headless")->default_rate, RATE_UNPACED);
}

}  // namespace
