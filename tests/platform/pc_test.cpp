// The emulated PC and the five services over it, with the null host: the DAC's write ports, mode sets,
// the mouse driver's position call and the BIOS keyboard buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "demo/machine/pc/pc.h"
#include "demo/platform/services.h"

namespace {

// Every test starts from a freshly powered-on machine.
class PcTest : public ::testing::Test {
 protected:
  // The tests share the global machine, so each one resets it. The mouse globals lie outside pc
  // and are zeroed separately; the test of their values before the first poll relies on that.
  void SetUp() override {
    pc_power_on();
    mouse_x = 0;
    mouse_y = 0;
  }
};

using DacPorts = PcTest;

// Seven bytes from index 10: 1, 2, 3 fill entry 10, 4, 5, 6 fill entry 11, and 7 becomes the red
// of entry 12, which leaves the index at 12 and the phase at 1, waiting for green.
TEST_F(DacPorts, DataWritesFillRedGreenBlueThenAdvance) {
  port_out(PORT_DAC_WRITE_INDEX, 10);
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
  for (uint8_t b : bytes) port_out(PORT_DAC_DATA, b);
  EXPECT_EQ(pc.video.dac[10][0], 1);
  EXPECT_EQ(pc.video.dac[10][1], 2);
  EXPECT_EQ(pc.video.dac[10][2], 3);
  EXPECT_EQ(pc.video.dac[11][0], 4);
  EXPECT_EQ(pc.video.dac[11][2], 6);
  EXPECT_EQ(pc.video.dac[12][0], 7);
  EXPECT_EQ(pc.video.dac_write_index, 12);
  EXPECT_EQ(pc.video.dac_write_phase, 1);
}

TEST_F(DacPorts, KeepsTheLowSixBits) {
  const struct {
    uint8_t written;
    // The stored value is the written one & 63: 200 is 128 + 64 + 8, so 8 stays, and 64 becomes 0.
    uint8_t stored;
  } cases[] = {{0, 0}, {63, 63}, {64, 0}, {200, 8}, {255, 63}, {0x80 | 21, 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "written " << int{c.written});
    // Three data writes move the index on to entry 8, so each case has to select entry 7 again.
    port_out(PORT_DAC_WRITE_INDEX, 7);
    port_out(PORT_DAC_DATA, c.written);
    port_out(PORT_DAC_DATA, c.written);
    port_out(PORT_DAC_DATA, c.written);
    EXPECT_EQ(pc.video.dac[7][0], c.stored);
    EXPECT_EQ(pc.video.dac[7][2], c.stored);
  }
}

// Two data bytes leave the phase at blue. Were it kept across the index write, 33 would land in
// the blue of entry 9. The half-written entry 5 keeps its two bytes, so each component is stored
// as it arrives, without waiting for the third.
TEST_F(DacPorts, WriteIndexRestartsAtRed) {
  port_out(PORT_DAC_WRITE_INDEX, 5);
  port_out(PORT_DAC_DATA, 11);
  port_out(PORT_DAC_DATA, 12);  // entry 5 left half written
  port_out(PORT_DAC_WRITE_INDEX, 9);
  port_out(PORT_DAC_DATA, 33);
  EXPECT_EQ(pc.video.dac[9][0], 33);
  EXPECT_EQ(pc.video.dac[5][0], 11);
  EXPECT_EQ(pc.video.dac[5][1], 12);
  EXPECT_EQ(pc.video.dac_write_phase, 1);
}

TEST_F(DacPorts, IndexWrapsFromTheLastEntryToTheFirst) {
  port_out(PORT_DAC_WRITE_INDEX, 255);
  for (uint8_t b : {1, 2, 3, 4}) port_out(PORT_DAC_DATA, b);
  EXPECT_EQ(pc.video.dac[255][2], 3);
  EXPECT_EQ(pc.video.dac[0][0], 4);
}

TEST_F(DacPorts, LoadPaletteFillsEveryEntryFromTheFirstWhereverTheIndexWas) {
  uint8_t block[PALETTE_ENTRIES * 3];
  // The cast wraps the values at 256, so many exceed 63 and the comparison below covers the
  // masking as well as the order.
  for (int i = 0; i < PALETTE_ENTRIES * 3; ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
  block[0] = 63;
  block[1] = 200;
  // If load_palette did not write the index itself, its first byte would go to the green of entry
  // 99.
  port_out(PORT_DAC_WRITE_INDEX, 99);  // an index and a phase left elsewhere beforehand
  port_out(PORT_DAC_DATA, 1);

  load_palette(block);

  for (int i = 0; i < PALETTE_ENTRIES * 3; ++i) {
    SCOPED_TRACE(i);
    // Byte i belongs to entry i / 3, component i % 3: byte 5 is the blue of entry 1.
    ASSERT_EQ(pc.video.dac[i / 3][i % 3], block[i] & DAC_MAX);
  }
  EXPECT_EQ(pc.video.dac[0][0], 63);
  EXPECT_EQ(pc.video.dac[0][1], 8);  // 200 reaches the DAC unscaled, which keeps its low six bits
  EXPECT_EQ(pc.video.dac_write_index, 0);  // exactly 768 data writes: 256 entries later, back at the first
  EXPECT_EQ(pc.video.dac_write_phase, 0);
}

using ModeSet = PcTest;

// Puts something everywhere a mode set should clear or reset.
void dirty_the_display() {
  std::memset(pc.video.frame, 0x5A, sizeof pc.video.frame);
  port_out(PORT_DAC_WRITE_INDEX, 0);
  for (int i = 0; i < PALETTE_ENTRIES * 3; ++i) port_out(PORT_DAC_DATA, 17);
  // Leaves index 30 and phase 1, so that a mode set which restores only the colours still fails
  // dac_is_default.
  port_out(PORT_DAC_WRITE_INDEX, 30);
  port_out(PORT_DAC_DATA, 1);
}

// True when the DAC holds the default colours and its write state is reset.
bool dac_is_default() {
  // Checks the colours through memory and not by reading ports, so the check itself leaves the
  // write index and phase untouched.
  for (int entry = 0; entry < PALETTE_ENTRIES; ++entry) {
    uint8_t rgb[3];
    vga_default_colour(entry, rgb);
    if (std::memcmp(rgb, pc.video.dac[entry], 3) != 0) return false;
  }
  return pc.video.dac_write_index == 0 && pc.video.dac_write_phase == 0;
}

TEST_F(ModeSet, EachServiceSetsItsModeClearsTheDisplayAndResetsTheDac) {
  for (const bool graphics : {true, false}) {
    SCOPED_TRACE(graphics ? "set_graphics_mode" : "set_text_mode");
    // Dirtied again for each service; otherwise the second would find the display already cleared
    // by the first and prove nothing.
    dirty_the_display();
    if (graphics) {
      set_graphics_mode();
    } else {
      set_text_mode();
    }
    EXPECT_EQ(pc.video.mode, graphics ? MODE_GRAPHICS_13H : MODE_TEXT_03H);
    // ASSERT stops at the first wrong byte instead of reporting thousands.
    for (int i = 0; i < SCREEN_BYTES; ++i) ASSERT_EQ(pc.video.frame[i], 0) << "byte " << i;
    EXPECT_TRUE(dac_is_default());
  }
}

// The two names must share one address, before and after a mode set: a write to the last byte
// through one is read back through the other.
TEST_F(ModeSet, DisplayFrameIsTheModeThirteenFrame) {
  EXPECT_EQ(display_frame, pc.video.frame);
  set_graphics_mode();
  display_frame[SCREEN_BYTES - 1] = 9;
  EXPECT_EQ(pc.video.frame[SCREEN_BYTES - 1], 9);
}

// The hue rings are 24 entries long, with blue, magenta, red, yellow, green and cyan four apart
// from entry 32. Three rings of falling saturation (32, 56, 80) make a group of 72, and darker
// groups start at 104 and 176. The last ends at 32 + 3 * 72 - 1 = 247, which leaves 248 to 255
// black.
TEST(DefaultPalette, HasTheEgaColoursGreysHueRingsAndBlackTail) {
  const struct {
    int entry;
    uint8_t r, g, b;
  } cases[] = {
      {0, 0, 0, 0},       {1, 0, 0, 42},      {6, 42, 21, 0},     {7, 42, 42, 42},   {8, 21, 21, 21},
      {15, 63, 63, 63},   {16, 0, 0, 0},      {31, 63, 63, 63},   {32, 0, 0, 63},    {36, 63, 0, 63},
      {40, 63, 0, 0},     {44, 63, 63, 0},    {48, 0, 63, 0},     {52, 0, 63, 63},   {55, 0, 16, 63},
      {56, 31, 31, 63},   {80, 45, 45, 63},   {104, 0, 0, 28},    {176, 0, 0, 16},   {247, 11, 12, 16},
      {248, 0, 0, 0},     {255, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.entry);
    uint8_t rgb[3];
    vga_default_colour(c.entry, rgb);
    EXPECT_EQ(rgb[0], c.r);
    EXPECT_EQ(rgb[1], c.g);
    EXPECT_EQ(rgb[2], c.b);
  }
  uint8_t previous[3];
  vga_default_colour(16, previous);
  for (int entry = 17; entry < 32; ++entry) {  // the grey ramp rises
    uint8_t rgb[3];
    vga_default_colour(entry, rgb);
    // Red alone is compared with the entry before; the next check, that all three components are
    // equal, extends the rise to green and blue.
    EXPECT_GT(rgb[0], previous[0]) << entry;
    EXPECT_TRUE(rgb[0] == rgb[1] && rgb[1] == rgb[2]) << entry;
    std::memcpy(previous, rgb, 3);
  }
}

// A plain shift by two would give 128 for 32 and stop at 252 for 63; the widening has to reach 255
// so that full intensity is full white. Bits above the low six are ignored, so 200 counts as 8.
TEST(DacWidening, SixBitsBecomeEightWithFullAtTheTop) {
  EXPECT_EQ(dac_to_8_bits(0), 0);
  EXPECT_EQ(dac_to_8_bits(1), 4);
  EXPECT_EQ(dac_to_8_bits(32), 130);
  EXPECT_EQ(dac_to_8_bits(63), 255);
  EXPECT_EQ(dac_to_8_bits(200), dac_to_8_bits(8));
}

using MouseDriver = PcTest;

// The driver's horizontal range is 0 to 639 for a screen 320 pixels wide, so two positions share a
// pixel: 638 and 639 both give 319, and 1 rounds down to 0.
TEST_F(MouseDriver, PollHalvesTheHorizontalPositionAndKeepsTheVertical) {
  const struct {
    int32_t h, v;
    int16_t x, y;
  } cases[] = {{639, 199, 319, 199}, {638, 0, 319, 0}, {1, 1, 0, 1}, {0, 100, 0, 100}, {320, 100, 160, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
    pc.mouse.raw_x = c.h;
    pc.mouse.raw_y = c.v;
    poll_mouse();
    EXPECT_EQ(mouse_x, c.x);
    EXPECT_EQ(mouse_y, c.y);
  }
}

// Clamping has to come before the narrowing to 16 bits: -5 narrowed first would be 65531 and clamp
// to 639 instead of 0.
TEST_F(MouseDriver, ReportsPositionsClampedToItsRange) {
  const struct {
    int32_t raw_x, raw_y;
    uint16_t h, v;
  } cases[] = {{-5, -1, 0, 0}, {640, 200, 639, 199}, {100000, 50, 639, 50}, {17, -300, 17, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw_x << "," << c.raw_y);
    pc.mouse.raw_x = c.raw_x;
    pc.mouse.raw_y = c.raw_y;
    // 1234 lies outside both ranges, so an output that is never written shows up as a failure.
    uint16_t h = 1234, v = 1234;
    int33_get_position(&h, &v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(v, c.v);
  }
}

// Power-on centres the driver's own position, but the globals change only when poll_mouse copies
// it, halved, into them.
TEST_F(MouseDriver, StartsAtTheCentreAndGlobalsStayZeroUntilTheFirstPoll) {
  EXPECT_EQ(mouse_x, 0);
  EXPECT_EQ(mouse_y, 0);
  poll_mouse();
  EXPECT_EQ(mouse_x, 160);
  EXPECT_EQ(mouse_y, 100);
}

using Keyboard = PcTest;

TEST_F(Keyboard, KeyPendingIsZeroWhenEmpty) {
  EXPECT_EQ(key_pending(), 0);
  EXPECT_EQ(key_pending(), 0);
}

// The oldest code is the one reported: KEY_ESC, pushed second, stays hidden behind 0x1E61, and the
// count remains 2.
TEST_F(Keyboard, KeyPendingGivesTheWaitingCodeOnEveryCallAndNeverRemovesIt) {
  ASSERT_TRUE(bios_key_push(0x1E61));
  ASSERT_TRUE(bios_key_push(KEY_ESC));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(key_pending(), 0x1E61) << "call " << i;
  EXPECT_EQ(pc.keys.count, 2);
}

// Zero means an empty buffer, so a waiting code 0 is reported as -1. Codes from 0x8000 up come out
// negative, 0xE00D as -8179, so a caller must test for nonzero, not for greater than zero.
TEST_F(Keyboard, KeyPendingGivesMinusOneForCodeZeroAndSignedCodesAsTheyAre) {
  const struct {
    uint16_t code;
    int16_t result;
  } cases[] = {{0x0000, -1}, {0xE00D, static_cast<int16_t>(0xE00D)}, {0x011B, 0x011B}, {0x4800, 0x4800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    // Empties the buffer; without it the first row's code would stay the oldest and be reported
    // for every row.
    pc_power_on();
    bios_key_push(c.code);
    EXPECT_EQ(key_pending(), c.result);
    EXPECT_NE(key_pending(), 0);
  }
}

// A push to a full buffer returns false and drops the new code; the fifteen already held keep
// their slots, oldest in slot 0.
TEST_F(Keyboard, BufferHoldsFifteenKeystrokesAndForgetsMore) {
  for (int i = 0; i < KEY_BUFFER_CAPACITY; ++i) ASSERT_TRUE(bios_key_push(static_cast<uint16_t>(0x100 + i)));
  EXPECT_FALSE(bios_key_push(0x2222));
  EXPECT_EQ(pc.keys.count, KEY_BUFFER_CAPACITY);
  for (int i = 0; i < KEY_BUFFER_CAPACITY; ++i) EXPECT_EQ(pc.keys.codes[i], 0x100 + i) << "slot " << i;
  EXPECT_EQ(key_pending(), 0x100);  // the oldest, still waiting
}

// A key pressed before a mode switch must still be waiting after it, unlike the frame and the DAC,
// which a mode set resets.
TEST_F(Keyboard, ModeSetsLeaveTheBufferAlone) {
  bios_key_push(KEY_ESC);
  set_graphics_mode();
  set_text_mode();
  EXPECT_EQ(key_pending(), KEY_ESC);
}

}  // namespace
