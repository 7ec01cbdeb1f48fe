// zorpplay: the demo paced and scaled, or recorded into a video file.
#include <climits>
#include <cstdio>

#include "player/PLAYER.h"

int main(int argc, char **argv) {
    PLAYER options;
    char problem[256];
    // Help and version exit 0 on standard output; a bad command line exits 2 with its problem and
    // the usage on standard error.
    switch (PLAYERParseArgs(argc, argv, &options, problem, sizeof problem)) {
        case PLAYERArgs::help:
            std::fputs(PLAYERHelp, stdout);
            return 0;
        case PLAYERArgs::version:
            std::printf("zorpplay %s\n", PLAYERVersion);
            return 0;
        case PLAYERArgs::usage:
            std::fprintf(stderr, "zorpplay: %s\n%s", problem, PLAYERUsage);
            return 2;
        case PLAYERArgs::run:
            break;
    }
    char installed[PATH_MAX];
    PLAYERInstalledData(installed, sizeof installed);
    // A null data folder ends the run with status 1.
    options.data = PLAYERFindData(options.data, installed);
    if (!options.data) return 1;
    // A set recording path records the demo into that file; otherwise it is shown.
    return options.record ? PLAYERRecord(&options) : PLAYERShow(&options);
}
