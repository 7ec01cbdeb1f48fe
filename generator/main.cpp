// zorpgen: draws and synthesises every data file the demo loads (the font sheet, the
// two logos, sixteen balls and 25 samples) into gfx/ and snd/ under the folder named on
// the command line. Only integer arithmetic, so every build on every machine writes the
// same bytes. A second argument also gets a contact sheet of everything, as a binary PPM.
#include "generator/dataset.h"
#include "generator/picture.h"
#include "generator/sheet.h"

using namespace zorpgen;

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) fail("usage: zorpgen <run folder> [<contact sheet .ppm>]");
    const DataSet data = makeEverything();
    writeEverything(argv[1], data);
    if (argc == 3) writeFile(argv[2], ppmBytes(contactSheet(data)));
    return 0;
}
