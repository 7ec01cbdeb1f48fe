// PACE: how many show frames each of the browser's animation frames runs, so that the
// page keeps the show's 60 frames a second by the clock whatever the display's refresh
// rate, by absolute deadlines as zorpplay does, with no burst after a stall.
#pragma once

constexpr double pacePeriod = 1000.0 / 60;  // one show frame, in milliseconds
constexpr int paceIntervals = 15;           // the latest animation frame intervals the display's rate is judged by
constexpr double paceStall = 250;           // a longer gap between animation frames starts the schedule afresh

// A zero record (PACE pace{}) starts afresh at its next animation frame; so does one put
// back to zero (after the page was hidden).
struct PACE {
    bool started;                     // an animation frame has been seen since the start
    double deadline;                  // when the next show frame is due, on the animation frames' clock (ms)
    double last;                      // the timestamp of the latest animation frame
    double intervals[paceIntervals];  // the latest intervals between animation frames, a ring
    int intervalCount;                // how many of them are filled
    int nextInterval;                 // the slot the next interval goes to
};

// The number of show frames to run in the animation frame whose timestamp is `now` (ms):
// 0 on a display faster than the show, 2 or more on a slower one, the last of them being
// what the display shows; exactly 1 where the display runs steadily within 1 % of 60 Hz
// (the middle half of its latest intervals), on the first animation frame, and on the
// first after a stall or a clock that went back.
// A null pace runs one show frame per animation frame.
int PACEFramesDue(PACE *pace, double now);
