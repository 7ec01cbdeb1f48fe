// Everything the generator makes, held together: the font sheet, the two logos, the
// sixteen balls and the 25 samples, and the files in gfx/ and snd/ they are written to.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/picture.h"

namespace zorpgen {

struct DataSet {
    Picture font, logo, cylinder;
    std::vector<Picture> balls;
    std::vector<std::vector<int16_t>> samples;
};

// One file as the demo loads it: its name under the run folder ("gfx/font8.pbm") and bytes.
struct DataFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

DataSet makeEverything();
std::vector<DataFile> dataFiles(const DataSet &data);  // every file of gfx/ and snd/, in the demo's order
// Writes each file at folder + its name (folder "" or ending in '/'; gfx/ and snd/ must
// exist); false, with the reason ("cannot write gfx/ZORP.pbm") in *error, at the first
// that cannot be written.
bool writeDataFiles(const std::string &folder, const std::vector<DataFile> &files, std::string *error);
// zorpgen's: the folders made as needed, and a failure ends the generator (fail).
void writeEverything(const std::filesystem::path &folder, const DataSet &data);  // into folder/gfx and folder/snd
void writeFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes);

// One line "zorpgen: message" on standard error, then exit status 1.
[[noreturn]] void fail(const std::string &message);

}  // namespace zorpgen
