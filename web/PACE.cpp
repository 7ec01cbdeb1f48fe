// The page's pacing rule: show frames run when their deadline, one show period after the
// previous one, is nearer than half an animation frame; a display within 1 % of 60 Hz
// runs exactly one per animation frame instead, so its scroller never stutters.
#include "web/PACE.h"

#include <algorithm>

namespace {

// The latest intervals between animation frames in order, shortest first.
struct Spread {
    double lowerQuartile, median, upperQuartile;
};

Spread displayIntervals(const PACE *pace) {
    double sorted[paceIntervals];
    for (int n = 0; n < pace->intervalCount; n++) {
        int slot = n;
        for (; slot > 0 && sorted[slot - 1] > pace->intervals[n]; slot--) sorted[slot] = sorted[slot - 1];
        sorted[slot] = pace->intervals[n];
    }
    const int count = pace->intervalCount;
    return {sorted[count / 4], sorted[count / 2], sorted[count * 3 / 4]};
}

bool nearSixtyHertz(double interval) { return interval >= pacePeriod * 0.99 && interval <= pacePeriod * 1.01; }

void noteInterval(PACE *pace, double interval) {
    pace->intervals[pace->nextInterval] = interval;
    pace->nextInterval = (pace->nextInterval + 1) % paceIntervals;
    pace->intervalCount = std::min(pace->intervalCount + 1, paceIntervals);
}

int startAfresh(PACE *pace, double now) {
    pace->started = true;
    pace->deadline = now + pacePeriod;
    pace->last = now;
    return 1;
}

}  // namespace

int PACEFramesDue(PACE *pace, double now) {
    if (!pace) return 1;
    // A timestamp that is not a number fails this test too.
    if (!pace->started || !(now >= pace->last) || now - pace->last > paceStall) return startAfresh(pace, now);
    noteInterval(pace, now - pace->last);
    pace->last = now;
    // The display's interval is the median of the latest ones, so that a dropped frame
    // or a late one does not move it; it runs near 60 Hz when the middle half of them do
    // (animation frames at any interval, as a busy browser gives, keep the clock).
    const Spread spread = displayIntervals(pace);
    if (nearSixtyHertz(spread.lowerQuartile) && nearSixtyHertz(spread.upperQuartile)) {
        pace->deadline = now + pacePeriod;
        return 1;
    }
    const double interval = spread.median;
    // A deadline within half an animation frame from now is nearer to this animation
    // frame than to the next; kept under half a show frame, so that a slow display never
    // runs a frame due nearer to its next animation frame.
    const double tolerance = std::min(interval / 2, pacePeriod * 0.4);
    int frames = 0;
    while (pace->deadline <= now + tolerance) {
        frames++;
        pace->deadline += pacePeriod;
    }
    return frames;
}
