// A DOS program over the C library that ends, as its argument asks, while an output file is half
// written: "break" (DOS calls the program's Ctrl-C handler), "fault" (a CPU fault), "abort"; each with 8 MB
// of extended memory held. "memory" takes 12 MB and ends with 0, which it can only when the runs before
// gave theirs back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output_file.h"
#include "dos/machine.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const bool memory = std::strcmp(argv[1], "memory") == 0;
  void* held = std::malloc(memory ? 12u << 20 : 8u << 20);
  if (held == nullptr) {
    std::printf("no memory\n");
    return 1;
  }
  if (memory) return 0;
  output_handle_signals();
  OutputFile output;
  if (!output_open(&output, "OUT.BIN")) return 1;
  static char piece[4096];
  std::memset(piece, 'n', sizeof piece);
  std::fwrite(piece, 1, sizeof piece, output.stream);
  std::fflush(output.stream);
  if (std::strcmp(argv[1], "break") == 0) {
    RealRegisters registers = {};
    real_interrupt(0x23, &registers);  // as DOS calls it when it finds Ctrl-C or Ctrl-Break waiting
  } else if (std::strcmp(argv[1], "fault") == 0) {
    __asm__ volatile("ud2");
  } else if (std::strcmp(argv[1], "abort") == 0) {
    std::abort();
  }
  std::fwrite(piece, 1, sizeof piece, output.stream);
  std::fflush(output.stream);
  return output_commit(&output) ? 0 : 1;
}
