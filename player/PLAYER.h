// PLAYER: zorpplay, the demo paced and scaled in a window or on the whole screen, or
// recorded offline into a video file at an exact frame rate. It runs the demo's own
// start-up, parts and fade, and works only through the frame hook DemoPresent.
#pragma once
#include <cstddef>
#include <cstdint>

struct PLAYER {
    int fps;             // frames a second: 1 to 240, 60 by default
    int scale;           // every pixel a scale x scale block: 1 to 8, 3 by default
    bool fullscreen;     // the largest whole scale that fits the desktop, centred on black
    const char *record;  // the video file to write, or null to play
    int frames;          // recording: frames of the show before the fade, 2501 by default
    const char *data;    // the folder that holds gfx/ and snd/ (--data), or null to look for one
};

enum class PLAYERArgs { run, help, version, usage };

extern const char PLAYERUsage[];    // the two usage lines
extern const char PLAYERHelp[];     // what --help prints
extern const char PLAYERVersion[];  // the release, e.g. "1.0.0"
// The player's own key of its key table's row (0 on) as the README, the manual page and
// --help name it ("F11", "Alt+Enter", ...); null past the last.
const char *PLAYERKeyName(int row);

// Reads the command line into options (defaults first). On usage, problem holds the
// one line that names what is wrong.
PLAYERArgs PLAYERParseArgs(int argc, char **argv, PLAYER *options, char *problem, size_t problemSize);

// The folder the data files are read from: `given` (--data) when it holds gfx/ and
// snd/; without --data the working folder (".") when it holds both, else `installed`
// when it does. Null after one line on standard error that names the places looked at.
const char *PLAYERFindData(const char *given, const char *installed);

// The data folder of an installation: ../share/zorpdemo (as the build lays it out)
// from the folder that holds the running program. False, and folder empty, when the
// program's own path cannot be read or the result does not fit.
bool PLAYERInstalledData(char *folder, size_t size);

// Start-up in the data folder: the check of the data files and the demo's start-up
// read gfx/ and snd/ there, then the working folder is the user's again, for the files
// the player writes. False after one line on standard error (DemoRelease then frees
// what start-up made).
bool PLAYERStart(const char *data);

// Before start-up: every image file is there, reads as an image, and every ball is
// smaller than the screen. Otherwise one line on standard error naming the file, and
// false (an image that the reader refuses ends the process with status 1).
bool PLAYERCheckData();

// The deadline of the frame after one whose deadline was `deadline`, asked at `now`
// (once that frame is shown), all in nanoseconds: one period on, so that the pace does
// not drift; but when that moment has already passed, the frame was too late to keep
// the schedule, which then starts afresh a period from now: no burst of frames follows
// to catch up.
int64_t PLAYERNextDeadline(int64_t deadline, int64_t now, int64_t period);

// Both run with options->data set to the data folder found.
int PLAYERShow(const PLAYER *options);  // plays until a quit key; the exit status

// The show's screen for a demo that has started: the mode (the desktop's size given
// for --fullscreen), the scaler, and the paced present hook in DemoPresent. False
// after one line on standard error. PLAYERCloseShow releases them.
bool PLAYEROpenShow(const PLAYER *options, int desktopWidth, int desktopHeight);
void PLAYERCloseShow();
int PLAYERRecord(const PLAYER *options);  // writes the file; the exit status
