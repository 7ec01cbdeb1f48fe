// Writers for test data files: PNM pictures in all six types, canonical 16-bit mono
// WAV samples, raw bytes, and a temporary folder that a test can work in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zorptest {

// A picture as the image module holds it: words 0x00RRGGBB, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    uint32_t &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// PNM types by their magic digit.
enum class Pnm { plainBitmap = 1, plainGrey = 2, plainColour = 3, rawBitmap = 4, rawGrey = 5, rawColour = 6 };

// The file's bytes. Bitmaps write 1 for every pixel that is not 0 (the image module
// reads a 1 as white); grey types write the blue channel; maxval is 255.
std::string PnmBytes(const Picture &picture, Pnm type);
// A canonical 44-byte header (RIFF, WAVE, "fmt " of 16 bytes, PCM, one channel,
// 44100 Hz, 16 bits), then the values little-endian.
std::string WavBytes(const std::vector<int16_t> &values);

// Writes the bytes, creating missing parent folders; false when the file cannot be made.
bool WriteFile(const std::string &path, const std::string &bytes);
bool WritePnm(const std::string &path, const Picture &picture, Pnm type);
bool WriteWav(const std::string &path, const std::vector<int16_t> &values);

// A fresh folder under the system's temporary folder, removed with its content
// when the object goes; Enter makes it the working folder (and the destructor
// goes back to the folder that was current before).
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    void Enter();

  private:
    std::string path_;
    std::string previous_;
};

}  // namespace zorptest
