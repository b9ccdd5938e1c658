// Frame presentation: copies the composed span lists into the display frame, the only pass over pixels.
#pragma once

// Copies every line's spans, lines 0 to 199, each left to right with one block copy per span, into
// display_frame (line y at bytes y * 320 to y * 320 + 319). Needs every line to hold a full line of spans
// (a full-width insertion at any time since alloc_span_buffer) whose sources keep the span buffer's
// padding rule. Every pixel's final value comes from exactly one span, and nothing outside the frame's
// 64,000 bytes is written. Where the frame is video memory (the DOS build) each byte is stored once, in
// order (copy_span_once); elsewhere short spans are moved as fixed-size blocks that the spans after them
// overwrite, so some bytes are stored more than once (1.2 to 1.7 times 64,000 stores a pass on the demo's data).
void present_frame();
