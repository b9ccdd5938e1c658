// The DOS host, and the host's opening, closing and hooks on DOS: the machine checked for a VGA, the
// settings read as every host reads them (a pace only as fast as the display refreshes), the screenshot
// taken from video memory and the DAC read back, as a PCX picture.
#include "demo/host/kinds/dos_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output_file.h"
#include "demo/machine/dos/dos_devices.h"
#include "demo/platform/host_hooks.h"
#include "demo/host/pictures/screenshot.h"
#include "demo/host/script.h"
#include "dos/machine.h"

DosHost dos_host;

namespace {

// Puts the screenshot's failure at `step` in dos_host.message, unless one is there already.
void report_screenshot_failure(const char* step, const char* cause) {
  if (!dos_host.screenshot_failed) {
    format_output_failure("SPANDEMO_SCREENSHOT", dos_host.settings.screenshot_path, step, cause, dos_host.message,
                          HOST_MESSAGE_CAPACITY);
  }
  dos_host.screenshot_failed = true;
}

// True when the interrupt vector `vector` points somewhere: a driver has hooked it.
bool has_handler(uint8_t vector) {
  const uint32_t entry = *static_cast<const volatile uint32_t*>(linear_pointer(vector * 4u));
  return entry != 0;
}

}  // namespace

bool dos_host_open(char*, int) {
  dos_host.key_checks = 0;
  dos_host.mouse_polls = 0;
  dos_devices.scripted_keys = std::getenv("SPANDEMO_PASSES") != nullptr;
  dos_devices.scripted_mouse = std::getenv("SPANDEMO_MOUSE") != nullptr;
  dos_devices.key_waiting = false;
  dos_devices.mouse_driver = has_handler(MOUSE_INTERRUPT);
  pace_by_retrace(dos_host.settings.rate);
  return true;
}

void dos_host_close() { pace_by_retrace(RATE_UNPACED); }

bool dos_host_key_check(const HostSettings* settings, const ShownPicture*) {
  if (dos_devices.scripted_keys && script_passes_done(&dos_host.key_checks, settings)) {
    dos_devices.key_waiting = true;
    dos_devices.key_code = KEY_ESC;
  }
  return true;
}

void dos_host_mouse_call(const HostSettings* settings) {
  if (!dos_devices.scripted_mouse) return;
  const MousePosition next = script_next_mouse(&dos_host.mouse_polls, settings);
  dos_devices.raw_x = next.x;
  dos_devices.raw_y = next.y;
}

// The machine is checked first, as the start-up checks the CPU: without a VGA nothing is read, created or
// switched. No GIF encoder is linked: a recording is refused as a file that cannot be created.
int host_open() {
  if (dos_host.open) host_close();
  std::memset(&dos_host, 0, sizeof dos_host);
  if (!vga_present()) {
    std::snprintf(dos_host.message, HOST_MESSAGE_CAPACITY, "needs a VGA");
    return HOST_NEEDS_VGA;
  }
  const int status = host_read_settings(&dos_host.settings, dos_host.message, HOST_MESSAGE_CAPACITY);
  if (status != HOST_OK) return status;
  if (dos_host.settings.record) {
    format_output_failure("SPANDEMO_RECORD", dos_host.settings.record_path, "create", "recordings are not made here",
                          dos_host.message, HOST_MESSAGE_CAPACITY);
    return HOST_FAILED;
  }
  if (dos_host.settings.screenshot) {
    if (!output_open(&dos_host.screenshot, dos_host.settings.screenshot_path)) {
      char cause[OUTPUT_CAUSE_CAPACITY];
      describe_output_cause(&dos_host.screenshot, cause, sizeof cause);
      report_screenshot_failure("create", cause);
      return HOST_FAILED;
    }
    dos_host.screenshot_pending = true;
  }
  if (!dos_host.settings.kind->open(dos_host.message, HOST_MESSAGE_CAPACITY)) {
    if (dos_host.screenshot_pending) output_abandon(&dos_host.screenshot);
    dos_host.screenshot_pending = false;
    return HOST_FAILED;
  }
  dos_host.open = true;
  return HOST_OK;
}

int host_close() {
  if (dos_host.open) dos_host.settings.kind->close();
  if (dos_host.screenshot_pending) output_abandon(&dos_host.screenshot);
  dos_host.screenshot_pending = false;
  dos_host.open = false;
  return dos_host.screenshot_failed ? HOST_FAILED : HOST_OK;
}

const char* host_error() { return dos_host.message; }

// The data lies beside the program, as the message for a missing file says.
bool host_installed_data(char*, int) { return false; }

void host_on_key_check() {
  if (dos_host.open) dos_host.settings.kind->key_check(&dos_host.settings, nullptr);
}

void host_on_mouse_call() {
  if (dos_host.open) dos_host.settings.kind->mouse_call(&dos_host.settings);
}

// The picture is the display's: video memory as the last key check left it and the DAC read back, its
// colours widened as every host widens them.
void host_on_text_mode() {
  if (!dos_host.open || !dos_host.screenshot_pending) return;
  dos_host.screenshot_pending = false;
  uint8_t dac[PALETTE_ENTRIES][3];
  read_dac(dac);
  set_shown_picture(&dos_host.picture, video_frame(), dac);
  char cause[HOST_MESSAGE_CAPACITY];
  if (!write_screenshot(dos_host.screenshot.stream, &dos_host.picture, cause, sizeof cause)) {
    output_abandon(&dos_host.screenshot);
    report_screenshot_failure("write", cause);
  } else if (!output_commit(&dos_host.screenshot)) {
    describe_output_cause(&dos_host.screenshot, cause, sizeof cause);
    report_screenshot_failure("write", cause);
  }
}
