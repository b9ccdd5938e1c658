// The DOS C library's pure parts, built natively: the formatter against the host's snprintf, copies that
// overlap, the words for the error numbers against the host's, and the 8.3 rule of names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <vector>

#include "tests/common/store_tally.h"

// Every store of the DOS copies and fills is counted per byte of the watched block, then made.
namespace {

StoreTally store_tally;

void libc_store(unsigned char* to, const void* value, size_t size) { tally_store(&store_tally, to, value, size); }

}  // namespace

#define LIBC_STORE_WORD(to, word)            \
  do {                                       \
    const uint32_t stored_word = (word);     \
    libc_store((to), &stored_word, 4);       \
  } while (false)
#define LIBC_STORE_BYTE(to, byte)                                        \
  do {                                                                   \
    const unsigned char stored_byte = static_cast<unsigned char>(byte); \
    libc_store((to), &stored_byte, 1);                                   \
  } while (false)
#define LIBC_NAME(name) dos_##name
#include "dos/libc/format.cpp"
#include "dos/libc/names.cpp"
#include "dos/libc/string.cpp"

namespace {

// Formats through the DOS formatter; the refused directive, if any, in `refused`.
int dos_format(char* out, size_t size, char refused[DIRECTIVE_TEXT_CAPACITY], const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = format_text(out, size, format, arguments, refused);
  va_end(arguments);
  return length;
}

// A macro, so that one argument list can be expanded for both libraries and printed on failure;
// the arguments are therefore evaluated twice.
#define EXPECT_SAME_FORMAT(...)                                                    \
  do {                                                                             \
    char want[128];                                                                \
    char have[128];                                                                \
    char refused[DIRECTIVE_TEXT_CAPACITY];                                         \
    const int want_length = std::snprintf(want, sizeof want, __VA_ARGS__);         \
    const int have_length = dos_format(have, sizeof have, refused, __VA_ARGS__);  \
    EXPECT_EQ(have_length, want_length) << #__VA_ARGS__;                           \
    EXPECT_STREQ(have, want) << #__VA_ARGS__;                                      \
  } while (false)

TEST(DosFormat, DirectivesMatchTheHostLibrary) {
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, and its
  // negation would have a wider type than %d expects.
  EXPECT_SAME_FORMAT("%d %i %d %d", 0, -7, 2147483647, -2147483647 - 1);
  EXPECT_SAME_FORMAT("%u %lu %llu %zu", 4294967295u, 123456789ul, 18446744073709551615ull, static_cast<size_t>(99));
  EXPECT_SAME_FORMAT("%ld %lld", -5l, -9223372036854775807ll - 1);
  EXPECT_SAME_FORMAT("%x %X %08x %-6X|", 0xbeefu, 0xbeefu, 0x1au, 0xabu);
  // A minus flag overrides the zero flag, and zeros go after the sign: -42 in %05d gives -0042.
  EXPECT_SAME_FORMAT("[%5d] [%-5d] [%05d] [%-05d] [%05d]", 42, 42, 42, 42, -42);
  // A precision sets the least number of digits and disables the zero flag, so %06.3d of 7 is
  // three spaces and 007; %.0d of 0 prints no digits.
  EXPECT_SAME_FORMAT("[%.3d] [%6.3d] [%06.3d] [%.0d] [%.0d]", 7, -7, 7, 0, 3);
  // A negative width taken from an argument means left alignment: -6 with 3 gives 3 and five
  // spaces.
  EXPECT_SAME_FORMAT("[%*d] [%-*d] [%*d] [%.*d]", 6, 1, 6, 2, -6, 3, 4, 5);
  EXPECT_SAME_FORMAT("[%s] [%8s] [%-8s] [%.2s] [%*.*s]", "name", "name", "name", "name", 5, 3, "abcdef");
  EXPECT_SAME_FORMAT("[%c] [%3c] [%-3c] 100%%", 'a', 'b', 'c');
  EXPECT_SAME_FORMAT("%0*u%s", 6, 42u, ".TMP");
}

TEST(DosFormat, CutsShortButCountsTheWhole) {
  char out[8];
  char refused[DIRECTIVE_TEXT_CAPACITY];
  // The whole text, abcdef-12345, has 12 characters; eight bytes hold seven of them and the
  // terminator.
  EXPECT_EQ(dos_format(out, sizeof out, refused, "%s-%d", "abcdef", 12345), 12);
  EXPECT_STREQ(out, "abcdef-");
  EXPECT_EQ(dos_format(out, 1, refused, "%d", 5), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(dos_format(nullptr, 0, refused, "%d", 5), 1);
}

TEST(DosFormat, RefusesDirectivesItDoesNotKnow) {
  // Expected results are fixed here because the host accepts several of these formats.
  const char* const formats[] = {"%f", "%5.2f", "%p", "%ls", "%hd", "%+d", "%#x", "%n", "%", "%5%"};
  for (const char* format : formats) {
    char out[32];
    char refused[DIRECTIVE_TEXT_CAPACITY];
    EXPECT_EQ(dos_format(out, sizeof out, refused, format, 1.0), -1) << format;
    EXPECT_EQ(refused[0], '%') << format;
  }
  char out[32];
  char refused[DIRECTIVE_TEXT_CAPACITY];
  // The accepted %d comes first, so this shows that only the failing directive is reported,
  // complete with width and precision.
  dos_format(out, sizeof out, refused, "x %d %5.2f y", 1, 2.0);
  EXPECT_STREQ(refused, "%5.2f");
}

// Each byte of a copy between offsets of one block, overlapping either way, against a byte-wise model.
TEST(DosMemory, MoveOverlapsBothWaysAtEveryAlignment) {
  for (size_t from = 0; from < 9; ++from) {
    for (size_t to = 0; to < 9; ++to) {
      for (size_t size : {0u, 1u, 3u, 4u, 5u, 17u, 40u}) {
        unsigned char block[64];
        unsigned char want[64];
        // Multiplying by an odd number keeps all 64 bytes distinct, so any misplaced byte is
        // noticed.
        for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
        std::memcpy(want, block, sizeof want);
        unsigned char copy[64];
        // Going through a separate array keeps the expected result free of overlap effects.
        for (size_t i = 0; i < size; ++i) copy[i] = want[from + i];
        for (size_t i = 0; i < size; ++i) want[to + i] = copy[i];
        dos_memmove(block + to, block + from, size);
        ASSERT_EQ(std::memcmp(block, want, sizeof block), 0) << "from " << from << " to " << to << " size " << size;
      }
    }
  }
}

TEST(DosMemory, CopyAndFillTouchOnlyTheirBytes) {
  for (size_t to = 0; to < 8; ++to) {
    for (size_t size : {0u, 1u, 2u, 7u, 8u, 13u}) {
      unsigned char block[32];
      std::memset(block, 0xEE, sizeof block);
      const unsigned char source[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
      // Starting at source + 1 varies the alignment of the two pointers relative to each other;
      // 0xEE occurs nowhere in the source, so stray writes stand out.
      dos_memcpy(block + to, source + 1, size);
      for (size_t i = 0; i < sizeof block; ++i) {
        ASSERT_EQ(block[i], i >= to && i < to + size ? source[1 + i - to] : 0xEE) << to << " " << size << " " << i;
      }
      dos_memset(block + to, 0x11, size);
      for (size_t i = 0; i < sizeof block; ++i) ASSERT_EQ(block[i], i >= to && i < to + size ? 0x11 : 0xEE);
    }
  }
}

// memcpy, memmove either way over overlapping bytes, and memset store each destination byte once and no
// other byte: video memory must see no byte twice. A move onto its own bytes stores nothing.
TEST(DosMemory, CopiesAndFillsStoreEachDestinationByteOnce) {
  struct Call {
    const char* name;
    void (*call)(unsigned char* block, size_t to, size_t from, size_t size);
  };
  const Call calls[] = {
      {"memcpy", [](unsigned char* b, size_t to, size_t from, size_t size) { dos_memcpy(b + to, b + 64 + from, size); }},
      {"memmove", [](unsigned char* b, size_t to, size_t from, size_t size) { dos_memmove(b + to, b + from, size); }},
      {"memset", [](unsigned char* b, size_t to, size_t, size_t size) { dos_memset(b + to, 0x5A, size); }},
  };
  for (const Call& c : calls) {
    for (size_t from = 0; from < 12; ++from) {
      for (size_t to = 0; to < 12; ++to) {
        for (size_t size = 0; size <= 45; ++size) {
          unsigned char block[128];
          for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
          watch_stores(&store_tally, block, sizeof block);
          c.call(block, to, from, size);
          const StoreTally seen = store_tally;
          store_tally = StoreTally{};
          const bool in_place = c.call == calls[1].call && to == from;
          for (size_t i = 0; i < sizeof block; ++i) {
            ASSERT_EQ(seen.counts[i], i >= to && i < to + size && !in_place ? 1 : 0)
                << c.name << " to " << to << " from " << from << " size " << size << ": stores to byte " << i;
          }
          ASSERT_EQ(seen.strays, 0u) << c.name << " to " << to << " from " << from << " size " << size;
        }
      }
    }
  }
}

TEST(DosStrings, ErrorWordsAreLinuxs) {
  const int errors[] = {0,      EPERM, ENOENT, EINTR,  EIO,    EBADF,  ENOMEM, EACCES, EBUSY,  EEXIST, EXDEV, ENODEV,
                        ENOTDIR, EISDIR, EINVAL, EMFILE, EFBIG, ENOSPC, ESPIPE, EROFS,  EPIPE,  ERANGE, ENAMETOOLONG,
                        ENOSYS, 200};
  for (const int error : errors) EXPECT_STREQ(dos_strerror(error), std::strerror(error)) << error;
  // The library's own number, for a name DOS would change, has the rule for words (160, ENOTDOSNAME).
  EXPECT_STREQ(dos_strerror(160), NOT_DOS_NAME_TEXT);
  EXPECT_EQ(dos_strcmp("abc", "abd"), -1);
  EXPECT_EQ(dos_strcmp("abc", "abc"), 0);
  EXPECT_EQ(dos_strcmp("ab", "abc"), -1);
  EXPECT_EQ(dos_strspn("0123x", "0123456789"), 4u);
}

// Names DOS takes as they are, and names it would shorten, take a wildcard into or refuse.
TEST(DosNames, PartsKeepToEightDotThree) {
  struct Case {
    const char* name;
    bool fits;
  };
  const Case cases[] = {
      // 8.3 parts, any case, with a drive, '\\' or '/', "." and "..", a root, doubled or last separators.
      {"X.SPR", true}, {"LONGNAME.SPR", true}, {"out.spr", true}, {"NOEXT", true}, {"A.", true},
      {"C:X.SPR", true}, {"A:B", true}, {"C:\\SUB\\X.SPR", true}, {"SUB/X.SPR", true}, {".\\X.SPR", true},
      {"..\\UP\\X.SPR", true}, {"SUB\\", true}, {"\\", true}, {"SUB\\\\X.SPR", true}, {"NUL", true},
      {"!#$%&'().-@^", true}, {"_`{}~.X", true}, {"\x80\xFF.\xE9", true},
      // Parts DOS would cut short: 9 and more before the dot, 4 and more after it, in a folder too.
      {"LONGOUTPUTNAME.SPR", false}, {"NINECHARS.SPR", false}, {"X.SPRITE", false}, {"X.SPRX", false},
      {"LONGFOLDERNAME\\X.SPR", false}, {"SUB/LONGFOLDERNAME/X.SPR", false}, {"C:\\SUB\\X.SPRITE", false},
      // Wildcards, two dots, nothing before the dot, and the other signs DOS refuses or reads otherwise.
      {"*.SPR", false}, {"X.*", false}, {"A?.SPR", false}, {"A.B.SPR", false}, {"A..SPR", false},
      {".SPR", false}, {"...", false}, {"A B.SPR", false}, {"A\"B.SPR", false}, {"A+B.SPR", false},
      {"A,B", false}, {"A;B", false}, {"A=B", false}, {"A[B]", false}, {"A|B", false}, {"A<B", false},
      {"A>B", false}, {"AB:C", false}, {"C:D:X", false}, {"1:X.SPR", false}, {"A\tB", false},
      {"A\x7F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_name_fits(c.name), c.fits) << c.name;
}

}  // namespace
