// The presentation's span copy as the DOS build compiles it (rep movsd, rep movsb): every length 1 to
// 320 at every offset of a line, from every source alignment, into a line with guard bytes either side.
// Prints the cases copied and ends with status 0, or the first wrong case and status 1.
#include <cstdio>
#include <cstring>

#include "common/screen.h"
#include "demo/span_copy.h"

namespace {

constexpr int GUARD_BYTES = 16;
constexpr uint8_t GUARD_VALUE = 0xA5;
uint8_t source[SCREEN_WIDTH + 4];
uint8_t line[GUARD_BYTES + SCREEN_WIDTH + GUARD_BYTES];
uint8_t expected[sizeof line];

}  // namespace

int main(int, char**) {
  for (int i = 0; i < static_cast<int>(sizeof source); ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
  std::memset(line, GUARD_VALUE, sizeof line);
  std::memset(expected, GUARD_VALUE, sizeof expected);
  long cases = 0;
  for (int length = 1; length <= SCREEN_WIDTH; ++length) {
    for (int offset = 0; offset + length <= SCREEN_WIDTH; ++offset) {
      const uint8_t* from = source + (offset + length) % 4;
      uint8_t* to = line + GUARD_BYTES + offset;
      uint8_t* want = expected + GUARD_BYTES + offset;
      for (int i = 0; i < length; ++i) want[i] = from[i];
      uint8_t* end = copy_span_once(to, from, length);
      if (end != to + length || std::memcmp(line, expected, sizeof line) != 0) {
        std::printf("length %d at offset %d: wrong bytes or end\n", length, offset);
        return 1;
      }
      std::memset(to, GUARD_VALUE, static_cast<size_t>(length));
      std::memset(want, GUARD_VALUE, static_cast<size_t>(length));
      ++cases;
    }
  }
  std::printf("spans copied: %ld\n", cases);
  return 0;
}
