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

// The order of ballCount records (by default the demo's), by image.
std::vector<IMG *> order(const BALL *records = balls) {
    std::vector<IMG *> images;
    for (int index = 0; index < ballCount; index++) images.push_back(records[index].image);
    return images;
}

// Where a ball's record stands now.
int rankOf(const IMG *image) {
    for (int index = 0; index < ballCount; index++)
        if (balls[index].image == image) return index;
    return -1;
}

// One axis of a move as seen from outside: the speed keeps its size; a ball that turned
// round stands on the edge it was heading for, one that did not moved on by its speed.
bool movedAlongOneAxis(int before, int speedBefore, int after, int speedAfter, int size, int limit) {
    if (speedAfter == speedBefore) return after == before + speedBefore;
    if (speedAfter != -speedBefore) return false;
    return speedBefore < 0 ? after == 0 : after + size == limit;
}

// The expected frame: every column in its bar colour, then the balls from the last
// index to the first, so that index 0 lies on top.
Screen barsAndBalls(bool withBalls) {
    Screen expected(size_t(screenWidth) * screenHeight);
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++)
            expected[size_t(y) * screenWidth + x] = colourBars.colours[(colourBars.position + x) % colourCount];
    if (withBalls)
        for (int index = ballCount - 1; index >= 0; index--)
            ModelBlit(expected, balls[index].image, balls[index].x, balls[index].y);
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
            const Motion before = known->second;
            const bool moved =
                ballsOn ? movedAlongOneAxis(before.x, before.dx, ball.x, ball.dx, ball.w, screenWidth) &&
                              movedAlongOneAxis(before.y, before.dy, ball.y, ball.dy, ball.h, screenHeight)
                        : ball.x == before.x && ball.y == before.y && ball.dx == before.dx && ball.dy == before.dy;
            if (!moved)
                faults.Note(frame, "ball " + std::to_string(index) + " went from (" + std::to_string(before.x) + ", " +
                                       std::to_string(before.y) + ") speed (" + std::to_string(before.dx) + ", " +
                                       std::to_string(before.dy) + ") to (" + std::to_string(ball.x) + ", " +
                                       std::to_string(ball.y) + ") speed (" + std::to_string(ball.dx) + ", " +
                                       std::to_string(ball.dy) + ")");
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

    // The order is stirred before the balls move, so the pairs that must keep their
    // order are those that overlapped where the frame before showed them.
    void checkOrderOfOverlaps(int frame) {
        bool anyOverlap = false, changed = false;
        for (int first = 0; first < ballCount; first++) {
            changed |= previous_[size_t(first)].image != balls[first].image;
            for (int second = first + 1; second < ballCount; second++) {
                if (!BallsOverlap(&previous_[size_t(first)], &previous_[size_t(second)])) continue;
                anyOverlap = true;
                if (rankOf(previous_[size_t(first)].image) > rankOf(previous_[size_t(second)].image))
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
    EXPECT_EQ(request, DemoRequest::playOn);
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
        {80, 100, 20, 10, false},   // touches the left edge
        {120, 100, 5, 5, false},    // touches the right edge
        {100, 90, 20, 10, false},   // touches the top edge
        {100, 110, 20, 10, false},  // touches the bottom edge
        {81, 100, 20, 10, true},    // one column shared
        {119, 109, 9, 9, true},     // one pixel shared at the corner
        {105, 102, 3, 3, true},     // inside
        {90, 95, 50, 30, true},     // around
        {200, 100, 20, 10, false},  // apart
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
    const int w = balls[0].w, h = balls[0].h;
    const struct {
        int x, dx, y, dy, afterX, afterDx, afterY, afterDy;
    } cases[] = {
        {1, -4, 50, 2, 0, 4, 52, 2},     // past the left edge
        {4, -4, 50, -3, 0, -4, 47, -3},  // onto the left edge: turns only on the next move
        {0, -1, 2, -3, 0, 1, 0, 3},      // past both the left and the top edge
        // The right and bottom edges, relative to the ball's size.
        {screenWidth - w - 1, 3, screenHeight - h - 1, 4, screenWidth - w, -3, screenHeight - h, -4},
        {screenWidth - w - 2, 2, screenHeight - h - 2, 1, screenWidth - w, 2, screenHeight - h - 1, 1},
    };
    const BALL kept = balls[0];
    for (const auto &c : cases) {
        balls[0].x = c.x;
        balls[0].dx = c.dx;
        balls[0].y = c.y;
        balls[0].dy = c.dy;
        BallsMove();
        SCOPED_TRACE("from x " + std::to_string(c.x) + " dx " + std::to_string(c.dx) + ", y " + std::to_string(c.y) +
                     " dy " + std::to_string(c.dy));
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

// Advances a copy of the generator by `draws` numbers: the one the demo's next draw must match.
int drawAfter(int draws) {
    ReferenceRandom random;
    for (int draw = 0; draw < draws; draw++) random.next();
    return random.next();
}

// The same balls, in any order.
bool sameBalls(std::vector<IMG *> a, std::vector<IMG *> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

TEST_F(BallSwarm, TheShuffleReordersTheBallsWithThirtyThreeRandomPairs) {
    const std::vector<IMG *> before = order();
    zorp::randReset();
    BallsShuffle();
    EXPECT_TRUE(sameBalls(order(), before)) << "the shuffle lost or doubled a ball";
    EXPECT_NE(order(), before);
    EXPECT_EQ(zorp::rand(), drawAfter(66)) << "two draws for each of the 33 swaps";
}

TEST_F(BallSwarm, TheSortStepReordersOnlyBallsThatDoNotOverlap) {
    // The first eight in a pile in the middle, the others apart along the top.
    for (int index = 0; index < ballCount; index++) {
        balls[index].x = index < 8 ? 150 + index : (index - 8) * 40;
        balls[index].y = index < 8 ? 100 + index : 0;
    }
    const std::vector<BALL> before(balls, balls + ballCount);
    zorp::randReset();
    BallsSortStep();
    EXPECT_TRUE(sameBalls(order(), order(before.data()))) << "the step lost or doubled a ball";
    int orderChanges = 0;
    for (int first = 0; first < ballCount; first++)
        for (int second = first + 1; second < ballCount; second++) {
            const int firstNow = rankOf(before[size_t(first)].image), secondNow = rankOf(before[size_t(second)].image);
            if (firstNow < secondNow) continue;
            orderChanges++;
            EXPECT_FALSE(BallsOverlap(&before[size_t(first)], &before[size_t(second)]))
                << "overlapping balls " << first << " and " << second << " changed order";
        }
    EXPECT_GT(orderChanges, 0);
    EXPECT_EQ(zorp::rand(), drawAfter(17)) << "one draw for each of the 17 tries";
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
        RASTER blurred = {colourCount, 0, expected.data()};  // the raster tests pin the blur itself
        RASTERBlur(&blurred, 2);
        DemoStirColours();
        EXPECT_EQ(std::vector<uint32_t>(colourBars.colours, colourBars.colours + colourCount), expected)
            << "round " << round;
        EXPECT_EQ(zorp::rand(), random.next());
    }
}

}  // namespace
