// Writers for test data files: PNM pictures, canonical WAV samples, a temporary folder.
#include "tests/support/fixture_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/shared.h"

namespace zorptest {

namespace {

// Shift 16 gives red, 8 gives green and 0 gives blue.
uint8_t channel(uint32_t word, int shift) { return uint8_t((word >> shift) & 0xFF); }

}  // namespace

std::string PnmBytes(const Picture &picture, Pnm type) {
    const int magic = int(type);
    std::string bytes = "P" + std::to_string(magic) + "\n# test picture\n" + std::to_string(picture.width) + " " +
                        std::to_string(picture.height) + "\n";
    // Bitmap types carry no maxval line.
    if (type != Pnm::plainBitmap && type != Pnm::rawBitmap) bytes += "255\n";
    // The count runs over the whole picture and is not reset per row. A plain colour picture of 6
    // pixels writes 18 numbers, with a line break after the 16th.
    int column = 0;  // keeps plain lines short
    auto plainNumber = [&](int value) {
        bytes += std::to_string(value);
        bytes += (++column % 16 == 0) ? '\n' : ' ';
    };
    for (int y = 0; y < picture.height; y++) {
        // Resetting per row pads each raw bitmap row to whole bytes. Width 9 gives two bytes per
        // row, the second flushed at x = 8 with only bit 0x80 possibly set.
        uint8_t packed = 0;
        for (int x = 0; x < picture.width; x++) {
            const uint32_t word = picture.at(x, y);
            switch (type) {
                case Pnm::plainBitmap:
                    plainNumber(word != 0);
                    break;
                case Pnm::plainGrey:
                    plainNumber(channel(word, 0));
                    break;
                case Pnm::plainColour:
                    plainNumber(channel(word, 16));
                    plainNumber(channel(word, 8));
                    plainNumber(channel(word, 0));
                    break;
                case Pnm::rawBitmap:
                    // The leftmost pixel of each group of eight goes in the highest bit.
                    if (word != 0) packed |= uint8_t(0x80 >> (x % 8));
                    if (x % 8 == 7 || x == picture.width - 1) {
                        bytes.push_back(char(packed));
                        packed = 0;
                    }
                    break;
                case Pnm::rawGrey:
                    bytes.push_back(char(channel(word, 0)));
                    break;
                case Pnm::rawColour:
                    bytes.push_back(char(channel(word, 16)));
                    bytes.push_back(char(channel(word, 8)));
                    bytes.push_back(char(channel(word, 0)));
                    break;
            }
        }
    }
    // Plain types end with a newline, while raw types end right after the last pixel byte.
    if (magic <= 3) bytes += '\n';
    return bytes;
}

std::string WavBytes(const std::vector<int16_t> &values) {
    const uint32_t dataBytes = uint32_t(values.size() * 2);
    std::string bytes = "RIFF";
    // The RIFF size is the file's length less 8. For 3 values, dataBytes is 6, this field is 42
    // and the file is 50 bytes.
    zorp::appendBytes(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    zorp::appendBytes(bytes, 16, 4);
    zorp::appendBytes(bytes, 1, 2);          // PCM
    zorp::appendBytes(bytes, 1, 2);          // one channel
    zorp::appendBytes(bytes, 44100, 4);      // rate
    zorp::appendBytes(bytes, 44100 * 2, 4);  // bytes per second
    zorp::appendBytes(bytes, 2, 2);          // block align
    zorp::appendBytes(bytes, 16, 2);         // bits
    bytes += "data";
    zorp::appendBytes(bytes, dataBytes, 4);
    // The uint16_t cast keeps the two's complement bits, so -32768 is written as 0x8000.
    for (int16_t value : values) zorp::appendBytes(bytes, uint16_t(value), 2);
    return bytes;
}

bool WriteFile(const std::string &path, const std::string &bytes) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // A failure here is ignored; it then shows up as the stream below failing to open.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // This is false if either the open or the write failed.
    return bool(out);
}

bool WritePnm(const std::string &path, const Picture &picture, Pnm type) {
    return WriteFile(path, PnmBytes(picture, type));
}

bool WriteWav(const std::string &path, const std::vector<int16_t> &values) { return WriteFile(path, WavBytes(values)); }

TempFolder::TempFolder() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zorptest-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp fills in the XXXXXX in place, so it needs a writable, NUL-terminated buffer. On
    // failure path_ stays empty and the destructor removes nothing.
    if (mkdtemp(name.data())) path_ = name.data();
}

TempFolder::~TempFolder() {
    // This leaves the folder before removing it, so the process is not left in a deleted working
    // folder. previous_ is empty when Enter was never called.
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::perror("TempFolder: chdir back");
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Enter() {
    // Only the first Enter records the folder, so after repeated calls the destructor still
    // returns to the original one.
    if (previous_.empty()) previous_ = std::filesystem::current_path().string();
    if (chdir(path_.c_str()) != 0) std::perror("TempFolder: chdir");
}

}  // namespace zorptest
