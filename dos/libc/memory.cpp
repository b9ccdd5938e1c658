// Memory: first-fit blocks in the heap that the link sets aside in conventional memory, and for what
// does not fit there, blocks of extended memory from the XMS driver, locked for their linear address
// and given back at the end. Beyond both, malloc gives null.
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "dos/libc/runtime.h"

namespace {

constexpr uint32_t ALIGNMENT = 16;            // every block starts at a multiple of this
constexpr uint32_t HEADER_BYTES = ALIGNMENT;  // a block's header, before its bytes
constexpr int MAX_XMS_BLOCKS = 8;             // extended memory blocks held at once
constexpr uint32_t XMS_KILOBYTES_MAX = 65535; // the largest block XMS 2 gives, in KB

// A heap block's header; the next block starts `size` bytes after this one.
struct BlockHeader {
  uint32_t size;  // header and bytes, a multiple of ALIGNMENT
  uint32_t used;  // 1 while malloc has given it out
};

// One block of extended memory.
struct XmsBlock {
  uint16_t handle;  // 0 while the entry is free
  uint32_t linear;  // where the locked block lies
  uint32_t size;    // bytes asked for
};

// The blocks of extended memory the program holds.
XmsBlock xms_blocks[MAX_XMS_BLOCKS];

bool heap_ready;

BlockHeader* first_block() {
  const uint32_t start = (reinterpret_cast<uint32_t>(dos_heap_start) + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
  return reinterpret_cast<BlockHeader*>(start);
}
uint8_t* heap_end() { return reinterpret_cast<uint8_t*>(reinterpret_cast<uint32_t>(dos_heap_end) & ~(ALIGNMENT - 1)); }
BlockHeader* next_block(BlockHeader* block) {
  return reinterpret_cast<BlockHeader*>(reinterpret_cast<uint8_t*>(block) + block->size);
}

void prepare_heap() {
  BlockHeader* block = first_block();
  block->size = static_cast<uint32_t>(heap_end() - reinterpret_cast<uint8_t*>(block));
  block->used = 0;
  heap_ready = true;
}

// First fit: joins free neighbours while it looks, splits off what the request leaves over.
void* heap_take(uint32_t bytes) {
  if (!heap_ready) prepare_heap();
  const uint32_t needed = (bytes + HEADER_BYTES + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
  uint8_t* end = heap_end();
  for (BlockHeader* block = first_block(); reinterpret_cast<uint8_t*>(block) < end; block = next_block(block)) {
    if (block->used != 0) continue;
    while (reinterpret_cast<uint8_t*>(next_block(block)) < end && next_block(block)->used == 0) {
      block->size += next_block(block)->size;
    }
    if (block->size < needed) continue;
    if (block->size - needed >= 2 * ALIGNMENT) {
      BlockHeader* rest = reinterpret_cast<BlockHeader*>(reinterpret_cast<uint8_t*>(block) + needed);
      rest->size = block->size - needed;
      rest->used = 0;
      block->size = needed;
    }
    block->used = 1;
    return reinterpret_cast<uint8_t*>(block) + HEADER_BYTES;
  }
  return nullptr;
}

bool in_heap(const void* p) {
  return reinterpret_cast<const uint8_t*>(p) >= dos_heap_start && reinterpret_cast<const uint8_t*>(p) < dos_heap_end;
}

// Calls the XMS driver's entry (the start-up found it, and opened the way above 1 MB).
void xms_call(RealRegisters* registers) {
  real_call(static_cast<uint16_t>(dos_xms_entry >> 16), static_cast<uint16_t>(dos_xms_entry), registers);
}

// A block of extended memory, allocated and locked; null when there is no driver or no room.
void* xms_take(size_t bytes) {
  if (dos_xms_entry == 0) return nullptr;
  const uint32_t kilobytes = static_cast<uint32_t>((bytes + 1023) / 1024);
  if (kilobytes == 0 || kilobytes > XMS_KILOBYTES_MAX) return nullptr;
  XmsBlock* entry = nullptr;
  for (XmsBlock& block : xms_blocks) {
    if (block.handle == 0) {
      entry = &block;
      break;
    }
  }
  if (entry == nullptr) return nullptr;
  RealRegisters registers = {};
  registers.eax = 0x0900;
  registers.edx = kilobytes;
  xms_call(&registers);
  if ((registers.eax & 0xFFFF) != 1) return nullptr;
  const uint16_t handle = static_cast<uint16_t>(registers.edx);
  registers = RealRegisters{};
  registers.eax = 0x0C00;
  registers.edx = handle;
  xms_call(&registers);
  if ((registers.eax & 0xFFFF) != 1) {
    registers = RealRegisters{};
    registers.eax = 0x0A00;
    registers.edx = handle;
    xms_call(&registers);
    return nullptr;
  }
  entry->handle = handle;
  entry->linear = (registers.edx & 0xFFFF) << 16 | (registers.ebx & 0xFFFF);
  entry->size = static_cast<uint32_t>(bytes);
  return linear_pointer(entry->linear);
}

XmsBlock* xms_block_of(const void* p) {
  for (XmsBlock& block : xms_blocks) {
    if (block.handle != 0 && linear_pointer(block.linear) == p) return &block;
  }
  return nullptr;
}

// Unlocks and frees one block of extended memory.
void xms_give_back(XmsBlock* block) {
  RealRegisters registers = {};
  registers.eax = 0x0D00;
  registers.edx = block->handle;
  xms_call(&registers);
  registers = RealRegisters{};
  registers.eax = 0x0A00;
  registers.edx = block->handle;
  xms_call(&registers);
  block->handle = 0;
}

// The bytes a block given out holds.
size_t size_of(void* p) {
  if (in_heap(p)) {
    const BlockHeader* block = reinterpret_cast<const BlockHeader*>(static_cast<uint8_t*>(p) - HEADER_BYTES);
    return block->size - HEADER_BYTES;
  }
  const XmsBlock* block = xms_block_of(p);
  return block != nullptr ? block->size : 0;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  if (size == 0) size = 1;
  void* p = size <= static_cast<size_t>(heap_end() - dos_heap_start) ? heap_take(static_cast<uint32_t>(size)) : nullptr;
  if (p == nullptr) p = xms_take(size);
  if (p == nullptr) errno = ENOMEM;
  return p;
}

void* calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  void* p = malloc(count * size);
  if (p != nullptr) memset(p, 0, count * size);
  return p;
}

void free(void* p) {
  if (p == nullptr) return;
  if (in_heap(p)) {
    reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(p) - HEADER_BYTES)->used = 0;
    return;
  }
  XmsBlock* block = xms_block_of(p);
  if (block != nullptr) xms_give_back(block);
}

void* realloc(void* p, size_t size) {
  if (p == nullptr) return malloc(size);
  if (size == 0) {
    free(p);
    return nullptr;
  }
  const size_t old_size = size_of(p);
  if (size <= old_size) return p;
  void* moved = malloc(size);
  if (moved == nullptr) return nullptr;
  memcpy(moved, p, old_size);
  free(p);
  return moved;
}

void dos_release_memory() {
  for (XmsBlock& block : xms_blocks) {
    if (block.handle != 0) xms_give_back(&block);
  }
}

}  // extern "C"
