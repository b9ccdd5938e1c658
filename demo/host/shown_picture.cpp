// The picture shown, taken from the emulated PC's frame and DAC.
#include "demo/host/shown_picture.h"

#include "demo/machine/pc/pc.h"

void take_shown_picture(ShownPicture* picture) { set_shown_picture(picture, pc.video.frame, pc.video.dac); }
