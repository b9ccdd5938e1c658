// Counting stores, for copies that must store each destination byte once: how many stores each byte of a
// watched block received, the stores that fell outside it, and those that began before the end of the
// store before them (out of order, or over bytes already stored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct StoreTally {
  const uint8_t* base = nullptr;  // the watched block; null while none is
  size_t size = 0;
  std::vector<int> counts;        // stores each byte of the block received
  size_t strays = 0;              // bytes stored outside the block
  size_t backward = 0;            // stores that began before the end of the one before
  const uint8_t* last_end = nullptr;
};

// Watches [base, base + size) from no stores on.
inline void watch_stores(StoreTally* tally, const uint8_t* base, size_t size) {
  *tally = StoreTally{base, size, std::vector<int>(size, 0), 0, 0, base};
}

// Counts a store of `size` bytes from `from` to `to` while a block is watched, then makes it.
inline void tally_store(StoreTally* tally, uint8_t* to, const void* from, size_t size) {
  if (tally->base != nullptr) {
    if (to < tally->last_end) ++tally->backward;
    tally->last_end = to + size;
    for (size_t i = 0; i < size; ++i) {
      if (to + i >= tally->base && to + i < tally->base + tally->size) {
        ++tally->counts[static_cast<size_t>(to + i - tally->base)];
      } else {
        ++tally->strays;
      }
    }
  }
  std::memcpy(to, from, size);
}
