// Opening and closing the host, and the host hooks that the services call, on every build: each does
// nothing while no host is open, else hands over to the open host's kind; the machine is reached through
// its adapter alone.
#include "demo/host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output_file.h"
#include "demo/platform/host_hooks.h"
#include "demo/platform/machine_adapter.h"
#include "demo/host/pictures/screenshot.h"
#include "demo/host/script.h"

Host host;

namespace {

// Puts the failure of the output that `variable` names into host.message, unless an earlier failure is
// there already: `step` ("create" or "write"), the file and the cause.
void report_output_failure(const char* variable, const char* path, const char* step, const char* cause) {
  if (host.screenshot_failed || host.recording_failed) return;
  format_output_failure(variable, path, step, cause, host.message, HOST_MESSAGE_CAPACITY);
}

void report_screenshot_failure(const char* step, const char* cause) {
  report_output_failure("SPANDEMO_SCREENSHOT", host.settings.screenshot_path, step, cause);
  host.screenshot_failed = true;
}

void report_recording_failure(const char* step, const char* cause) {
  report_output_failure("SPANDEMO_RECORD", host.settings.record_path, step, cause);
  host.recording_failed = true;
}

// Gives up whatever outputs host_open has opened, their files as they were.
void abandon_outputs() {
  if (host.screenshot_pending) output_abandon(&host.screenshot);
  host.screenshot_pending = false;
  if (host.recording != nullptr) recording_abandon(host.recording);
  host.recording = nullptr;
}

}  // namespace

int host_open() {
  if (host.open) host_close();
  std::memset(&host, 0, sizeof host);
  if (!machine_power_on(host.message, HOST_MESSAGE_CAPACITY)) return HOST_NEEDS_VGA;

  const int status = host_read_settings(&host.settings, host.message, HOST_MESSAGE_CAPACITY);
  if (status != HOST_OK) return status;
  const HostKind* kind = host.settings.kind;
  // Writes fail as writes. A kind that cleans up has a signal that ends the demo remove the outputs'
  // temporary files; the window leaves SIGINT and SIGTERM to SDL, which makes them a closed window.
  if (kind->cleans_up_on_signals) {
    output_handle_signals();
  } else {
    output_ignore_write_signals();
  }
  // Where no recording is made, its refusal comes before any output is opened.
  char cause[HOST_MESSAGE_CAPACITY];
  if (host.settings.record && recordings_refused(cause, sizeof cause)) {
    report_recording_failure("create", cause);
    return HOST_FAILED;
  }
  if (host.settings.screenshot) {
    if (!output_open(&host.screenshot, host.settings.screenshot_path)) {
      describe_output_cause(&host.screenshot, cause, sizeof cause);
      report_screenshot_failure("create", cause);
      return HOST_FAILED;
    }
    host.screenshot_pending = true;
  }
  if (host.settings.record) {
    // Images at the pace's rate; run unpaced, a pass (or in a window, a picture) a refresh of the display.
    const uint32_t rate = host.settings.rate == RATE_UNPACED ? DISPLAY_REFRESH_RATE : host.settings.rate;
    host.recording = recording_open(host.settings.record_path, rate, cause, sizeof cause);
    if (host.recording == nullptr) {
      abandon_outputs();
      report_recording_failure("create", cause);
      return HOST_FAILED;
    }
  }
  if (!kind->open(host.message, HOST_MESSAGE_CAPACITY)) {
    abandon_outputs();
    return HOST_FAILED;
  }
  host.open = true;
  return HOST_OK;
}

int host_close() {
  if (host.open) host.settings.kind->close();
  abandon_outputs();
  host.open = false;
  if (host.screenshot_failed) return HOST_FAILED;
  return host.recording_failed ? HOST_FAILED : HOST_OK;
}

const char* host_error() { return host.message; }

bool host_installed_data(char* shown, int capacity) {
  const HostKind* kind = host.open ? host.settings.kind : nullptr;
  return kind != nullptr && kind->installed_data != nullptr && kind->installed_data(shown, capacity);
}

// A key check in graphics mode follows a pass, except the first: the recording takes the picture that the
// pass has just made when the host shows it (headless, every one), so that headless image k is what a
// screenshot after k + 1 passes shows, and a window's images are the pictures it showed. The first write
// of the recording that fails pushes Esc, as a closed window does, so that this very check ends the demo.
void host_on_key_check() {
  if (!host.open) return;
  const HostKind* kind = host.settings.kind;
  const bool graphics = machine_in_graphics();
  const bool after_pass = graphics && host.graphics_key_checked;
  host.graphics_key_checked = graphics;
  // A kind that shows no picture (headless, DOS) has it taken only for the recording: on DOS reading
  // the DAC back at every pass would cost.
  const bool taken = kind->shows_picture || host.recording != nullptr;
  if (taken) take_shown_picture(&host.picture);
  const bool shown = kind->key_check(&host.settings, graphics && taken ? &host.picture : nullptr);
  // The host has only taken in input and waited: the picture is still the pass's.
  if (after_pass && shown && host.recording != nullptr && !recording_add(host.recording, &host.picture) &&
      !host.recording_stopped_demo) {
    host.recording_stopped_demo = true;  // the failure itself is reported when the recording ends
    machine_push_key(KEY_ESC);
  }
}

void host_on_mouse_call() {
  if (host.open) host.settings.kind->mouse_call(&host.settings);
}

// Every host keeps the same picture: the frame as it is just before the mode set clears it. It goes
// into the output opened at the start, which then replaces the file whole; a failure leaves it as it was.
// The recording ends here too, its last image the last pass's (or this picture when there was no pass).
void host_on_text_mode() {
  if (!host.open) return;
  take_shown_picture(&host.picture);
  char cause[HOST_MESSAGE_CAPACITY];
  if (host.screenshot_pending) {
    host.screenshot_pending = false;
    if (!write_screenshot(host.screenshot.stream, &host.picture, cause, sizeof cause)) {
      output_abandon(&host.screenshot);
      report_screenshot_failure("write", cause);
    } else if (!output_commit(&host.screenshot)) {
      describe_output_cause(&host.screenshot, cause, sizeof cause);
      report_screenshot_failure("write", cause);
    }
  }
  if (host.recording != nullptr) {
    Recording* recording = host.recording;
    host.recording = nullptr;
    if (!recording_finish(recording, &host.picture, cause, sizeof cause)) report_recording_failure("write", cause);
  }
}

void script_mouse_call(uint64_t* mouse_polls, const HostSettings* settings) {
  const MousePosition next = script_next_mouse(mouse_polls, settings);
  machine_set_mouse(next.x, next.y);
}
