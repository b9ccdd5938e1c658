// The demo's own check of its data (see data_files.h).
#include "common/data_files.h"

DataFault check_demo_data(const uint8_t* sheet, const uint8_t* palette, DataProblem* problem) {
  // Set before either check, because the final return leaves problem->fault untouched.
  problem->fault = DATA_FITS;
  if (sheet != nullptr && !check_sheet(sheet, SPRITE_SHEET_SIZE, &problem->sheet))
    return problem->fault = DATA_SHEET_REFUSED;
  for (int32_t i = 0; palette != nullptr && i < PALETTE_SIZE; ++i) {
    if (palette[i] <= DAC_MAX) continue;
    // The index counts bytes, not colours: 7 is entry 2's green, as 7 = 2 * 3 + 1.
    problem->byte = i;
    problem->value = palette[i];
    return problem->fault = DATA_PALETTE_TOO_BRIGHT;
  }
  return DATA_FITS;
}
