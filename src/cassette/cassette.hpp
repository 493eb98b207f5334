// The cassette file of "-cTAPE": a .cas file (the byte stream of the
// cassette) or a .wav file (its sound). Checked with the other start-up
// checks, and after a whole run without errors replaced by a new file that
// holds the program, written beside it and renamed over it.
#pragma once

namespace vpx {

// The checks of the cassette file and of the program's tape name, before
// anything is created or emptied; false after a refusal, already reported.
bool cassette_prepare();

// At the end of the run, after the output is in place: the program put on
// the cassette file with a line that says so, or the file left unchanged
// with a line that says why. `status` is the run's status once the output
// is finished; returns it, or 2 when the cassette file could not be written.
int cassette_finish(int status, bool completed);

// A run refused at start-up after cassette_prepare: the cassette file let
// go, and no second line said about it.
void cassette_abandon();

void reset_cassette();

} // namespace vpx
