// Recordings of the pictures the display shows as an animated GIF through giflib: each image is written
// as it comes into an output replaced whole or not at all, so memory stays the same however long it runs.
#pragma once

#include <cstdint>

#include "common/output_file.h"
#include "demo/host/shown_picture.h"

struct GifFileType;  // giflib's encoder; only recording_gif.cpp includes giflib

constexpr uint32_t HUNDREDTHS_PER_SECOND = 100;  // the unit of a GIF image's delay
// The shortest delay that players show as given: they stretch shorter ones (0 and 1) to 10 hundredths.
constexpr uint32_t MIN_DELAY_HUNDREDTHS = 2;
// So a recording holds at most 50 images a second, one for each slot of MIN_DELAY_HUNDREDTHS.
constexpr uint32_t MAX_IMAGES_PER_SECOND = HUNDREDTHS_PER_SECOND / MIN_DELAY_HUNDREDTHS;

// A picture kept until its delay is known: its own copy of the pixels and colours.
struct HeldImage {
  bool present;
  uint64_t start;                         // hundredths of a second from the start of the recording
  uint8_t colours[PALETTE_ENTRIES][3];
  uint8_t pixels[SCREEN_BYTES];
};

// One recording being written.
struct Recording {
  OutputFile output;           // the GIF's bytes go to its stream
  GifFileType* gif;            // giflib's encoder over that stream, from recording_open until it is finished
  uint32_t pictures_per_second;  // the pace of the pictures added: picture k is shown from k / rate s on
  uint64_t pictures;           // pictures added so far
  uint64_t images;             // images written so far
  HeldImage finished;          // the image before `open`: complete, written once the image after `open` starts
  HeldImage open;              // the image whose slot is still open: a later picture in it takes its place
  int write_error;             // the system's error number of the first write the stream refused, 0 while none
  int gif_error;               // giflib's error code of the first call that failed otherwise, 0 while none
  uint8_t screen_colours[PALETTE_ENTRIES][3];  // the GIF's global colour map: the first image's colours
  uint8_t last_colours[PALETTE_ENTRIES][3];    // the colours the last image was shown in
  uint8_t last_pixels[SCREEN_BYTES];           // the last image's pixels, which the next one is written against
};

// Where this build makes no recording (no GIF encoder linked: the web page and DOS): true with the
// reason in `reason`, so that the host refuses SPANDEMO_RECORD before it opens any output; false here.
bool recordings_refused(char* reason, int capacity);

// Starts a recording into the file `name`, made here (its images take 200 KB): its output is opened now
// (a temporary file beside it for a regular file, see output_open); the GIF's header waits for the first
// image, whose colours become its global colour map. Pictures come at `pictures_per_second` (1 or more);
// recording_add says which images they make. The recording, given back by recording_finish or
// recording_abandon; or null with the cause in `reason` (the system's error text, or giflib's), nothing
// created then.
Recording* recording_open(const char* name, uint32_t pictures_per_second, char* reason, int capacity);

// Adds `picture`, shown from k / rate s on for the k-th picture added. At a rate of at most
// MAX_IMAGES_PER_SECOND every picture is an image, with the delay round((k + 1) * 100 / rate) -
// round(k * 100 / rate) hundredths; faster, time is cut in slots of MIN_DELAY_HUNDREDTHS from the start
// and each slot's image is the last picture that starts in it, shown from the slot's start. Either way
// the delays add up to the recording's true length, round(pictures * 100 / rate), and none is shorter
// than MIN_DELAY_HUNDREDTHS (a last slot shorter than that joins the one before; only a recording
// shorter than it has a shorter delay, its one image's). Images are written two slots late, so memory
// stays the same. The first image is whole; each later one is the rectangle of pixels that changed,
// those that did not left transparent, or the whole picture with a colour map of its own when its
// colours differ from the last image's (local only when they differ from the global map too).
// False once a write has failed (the failure is kept for recording_finish, and nothing more is written).
bool recording_add(Recording* recording, const ShownPicture* picture);

// Ends the recording: the images held back are written, the last shown until the recording's true end;
// when no picture was added, `picture` becomes its only image (delay 0); then the GIF's trailer, and the
// output committed (synced and renamed over the name). True when all of it was written; false with the
// cause in `reason`, the output given up and the file as it was. The recording is given back either way.
bool recording_finish(Recording* recording, const ShownPicture* picture, char* reason, int capacity);

// Gives the recording up: frees the encoder, removes the temporary file, gives the recording back; the
// file stays as it was.
void recording_abandon(Recording* recording);
