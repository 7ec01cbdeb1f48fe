// PLAYER: the command line, the check of the data files before start-up, and the
// pacing step shared by the show.
#include "player/PLAYER.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "audio/SDLSND.h"
#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "media/VIDEO.h"

// Both PLAYERUsage and the head of PLAYERHelp are built from this one literal by string
// concatenation, so the usage lines in the two texts cannot drift apart.
#define PLAYER_USAGE                                                                  \
    "usage: zorpplay [--fps N] [--scale N] [--fullscreen] [--data DIR]\n"             \
    "       zorpplay --record FILE [--frames N] [--fps N] [--scale N] [--data DIR]\n" \
    "       zorpplay --help | --version\n"

const char PLAYERUsage[] = PLAYER_USAGE;

const char PLAYERHelp[] = PLAYER_USAGE
    "\n"
    "Plays the ZORP demo at a steady pace in a large window, or records it into a video\n"
    "file. Reads gfx/ and snd/ from the folder --data names; without it, from the\n"
    "working folder when it holds both, else from the installed ones.\n"
    "\n"
    "  --fps N          frames a second, 1 to 240 (default 60); a recording's rate must\n"
    "                   divide 44100: 25, 30, 50, 60, 75, 100, ...\n"
    "  --scale N        every pixel an N x N block, 1 to 8 (default 3: 960x720)\n"
    "  --fullscreen     the largest whole scale that fits the desktop, centred on black\n"
    "  --record FILE    render offline, as fast as the machine allows, with no display or\n"
    "                   sound device needed: FILE.mp4 (H.264 and AAC), FILE.mkv (lossless\n"
    "                   FFV1 and FLAC) or FILE.webm (VP9 and Opus)\n"
    "  --frames N       recording: N frames of the show, then the 64-frame fade, as if q\n"
    "                   were pressed during frame N (default 2501, one whole cycle)\n"
    "  --data DIR       read gfx/ and snd/ from DIR\n"
    "  --help           this text\n"
    "  --version        the release: zorpplay VERSION\n"
    "\n"
    "Keys while playing: Escape, q or Q quit after the fade; Space the next part;\n"
    "3, 6 or 7 the balls off and on; u, i, o, p the scroller's speed 0, 1, 2, 4.\n"
    "The player's own: F11 or Alt+Enter the window or the whole screen; Pause or Return\n"
    "pause and resume (a quit key resumes too, and fades out); F12 writes the shown frame\n"
    "at the show's scale to zorpplay-FRAME.png in the working folder, FRAME being the\n"
    "number of frames shown so far in six digits (a file of that name is kept, and the\n"
    "new one named zorpplay-FRAME-2.png, -3, ...). Resizing the window gives the show the\n"
    "largest whole scale that fits.\n"
    "\n"
    "Exit status: 0 done; 1 a data file or the video file could not be read or written;\n"
    "2 a wrong option; 130 a recording stopped by Ctrl-C (SIGINT) or SIGTERM, whose file\n"
    "is still complete and playable, ending at the frame where it stopped.\n";

const char PLAYERVersion[] = ZORP_VERSION;

namespace {

// These bounds feed numberOptions and the refusal message, but the help text spells out 240 and 8
// on its own, so a change here needs the help text changed too.
constexpr int largestFps = 240;
constexpr int largestScale = 8;
constexpr int largestFrames = 1000000000;

// The option's value as a whole number from lowest to highest, or false.
bool wholeNumber(const char *text, int lowest, int highest, int *value) {
    // The range check is left to zorp::wholeNumber; *value is written only when it accepts the
    // text, so a refused option leaves the field at its earlier value.
    long number = 0;
    if (!zorp::wholeNumber(text, lowest, highest, &number)) return false;
    *value = int(number);
    return true;
}

// One row per numeric option: the name to match, its inclusive range, and a pointer to the PLAYER
// field that receives it, so the parser writes through options->*field and a new option is one
// more row.
struct NumberOption {
    const char *name;
    int lowest, highest;
    int PLAYER::*field;
};
constexpr NumberOption numberOptions[] = {
    {"--fps", 1, largestFps, &PLAYER::fps},
    {"--scale", 1, largestScale, &PLAYER::scale},
    {"--frames", 1, largestFrames, &PLAYER::frames},
};

// The options that take a file or folder name.
struct NameOption {
    const char *name;
    const char *PLAYER::*field;
};
// The stored value is a pointer into argv itself (either after the '=' or the next argument), not
// a copy, so argv must outlive the options.
constexpr NameOption nameOptions[] = {
    {"--record", &PLAYER::record},
    {"--data", &PLAYER::data},
};

// The name of the image being loaded, set just before IMGLoad so that refuseImage can name it in
// its message.
const char *imageLoading = "";

PLAYERArgs refuse(char *problem, size_t problemSize, const char *format, ...) __attribute__((format(printf, 3, 4)));
// Always returns usage, so each caller can write return refuse(...); vsnprintf cuts the message to
// problemSize, terminator included.
PLAYERArgs refuse(char *problem, size_t problemSize, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(problem, problemSize, format, arguments);
    va_end(arguments);
    return PLAYERArgs::usage;
}

// The folder holds the folders gfx/ and snd/ (the files in them are checked later).
bool holdsData(const char *folder) {
    for (const char *kind : dataFolders) {
        char path[PATH_MAX];
        struct stat status;
        const int length = std::snprintf(path, sizeof path, "%s/%s", folder, kind);
        // A path that does not fit PATH_MAX counts as a missing folder rather than being checked
        // truncated.
        if (length < 0 || size_t(length) >= sizeof path) return false;
        // stat follows symbolic links, so a link to a folder is accepted as gfx/ or snd/.
        if (stat(path, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    }
    return true;
}

// The error hook for IMGLoad: it never returns and ends the process with status 1, the status for
// a data file that cannot be read.
void refuseImage() {
    std::fprintf(stderr, "%s: cannot read the image %s: not a PBM or PPM file the demo reads\n", DemoProgramName,
                 imageLoading);
    std::exit(1);
}

}  // namespace

PLAYERArgs PLAYERParseArgs(int argc, char **argv, PLAYER *options, char *problem, size_t problemSize) {
    *options = PLAYER{60, 3, false, nullptr, 2501, nullptr};
    bool framesGiven = false;
    for (int index = 1; index < argc; index++) {
        const char *argument = argv[index];
        // These win only over arguments not yet read: "--help --bogus" prints help, but "--bogus
        // --help" is refused first.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) return PLAYERArgs::help;
        if (std::strcmp(argument, "--version") == 0) return PLAYERArgs::version;
        // "--name=value" and "--name value" alike.
        const std::string_view whole(argument);
        // Only arguments starting with '-' are split at the first '=': "--fps=30" gives name
        // "--fps" and value "30", "--data=" gives an empty value, while "a=b" stays whole and is
        // refused as unexpected.
        const size_t equals = argument[0] == '-' ? whole.find('=') : std::string_view::npos;
        const std::string_view name = whole.substr(0, equals);
        const char *value = equals == std::string_view::npos ? nullptr : argument + equals + 1;
        if (name == "--fullscreen") {
            if (value) return refuse(problem, problemSize, "--fullscreen takes no value");
            options->fullscreen = true;
            continue;
        }
        const NumberOption *number = nullptr;
        for (const NumberOption &candidate : numberOptions)
            if (name == candidate.name) number = &candidate;
        const NameOption *named = nullptr;
        for (const NameOption &candidate : nameOptions)
            if (name == candidate.name) named = &candidate;
        if (!number && !named) {
            if (argument[0] == '-') return refuse(problem, problemSize, "unknown option '%s'", argument);
            return refuse(problem, problemSize, "unexpected argument '%s'", argument);
        }
        // Without '=', the next argument is taken as the value whatever it looks like, so "--data
        // --help" names a folder called "--help".
        if (!value) {
            if (index + 1 >= argc) return refuse(problem, problemSize, "%s needs a value", argument);
            value = argv[++index];
        }
        if (named) {
            if (named->field == &PLAYER::record && VIDEOKindOf(value) == VIDEOKind::none)
                return refuse(problem, problemSize,
                              "--record needs a file name ending in .mp4, .mkv or .webm, not '%s'", value);
            // Catches "--data=" and an empty separate argument alike.
            if (named->field == &PLAYER::data && !*value)
                return refuse(problem, problemSize, "--data needs a folder name");
            options->*(named->field) = value;
            continue;
        }
        // A repeated option simply overwrites the field: the last one given wins.
        if (!wholeNumber(value, number->lowest, number->highest, &(options->*(number->field))))
            return refuse(problem, problemSize, "%s needs a whole number from %d to %d, not '%s'", number->name,
                          number->lowest, number->highest, value);
        // Records that --frames appeared at all, so "--frames 2501" without --record is refused
        // even though it equals the default.
        framesGiven |= number->field == &PLAYER::frames;
    }
    // These checks run after the whole command line is read, so the order of the options does not
    // matter.
    if (options->record && options->fullscreen)
        return refuse(problem, problemSize, "--fullscreen does not go with --record");
    if (!options->record && framesGiven) return refuse(problem, problemSize, "--frames goes only with --record");
    // A recording needs a whole number of sound values per frame: at 60 fps, 44100 / 60 = 735
    // exactly; at 40 fps, 44100 % 40 = 20, so it is refused.
    if (options->record && SDLSNDRate % options->fps != 0)
        return refuse(problem, problemSize,
                      "--fps %d does not divide the sound's 44100 values a second; a recording takes a rate that "
                      "does: 25, 30, 50, 60, 75, 100, 147, 150, 175, 180, 196, 210, 225, ...",
                      options->fps);
    return PLAYERArgs::run;
}

const char *PLAYERFindData(const char *given, const char *installed) {
    // A folder named by --data that lacks the data is an error; no other place is tried.
    if (given) {
        if (holdsData(given)) return given;
        std::fprintf(stderr, "zorpplay: no gfx/ and snd/ in %s, the folder --data names\n", given);
        return nullptr;
    }
    if (holdsData(".")) return ".";
    // An empty installed path is skipped; PLAYERInstalledData leaves it empty when it fails.
    if (installed && *installed && holdsData(installed)) return installed;
    char working[PATH_MAX];
    if (!getcwd(working, sizeof working)) std::snprintf(working, sizeof working, ".");
    std::fprintf(
        stderr,
        "zorpplay: no gfx/ and snd/ in the working folder %s, nor in %s; --data DIR names a folder that holds them\n",
        working, installed && *installed ? installed : "an installed data folder (the program's own place is unknown)");
    return nullptr;
}

bool PLAYERInstalledData(char *folder, size_t size) {
    if (size > 0) folder[0] = '\0';
    char program[PATH_MAX];
    // readlink does not terminate its result, so one byte is kept back for the '\0' written below.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return false;
    program[length] = '\0';
    // Cutting at the last '/' leaves the program's folder: "/usr/bin/zorpplay" becomes "/usr/bin".
    char *end = std::strrchr(program, '/');
    if (!end) return false;
    *end = '\0';
    // Each leading "../" of the path is one folder up, while there is one to go up from.
    const char *rest = ZORP_DATA_FROM_PROGRAM;
    // With "../share/zorpdemo", "/usr/bin" becomes "/usr" and rest becomes "share/zorpdemo",
    // giving "/usr/share/zorpdemo"; at "/bin" the only '/' is the first character, so the loop
    // stops and "../" stays in the result.
    while (std::strncmp(rest, "../", 3) == 0 && (end = std::strrchr(program, '/')) && end != program) {
        *end = '\0';
        rest += 3;
    }
    const int written = std::snprintf(folder, size, "%s/%s", program, rest);
    if (written < 0 || size_t(written) >= size) {
        if (size > 0) folder[0] = '\0';
        return false;
    }
    return true;
}

bool PLAYERStart(const char *data) {
    // The working folder is already the data folder, so no change of folder is needed.
    if (std::strcmp(data, ".") == 0) return PLAYERCheckData() && DemoStart() == 0;
    // The descriptor keeps hold of the working folder itself rather than its path, for fchdir to
    // return to afterwards.
    const int working = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (working < 0) {
        std::fprintf(stderr, "%s: cannot keep hold of the working folder: %s\n", DemoProgramName, std::strerror(errno));
        return false;
    }
    if (chdir(data) != 0) {
        std::fprintf(stderr, "%s: cannot enter the data folder %s: %s\n", DemoProgramName, data, std::strerror(errno));
        close(working);
        return false;
    }
    // DemoStart runs only after the check passes, and both read relative paths inside the data
    // folder.
    const bool started = PLAYERCheckData() && DemoStart() == 0;
    // The way back is tried whether or not start-up worked; failing to return also makes the start
    // fail.
    const bool back = fchdir(working) == 0;
    if (!back)
        std::fprintf(stderr, "%s: cannot return to the working folder: %s\n", DemoProgramName, std::strerror(errno));
    close(working);
    return started && back;
}

bool PLAYERCheckData() {
    for (int index = 0; index < imageFileCount; index++) {
        const char *name = imageFiles[index];
        // Opening the file first gives a message with the system's reason, before IMGLoad's hook
        // could end the process.
        FILE *file = std::fopen(name, "rb");
        if (!file) {
            std::fprintf(stderr, "%s: cannot read %s: %s\n", DemoProgramName, name, std::strerror(errno));
            return false;
        }
        std::fclose(file);
        imageLoading = name;
        IMGSetErrorHandler(refuseImage);
        IMG *image = IMGLoad(name);
        IMGSetErrorHandler(nullptr);
        const bool ball = index >= firstBallFile;
        // The comparison is strict: a ball exactly the screen's width or height is refused.
        const bool fits = image->width < screenWidth && image->height < screenHeight;
        // The size is copied out because IMGFree releases the image before the message is printed.
        const int width = image->width, height = image->height;
        IMGFree(&image);
        if (ball && !fits) {
            std::fprintf(stderr, "%s: %s is %dx%d pixels: a ball must be smaller than the %dx%d screen\n",
                         DemoProgramName, name, width, height, screenWidth, screenHeight);
            return false;
        }
    }
    return true;
}

int64_t PLAYERNextDeadline(int64_t deadline, int64_t now, int64_t period) {
    const int64_t next = deadline + period;
    // Being exactly on time counts as late. For example, with a period of 16 and a deadline of
    // 100, now 110 gives 116, but now 120 is past 116 and gives 136.
    return now < next ? next : now + period;
}
