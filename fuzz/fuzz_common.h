// Pieces shared by the fuzz targets: an image error hook that unwinds instead of
// ending the process, a scratch file rewritten with each input, an in-memory stream
// over the input, and a check that stops the fuzzer on a wrong result.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/IMG.h"

namespace fuzz {

// Thrown by the image error hook in place of ending the process.
struct ImageError {};

[[noreturn]] inline void throwImageError() { throw ImageError{}; }

// Runs an image operation; true when it finished, false when it went through IMGError.
template <class Body>
bool survivesImageError(Body body) {
    IMGSetErrorHandler(throwImageError);
    try {
        body();
        return true;
    } catch (const ImageError &) {
        return false;
    }
}

// A wrong result is a finding: report it and abort, so that libFuzzer keeps the input.
inline void expect(bool condition, const char *what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz expectation failed: %s\n", what);
    std::abort();
}

// A private scratch folder, made once per process and removed at exit.
inline const std::string &scratchFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/zorpfuzz-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    return folder;
}

// Files written into the scratch folder; removed with the folder at exit.
inline std::string writeScratchFile(const std::string &fileName, const uint8_t *data, size_t size) {
    static bool cleanupRegistered = false;
    const std::string path = scratchFolder() + "/" + fileName;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        std::atexit([] { std::system(("rm -rf '" + scratchFolder() + "'").c_str()); });
    }
    return path;
}

// A read-only stream over the input bytes. A zero-length memory stream is refused
// by some C libraries: an empty input reads from /dev/null instead.
inline FILE *openMemory(const uint8_t *data, size_t size) {
    if (size == 0) return std::fopen("/dev/null", "rb");
    return fmemopen(const_cast<uint8_t *>(data), size, "rb");
}

}  // namespace fuzz
