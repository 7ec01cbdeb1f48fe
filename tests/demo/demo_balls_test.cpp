// The ball swarm, frame by frame: the balls stay on the screen, bounce by the edge
// rule, keep their order while they overlap, and lie over vertical bars that show
// their colour wherever no ball covers them; with the switch off only bars are shown
// and the balls stand still. Also the steps of the part with their random draws.
#include <map>

#include "tests/demo/demo_harness.h"

using namespace demotest;

namespace {

class BallSwarm : public DemoTest {};

struct Motion {
    int x, y, dx, dy;
};

bool overlapping(const BALL &a, const BALL &b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// One axis of a move: on by the speed; past an edge, back onto it and turned round.
void modelBounce(int &position, int &speed, int size, int limit) {
    position += speed;
    if (position < 0) {
        position = 0;
        speed = -speed;
    } else if (position + size > limit) {
        position = limit - size;
        speed = -speed;
    }
}

// The expected frame: every column in its bar colour, then the balls from the last
// index to the first, so that index 0 lies on top.
Screen barsAndBalls(bool withBalls) {
    Screen expected(size_t(screenWidth) * screenHeight);
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++)
            expected[size_t(y) * screenWidth + x] = colourBars.colours[(colourBars.position + x) % colourCount];
    if (withBalls)
        for (int index = ballCount - 1; index >= 0; index--) ModelBlit(expected, balls[index].image, balls[index].x, balls[index].y);
    return expected;
}

class BallFrameCheck {
public:
    BallFrameCheck() : position_(colourBars.position) { remember(); }

    FrameFaults faults;
    int framesWithOverlaps = 0;  // frames that had a pair to keep in order
    int orderChanges = 0;        // frames whose order differed from the frame before
    int framesSwitchedOff = 0;

    void operator()(int frame, IMG *image) {
        framesSwitchedOff += !ballsOn;
        if (colourBars.position != position_) faults.Note(frame, "the bars moved");
        for (int index = 0; index < ballCount; index++) {
            const BALL &ball = balls[index];
            auto known = motion_.find(ball.image);
            if (known == motion_.end()) {
                faults.Note(frame, "a ball record that was not there before");
                continue;
            }
            Motion expected = known->second;
            if (ballsOn) {
                modelBounce(expected.x, expected.dx, ball.w, screenWidth);
                modelBounce(expected.y, expected.dy, ball.h, screenHeight);
            }
            if (ball.x != expected.x || ball.y != expected.y || ball.dx != expected.dx || ball.dy != expected.dy)
                faults.Note(frame, "ball " + std::to_string(index) + " at (" + std::to_string(ball.x) + ", " +
                                       std::to_string(ball.y) + ") speed (" + std::to_string(ball.dx) + ", " +
                                       std::to_string(ball.dy) + "), expected (" + std::to_string(expected.x) + ", " +
                                       std::to_string(expected.y) + ") speed (" + std::to_string(expected.dx) + ", " +
                                       std::to_string(expected.dy) + ")");
            if (ball.x < 0 || ball.y < 0 || ball.x + ball.w > screenWidth || ball.y + ball.h > screenHeight)
                faults.Note(frame, "ball " + std::to_string(index) + " left the screen");
        }
        if (frame > 0) checkOrderOfOverlaps(frame);
        const std::string difference = Difference(image, barsAndBalls(ballsOn));
        if (!difference.empty()) faults.Note(frame, difference);
        remember();
    }

private:
    int position_;
    std::map<const IMG *, Motion> motion_;
    std::vector<BALL> previous_;  // the order and places of the frame before

    int rank(const IMG *image) const {
        for (int index = 0; index < ballCount; index++)
            if (balls[index].image == image) return index;
        return -1;
    }

    // The order is stirred before the balls move, so the pairs that must keep their
    // order are those that overlapped where the frame before showed them.
    void checkOrderOfOverlaps(int frame) {
        bool anyOverlap = false, changed = false;
        for (int first = 0; first < ballCount; first++) {
            changed |= previous_[size_t(first)].image != balls[first].image;
            for (int second = first + 1; second < ballCount; second++) {
                if (!overlapping(previous_[size_t(first)], previous_[size_t(second)])) continue;
                anyOverlap = true;
                if (rank(previous_[size_t(first)].image) > rank(previous_[size_t(second)].image))
                    faults.Note(frame, "two overlapping balls changed order");
            }
        }
        framesWithOverlaps += anyOverlap;
        orderChanges += changed;
    }

    void remember() {
        previous_.assign(balls, balls + ballCount);
        for (const BALL &ball : balls) motion_[ball.image] = {ball.x, ball.y, ball.dx, ball.dy};
    }
};

TEST_F(BallSwarm, SevenHundredFiftyFramesOfBouncingBallsInOrderOverStandingBars) {
    BallFrameCheck check;
    const int frames = RunObserved(DemoPartBalls, std::ref(check));
    EXPECT_EQ(frames, 750);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    EXPECT_GT(check.framesWithOverlaps, 0) << "no two balls ever overlapped: the order rule went untested";
    EXPECT_GT(check.orderChanges, 0) << "the stacking order never changed";
    EXPECT_EQ(request, 0);
}

TEST_F(BallSwarm, SwitchedOffTheBallsStandStillAndOnlyTheBarsShowUntilSwitchedOnAgain) {
    ballsOn = 0;
    BallFrameCheck check;
    std::vector<int> switchedOn;
    const int frames = RunObserved(DemoPartBalls, [&](int frame, IMG *image) {
        check(frame, image);
        switchedOn.push_back(ballsOn);
        if (frame == 29) PushKey('3');
        if (frame == 59) PushKey(' ');
    });
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    EXPECT_EQ(check.framesSwitchedOff, 30);
    EXPECT_EQ(std::count(switchedOn.begin(), switchedOn.begin() + 30, 0), 30);
    EXPECT_EQ(std::count(switchedOn.begin() + 30, switchedOn.end(), 1), 30);
}

TEST_F(BallSwarm, OverlapNeedsTheRectanglesToShareAPixel) {
    const BALL fixed = {100, 100, 20, 10, 1, 1, nullptr};
    const struct {
        int x, y, w, h;
        bool overlaps;
    } cases[] = {
        {80, 100, 20, 10, false},  // touches the left edge
        {120, 100, 5, 5, false},   // touches the right edge
        {100, 90, 20, 10, false},  // touches the top edge
        {100, 110, 20, 10, false}, // touches the bottom edge
        {81, 100, 20, 10, true},   // one column shared
        {119, 109, 9, 9, true},    // one pixel shared at the corner
        {105, 102, 3, 3, true},    // inside
        {90, 95, 50, 30, true},    // around
        {200, 100, 20, 10, false}, // apart
    };
    for (const auto &c : cases) {
        const BALL other = {c.x, c.y, c.w, c.h, 1, 1, nullptr};
        EXPECT_EQ(BallsOverlap(&fixed, &other), c.overlaps) << c.x << ", " << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(BallsOverlap(&other, &fixed), c.overlaps) << "reversed";
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BallsOverlap(nullptr, &fixed));
    EXPECT_FALSE(BallsOverlap(&fixed, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the error hook is silent";
}

TEST_F(BallSwarm, AMoveBouncesOffEachEdgeOntoTheEdge) {
    // For ball 0 of width w and height h: place and speed before, place and speed after.
    const struct {
        int x, dx, y, dy, afterX, afterDx, afterY, afterDy;
    } cases[] = {
        {1, -4, 50, 2, 0, 4, 52, 2},     // past the left edge
        {4, -4, 50, -3, 0, -4, 47, -3},  // onto the left edge: turns only on the next move
        {0, -1, 2, -3, 0, 1, 0, 3},      // past both the left and the top edge
    };
    const BALL kept = balls[0];
    for (const auto &c : cases) {
        balls[0].x = c.x;
        balls[0].dx = c.dx;
        balls[0].y = c.y;
        balls[0].dy = c.dy;
        BallsMove();
        SCOPED_TRACE("from x " + std::to_string(c.x) + " dx " + std::to_string(c.dx));
        EXPECT_EQ(balls[0].x, c.afterX);
        EXPECT_EQ(balls[0].dx, c.afterDx);
        EXPECT_EQ(balls[0].y, c.afterY);
        EXPECT_EQ(balls[0].dy, c.afterDy);
    }
    // The right and bottom edges, relative to the ball's size.
    const int w = balls[0].w, h = balls[0].h;
    const struct {
        int x, dx, y, dy, afterX, afterDx, afterY, afterDy;
    } farCases[] = {
        {screenWidth - w - 1, 3, screenHeight - h - 1, 4, screenWidth - w, -3, screenHeight - h, -4},
        {screenWidth - w - 2, 2, screenHeight - h - 2, 1, screenWidth - w, 2, screenHeight - h - 1, 1},
    };
    for (const auto &c : farCases) {
        balls[0].x = c.x;
        balls[0].dx = c.dx;
        balls[0].y = c.y;
        balls[0].dy = c.dy;
        BallsMove();
        EXPECT_EQ(balls[0].x, c.afterX);
        EXPECT_EQ(balls[0].dx, c.afterDx);
        EXPECT_EQ(balls[0].y, c.afterY);
        EXPECT_EQ(balls[0].dy, c.afterDy);
    }
    // The ball is drawn where it ended, over what was on the screen.
    IMGClear(screenImage);
    balls[0].x = 10;
    balls[0].y = 20;
    balls[0].dx = balls[0].dy = 0;
    ballsOn = 1;
    BallsMove();
    EXPECT_EQ(IMGGetPixel(screenImage, 10 + w / 2, 20 + h / 2), IMGGetPixel(balls[0].image, w / 2, h / 2));
    balls[0] = kept;

    // Switched off, nothing moves and nothing is drawn.
    ballsOn = 0;
    std::vector<BALL> before(balls, balls + ballCount);
    IMGClear(screenImage);
    BallsMove();
    for (int index = 0; index < ballCount; index++) EXPECT_EQ(balls[index].x, before[size_t(index)].x);
    EXPECT_TRUE(std::all_of(screenImage->pixels, screenImage->pixels + screenWidth * screenHeight,
                            [](uint32_t word) { return word == 0; }));
}

// The order of the records, by image.
std::vector<IMG *> order() {
    std::vector<IMG *> images;
    for (const BALL &ball : balls) images.push_back(ball.image);
    return images;
}

TEST_F(BallSwarm, TheShuffleSwapsThirtyThreeRandomPairs) {
    std::vector<IMG *> expected = order();
    zorp::randReset();
    ReferenceRandom random;
    for (int round = 0; round < 33; round++) {
        const int p = random.next() % 16;
        const int q = random.next() % 16;
        std::swap(expected[size_t(p)], expected[size_t(q)]);
    }
    BallsShuffle();
    EXPECT_EQ(order(), expected);
    EXPECT_EQ(zorp::rand(), random.next());
}

TEST_F(BallSwarm, TheSortStepSwapsOnlyNeighboursThatDoNotOverlap) {
    // The first eight in a pile in the middle, the others apart along the top.
    for (int index = 0; index < ballCount; index++) {
        balls[index].x = index < 8 ? 150 + index : (index - 8) * 40;
        balls[index].y = index < 8 ? 100 + index : 0;
    }
    std::vector<BALL> expected(balls, balls + ballCount);
    zorp::randReset();
    ReferenceRandom random;
    int swaps = 0, refusals = 0;
    for (int round = 0; round < 17; round++) {
        const int a = random.next() % 15;
        if (overlapping(expected[size_t(a)], expected[size_t(a) + 1])) {
            refusals++;
            continue;
        }
        std::swap(expected[size_t(a)], expected[size_t(a) + 1]);
        swaps++;
    }
    BallsSortStep();
    for (int index = 0; index < ballCount; index++) EXPECT_EQ(balls[index].image, expected[size_t(index)].image) << index;
    EXPECT_EQ(zorp::rand(), random.next());
    EXPECT_GT(swaps, 0);
    EXPECT_GT(refusals, 0) << "the placement should give the step some overlapping neighbours";
}

// The colour list blurred with radius 2: the centre twice, two neighbours each side,
// wrapping to the start past the end and mirrored at index 0.
std::vector<uint32_t> modelBlur(const std::vector<uint32_t> &colours) {
    const int size = int(colours.size());
    std::vector<uint32_t> blurred(colours.size());
    for (int i = 0; i < size; i++) {
        uint32_t word = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            auto channel = [&](int index) { return int((colours[size_t(index)] >> shift) & 0xFF); };
            int sum = 2 * channel(i);
            for (int n = 1; n <= 2; n++) sum += channel((i + n) % size) + channel(std::abs(i - n) % size);
            word |= uint32_t(sum / 6) << shift;
        }
        blurred[size_t(i)] = word;
    }
    return blurred;
}

TEST_F(BallSwarm, StirringPutsOneRandomColourIntoTheListAndBlursIt) {
    for (int round = 0; round < 3; round++) {
        std::vector<uint32_t> expected(colourBars.colours, colourBars.colours + colourCount);
        zorp::randReset();
        ReferenceRandom random;
        for (int skip = 0; skip < round * 5; skip++) {
            random.next();
            zorp::rand();
        }
        const int index = random.next() % 240;
        const uint32_t r1 = uint32_t(random.next()), r2 = uint32_t(random.next()), r3 = uint32_t(random.next());
        expected[size_t(index)] = r1 ^ (r2 << 8) ^ (r3 << 16);
        expected = modelBlur(expected);
        DemoStirColours();
        EXPECT_EQ(std::vector<uint32_t>(colourBars.colours, colourBars.colours + colourCount), expected)
            << "round " << round;
        EXPECT_EQ(zorp::rand(), random.next());
    }
}

}  // namespace
