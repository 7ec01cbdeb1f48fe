// Makes every picture and sample in the order of the demo's files, turns them into the
// files' bytes, and writes those under the run folder as the demo loads them; any file
// or folder that cannot be written ends the generator with one line on standard error.
#include "generator/dataset.h"

#include <cstdio>
#include <cstdlib>

#include "generator/balls.h"
#include "generator/font.h"
#include "generator/logos.h"
#include "generator/samples.h"

namespace zorpgen {

[[noreturn]] void fail(const std::string &message) {
    std::fprintf(stderr, "zorpgen: %s\n", message.c_str());
    std::exit(1);
}

DataSet makeEverything() {
    DataSet data;
    data.font = fontSheet();
    data.logo = logoPicture();
    data.cylinder = cylinderLogoPicture();
    for (const BallRecipe &recipe : ballRecipes) data.balls.push_back(ballPicture(recipe));
    for (const SampleRecipe &recipe : sampleRecipes) data.samples.push_back(makeSample(recipe));
    return data;
}

namespace {

// The bytes as the file at path; false, with the reason in *error, when it cannot be written.
bool writeBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if ((file && std::fclose(file) != 0) || !written) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

void writeFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::string error;
    if (!writeBytes(path.string(), bytes, &error)) fail(error);
}

std::vector<DataFile> dataFiles(const DataSet &data) {
    std::vector<DataFile> files;
    files.push_back({imageFiles[fontFile], pbmBytes(data.font)});
    files.push_back({imageFiles[logoFile], pbmBytes(data.logo)});
    files.push_back({imageFiles[cylinderLogoFile], ppmBytes(data.cylinder)});
    for (size_t i = 0; i < data.balls.size(); i++)
        files.push_back({imageFiles[firstBallFile + i], ppmBytes(data.balls[i])});
    for (size_t i = 0; i < data.samples.size(); i++)
        files.push_back({sampleFileName(int(i)), wavBytes(data.samples[i])});
    return files;
}

bool writeDataFiles(const std::string &folder, const std::vector<DataFile> &files, std::string *error) {
    for (const DataFile &file : files)
        if (!writeBytes(folder + file.name, file.bytes, error)) return false;
    return true;
}

void writeEverything(const std::filesystem::path &folder, const DataSet &data) {
    for (const char *name : dataFolders) {
        const std::filesystem::path path = folder / name;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error || !std::filesystem::is_directory(path, error)) fail("cannot make folder " + path.string());
    }
    std::string error;
    if (!writeDataFiles(folder.string() + "/", dataFiles(data), &error)) fail(error);
}

}  // namespace zorpgen
