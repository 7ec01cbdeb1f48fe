// PNG: the words become RGB or RGBA bytes at the size asked for (whole factors by the
// image's block copy, as in the video writer, other sizes through swscale's area averaging),
// FFmpeg's PNG encoder makes the file's bytes, and they are written under a temporary
// name that is renamed (or, to keep an existing file, linked) to the target.
#include "media/PNG.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/IMG.h"
#include "media/FFMPEG.h"

namespace {

// Bounds all four sides in PNGWrite. At 16384 a side, outWidth * 4 is 65536 and fits an int, and a
// whole RGBA picture is 1073741824 bytes, so the size_t products below stay in range.
constexpr int largestSide = 16384;

// Writes the reason only when a buffer is given, truncated to errorSize. It always returns
// PNGResult::failed, so each caller can end with return fail(...).
PNGResult fail(char *error, size_t errorSize, const char *format, ...) __attribute__((format(printf, 3, 4)));
PNGResult fail(char *error, size_t errorSize, const char *format, ...) {
    if (error && errorSize > 0) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(error, errorSize, format, arguments);
        va_end(arguments);
    }
    return PNGResult::failed;
}

// These deleters let std::unique_ptr release the frame, encoder, packet and scaler on every return
// path. The FFmpeg free calls take the pointer's address, which is why each takes its parameter by
// value.
struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct CodecFree {
    void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
    void operator()(SwsContext *scaler) const { sws_freeContext(scaler); }
};

// Each word as bytes R, G, B and, for a clear background, A (0 where the word is 0).
void wordsToBytes(const uint32_t *words, int width, int height, bool alpha, uint8_t *target, int targetPitch) {
    // Rows are stepped by targetPitch, not by width, because av_frame_get_buffer may pad each line
    // of the frame.
    for (int y = 0; y < height; y++) {
        uint8_t *out = target + size_t(y) * targetPitch;
        for (const uint32_t *word = words + size_t(y) * width, *end = word + width; word < end; word++) {
            *out++ = uint8_t(*word >> 16);
            *out++ = uint8_t(*word >> 8);
            *out++ = uint8_t(*word);
            // A word of 0x00102030 gives 0x10, 0x20, 0x30 and alpha 0xFF. Only the low 24 bits are
            // tested, so any word whose colour bits are all zero becomes fully transparent.
            if (alpha) *out++ = *word & 0xFFFFFF ? 0xFF : 0;
        }
    }
}

// The picture's pixels at the output size, in the encoder's layout.
bool drawPicture(AVFrame *picture, const uint32_t *pixels, int width, int height, bool alpha) {
    const int outWidth = picture->width, outHeight = picture->height;
    // Example: 320 x 200 words to 960 x 600 gives scale 3, both sides match, and blocks are copied
    // exactly. To 1000 x 600 the width test fails and swscale averages areas instead. An output
    // narrower than the input gives scale 0, which never matches a positive outWidth.
    const int scale = outWidth / width;
    if (outWidth == width * scale && outHeight == height * scale) {
        std::vector<uint32_t> blocks(size_t(outWidth) * outHeight);
        // IMGBlocks fills packed words with a pitch of outWidth * 4, and wordsToBytes then splits
        // them into the frame's own byte layout and line size.
        IMGBlocks(pixels, width, height, scale, reinterpret_cast<uint8_t *>(blocks.data()), outWidth * 4);
        wordsToBytes(blocks.data(), outWidth, outHeight, alpha, picture->data[0], picture->linesize[0]);
        return true;
    }
    // Input and output share the same RGB24 or RGBA layout, so swscale only resizes and converts
    // no colours.
    const AVPixelFormat format = AVPixelFormat(picture->format);
    const int bytesPerPixel = alpha ? 4 : 3;
    std::vector<uint8_t> bytes(size_t(width) * height * bytesPerPixel);
    wordsToBytes(pixels, width, height, alpha, bytes.data(), width * bytesPerPixel);
    std::unique_ptr<SwsContext, ScalerFree> scaler(
        sws_getContext(width, height, format, outWidth, outHeight, format, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler) return false;
    const uint8_t *source[1] = {bytes.data()};
    const int sourcePitch[1] = {width * bytesPerPixel};
    // This succeeds only when the scaler reports every output row written.
    return sws_scale(scaler.get(), source, sourcePitch, 0, height, picture->data, picture->linesize) == outHeight;
}

// The encoded file's bytes.
PNGResult encode(const AVFrame *picture, std::string *bytes, char *error, size_t errorSize) {
    const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!encoder) return fail(error, errorSize, "this FFmpeg has no PNG encoder");
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(encoder));
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!codec || !packet) return fail(error, errorSize, "out of memory for the PNG encoder");
    codec->width = picture->width;
    codec->height = picture->height;
    codec->pix_fmt = AVPixelFormat(picture->format);
    // The encoder takes a time base even for a single picture.
    codec->time_base = {1, 1};
    int status = avcodec_open2(codec.get(), encoder, nullptr);
    // Each step runs only if the previous one succeeded. A failure in open or send therefore keeps
    // its own code and skips the receive loop.
    if (status >= 0) status = avcodec_send_frame(codec.get(), picture);
    // A null frame drains the encoder, so receiving ends with AVERROR_EOF once every packet has
    // been taken.
    if (status >= 0) status = avcodec_send_frame(codec.get(), nullptr);
    while (status >= 0) {
        status = avcodec_receive_packet(codec.get(), packet.get());
        if (status < 0) break;
        bytes->append(reinterpret_cast<const char *>(packet->data), size_t(packet->size));
        av_packet_unref(packet.get());
    }
    // Only AVERROR_EOF counts as a normal end. Any other code, including one left by open or send,
    // becomes the reason.
    if (status != AVERROR_EOF)
        return fail(error, errorSize, "cannot encode a PNG: %s", FFMPEGErrorText(status).c_str());
    return PNGResult::written;
}

// Writes the bytes under a temporary name, then gives the file the target's name.
PNGResult writeFile(const char *path, const std::string &bytes, PNGTarget target, char *error, size_t errorSize) {
    // Example: "shot.png" grows as "shot.png.part-4242" beside it. The process id keeps two
    // processes writing the same target apart.
    const std::string temporary = std::string(path) + ".part-" + std::to_string(getpid());
    // O_EXCL makes open fail rather than reuse a file that already has that name.
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) return fail(error, errorSize, "cannot write %s: %s", path, std::strerror(errno));
    int writeError = 0;
    // Loops because write may store fewer bytes than asked. EINTR is retried, and a write of zero
    // bytes counts as EIO so the loop cannot spin.
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t count = write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            writeError = count < 0 ? errno : EIO;
            break;
        }
        written += size_t(count);
    }
    // A failing close can be the first report of a lost write. Its errno is kept only if no
    // earlier error was recorded.
    if (close(file) != 0 && writeError == 0) writeError = errno;
    if (writeError != 0) {
        // The partial file is removed so that nothing is left behind.
        unlink(temporary.c_str());
        return fail(error, errorSize, "cannot write %s: %s", path, std::strerror(writeError));
    }
    // link() refuses an existing name, so a file that appeared meanwhile is kept too.
    const bool named =
        target == PNGTarget::keep ? link(temporary.c_str(), path) == 0 : rename(temporary.c_str(), path) == 0;
    // errno is saved before unlink can overwrite it. After a successful rename the temporary name
    // is already gone, so that unlink simply fails.
    const int nameError = errno;
    // After link, the target names the same data, so dropping the temporary name loses nothing.
    unlink(temporary.c_str());
    if (named) return PNGResult::written;
    // Under keep, a name taken in the meantime gives the exists result, not a failure.
    if (target == PNGTarget::keep && nameError == EEXIST) return PNGResult::exists;
    return fail(error, errorSize, "cannot write %s: %s", path, std::strerror(nameError));
}

}  // namespace

PNGResult PNGWrite(const char *path, const uint32_t *pixels, int width, int height, int outWidth, int outHeight,
                   PNGBackground background, PNGTarget target, char *error, size_t errorSize) {
    // Emptied first, so that the written and exists results leave no stale reason behind.
    if (error && errorSize > 0) error[0] = '\0';
    if (!path || !*path || !pixels) return fail(error, errorSize, "no picture or no file name");
    // The message gives the output size first, then the input size.
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 || width > largestSide || height > largestSide ||
        outWidth > largestSide || outHeight > largestSide)
        return fail(error, errorSize, "cannot write %s: a %dx%d picture of %dx%d pixels is out of range", path,
                    outWidth, outHeight, width, height);
    // A name that is taken costs no encoding (link() below still keeps a file that
    // appears meanwhile).
    if (target == PNGTarget::keep && access(path, F_OK) == 0) return PNGResult::exists;
    // A clear background selects RGBA with transparent zero words; an opaque one selects RGB24.
    const bool alpha = background == PNGBackground::clear;
    std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
    if (!picture) return fail(error, errorSize, "out of memory for %s", path);
    picture->width = outWidth;
    picture->height = outHeight;
    picture->format = alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
    // A failure while drawing is also reported as out of memory.
    if (av_frame_get_buffer(picture.get(), 0) < 0 || !drawPicture(picture.get(), pixels, width, height, alpha))
        return fail(error, errorSize, "out of memory for %s", path);
    std::string bytes;
    const PNGResult encoded = encode(picture.get(), &bytes, error, errorSize);
    // On failure, encode has already filled error, and nothing has touched the disk yet.
    if (encoded != PNGResult::written) return encoded;
    return writeFile(path, bytes, target, error, errorSize);
}
