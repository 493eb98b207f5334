// The RS-DOS disk image of "-dIMAGE": checked with the other start-up
// checks, and after a whole run without errors replaced by a new image that
// holds the program, written beside it and renamed over it.
#pragma once

#include "platform/platform.hpp"

namespace vpx {

// The checks of the image and of the program's disk name, before anything
// is created or emptied; false after a refusal, already reported.
bool disk_prepare();

// At the end of the run, after the output is in place: the program put on
// the image, or the image left unchanged with a line that says why. Returns
// the run's exit status (2 when the image could not be written).
int disk_finish(int status, bool completed);

// A run refused at start-up after disk_prepare: the image let go, and no
// second line said about it.
void disk_abandon();

void reset_disk();

} // namespace vpx
