// The PC keyboard's keys: found alike by the window's scancode and the page's code, no two sharing one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "demo/host/pc/pc_keys.h"

namespace {

// Both lookups must return the same pointer, not just equal contents, so a row passes only when
// the two names lead to one table entry.
TEST(PcKeys, TheWindowsScancodeAndThePagesCodeFindTheSameKey) {
  const struct {
    SDL_Scancode scancode;
    const char* dom_code;
    unsigned modifiers;
    // Scan code in the high byte, character in the low one: 0x1E61 is scan 0x1E with 'a' (0x61).
    // The low byte is 0 where the key gives no character, as for Shift+Tab, 0x0F00.
    uint16_t word;
  } cases[] = {
      {SDL_SCANCODE_A, "KeyA", 0, 0x1E61},
      {SDL_SCANCODE_M, "KeyM", PC_KEY_CAPS, 0x324D},
      {SDL_SCANCODE_0, "Digit0", PC_KEY_SHIFT, 0x0B29},
      {SDL_SCANCODE_APOSTROPHE, "Quote", PC_KEY_SHIFT, 0x2822},
      {SDL_SCANCODE_GRAVE, "Backquote", 0, 0x2960},
      {SDL_SCANCODE_BACKSLASH, "Backslash", 0, 0x2B5C},
      {SDL_SCANCODE_SLASH, "Slash", PC_KEY_SHIFT, 0x353F},
      {SDL_SCANCODE_ESCAPE, "Escape", 0, 0x011B},
      {SDL_SCANCODE_TAB, "Tab", PC_KEY_SHIFT, 0x0F00},
      {SDL_SCANCODE_KP_ENTER, "NumpadEnter", 0, 0x1C0D},
      {SDL_SCANCODE_F12, "F12", 0, 0x8600},
      {SDL_SCANCODE_DELETE, "Delete", 0, 0x5300},
      {SDL_SCANCODE_UP, "ArrowUp", 0, 0x4800},
      {SDL_SCANCODE_PAGEDOWN, "PageDown", PC_KEY_ALT, 0x5100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dom_code);
    const PcKey* key = pc_key_for_dom_code(c.dom_code);
    ASSERT_NE(key, nullptr);
    // SDL numbers its scancodes by USB HID keyboard usage, so one goes in as the usage without
    // translation.
    EXPECT_EQ(pc_key_for_usage(c.scancode), key);
    EXPECT_EQ(pc_key_word(key, c.modifiers), c.word);
  }
  // Keys that give the buffer nothing: modifiers alone and keys the PC keyboard lacks.
  for (const char* code : {"ShiftLeft", "CapsLock", "MetaLeft", "F13", "IntlBackslash", "keya", ""}) {
    // "keya" shows that the match is case-sensitive.
    EXPECT_EQ(pc_key_for_dom_code(code), nullptr) << code;
  }
  EXPECT_EQ(pc_key_for_usage(SDL_SCANCODE_LSHIFT), nullptr);
  // A null key gives word 0, so a failed lookup can be passed straight on.
  EXPECT_EQ(pc_key_word(nullptr, 0), 0);
}

TEST(PcKeys, NoTwoKeysShareAUsageOrAName) {
  for (int i = 0; i < PC_KEY_COUNT; ++i) {
    EXPECT_NE(PC_KEYS[i].scan, 0) << PC_KEYS[i].dom_code;
    // Starting at i + 1 compares each pair once and no key with itself.
    for (int j = i + 1; j < PC_KEY_COUNT; ++j) {
      EXPECT_NE(PC_KEYS[i].usage, PC_KEYS[j].usage) << PC_KEYS[i].dom_code << " and " << PC_KEYS[j].dom_code;
      EXPECT_STRNE(PC_KEYS[i].dom_code, PC_KEYS[j].dom_code);
    }
  }
}

}  // namespace
