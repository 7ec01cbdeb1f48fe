// zorpgen: draws and synthesises every data file the demo loads (the font sheet, the
// two logos, sixteen balls and 25 samples) into gfx/ and snd/ under the folder named on
// the command line. Only integer arithmetic, so every build on every machine writes the
// same bytes. A second argument also gets a contact sheet of everything, as a binary PPM.
#include <cstdio>
#include <cstring>

#include "generator/dataset.h"
#include "generator/picture.h"
#include "generator/sheet.h"

using namespace zorpgen;

namespace {

const char usage[] = "usage: zorpgen RUN_FOLDER [CONTACT_SHEET.ppm]\n";

const char help[] =
    "\n"
    "Draws and synthesises every data file the demo loads: the font sheet, the two logos\n"
    "and the balls as PNM pictures in RUN_FOLDER/gfx/, the samples as WAV files in\n"
    "RUN_FOLDER/snd/, the same bytes on every run; files already there are replaced.\n"
    "CONTACT_SHEET.ppm, if given, gets a picture of everything, as a binary PPM.\n"
    "\n"
    "  -h, --help   this text\n"
    "\n"
    "Exit status: 0 done; 1 a file or folder could not be written; 2 a wrong option or\n"
    "a wrong number of arguments.\n";

enum class Command { run, help, usage, unknownOption };

// What the command line asks for; an unknown option's argument in *unknown.
Command commandOf(int argc, char **argv, const char **unknown) {
    for (int index = 1; index < argc; index++) {
        const char *argument = argv[index];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) return Command::help;
        if (argument[0] != '-') continue;
        *unknown = argument;
        return Command::unknownOption;
    }
    return argc < 2 || argc > 3 ? Command::usage : Command::run;
}

}  // namespace

int main(int argc, char **argv) {
    const char *unknown = "";
    switch (commandOf(argc, argv, &unknown)) {
        case Command::help:
            std::printf("%s%s", usage, help);
            return 0;
        case Command::unknownOption:
            std::fprintf(stderr, "zorpgen: unknown option '%s'\n%s", unknown, usage);
            return 2;
        case Command::usage:
            std::fputs(usage, stderr);
            return 2;
        case Command::run:
            break;
    }
    const DataSet data = makeEverything();
    writeEverything(argv[1], data);
    if (argc == 3) writeFile(argv[2], ppmBytes(contactSheet(data)));
    return 0;
}
