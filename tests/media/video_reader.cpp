// Decoding a recording with FFmpeg's libraries, for the recorder's tests.
#include "tests/media/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/crc.h>
#include <libavutil/pixdesc.h>
}

#include <memory>

namespace mediatest {

// Uses FFmpeg's little-endian IEEE CRC-32 table, starting from all ones and inverting at the end.
// Each word is masked to 24 bits and fed as four bytes, lowest first, with a zero fourth byte, so
// the word 0x123456 contributes 56 34 12 00. Garbage in a word's top byte therefore never changes
// the result, and a count of 0 returns 0.
uint32_t WordsCrc(const uint32_t *words, size_t count) {
    const AVCRC *table = av_crc_get_table(AV_CRC_32_IEEE_LE);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; i++) {
        const uint32_t word = words[i] & 0xFFFFFFu;
        const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), 0};
        crc = av_crc(table, crc, bytes, sizeof bytes);
    }
    return ~crc;
}

namespace {

// Each FFmpeg free function takes a pointer to the pointer and nulls it. Here that nulls only the
// deleter's own copy, which lets these deleters sit in unique_ptr.
struct FormatClose {
    void operator()(AVFormatContext *format) const { avformat_close_input(&format); }
};
struct CodecFree {
    void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;

// Finds the decoder for the stream's codec id, allocates a context, copies in the stream's
// parameters and opens it. Any failing step returns null, and the unique_ptr frees the context
// allocated so far.
Codec openDecoder(AVStream *stream) {
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return nullptr;
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    return codec;
}

// Counts every video frame, but converts only 0RGB32 frames: native 32-bit words laid out as
// 0x00RRGGBB. Rows are addressed through linesize because they may be padded past width × 4 bytes.
// Each word's top byte is cleared before the CRC is taken. The first keepFrames frames are also
// kept as pictures, taking the words by move.
void takeVideo(DecodedVideo &video, const AVFrame *frame, int keepFrames) {
    video.frames++;
    if (frame->format != AV_PIX_FMT_0RGB32) return;
    std::vector<uint32_t> words(size_t(frame->width) * size_t(frame->height));
    for (int y = 0; y < frame->height; y++) {
        const auto *row = reinterpret_cast<const uint32_t *>(frame->data[0] + y * frame->linesize[0]);
        for (int x = 0; x < frame->width; x++) words[size_t(y) * frame->width + x] = row[x] & 0xFFFFFFu;
    }
    video.frameCrcs.push_back(WordsCrc(words.data(), words.size()));
    if (int(video.firstFrames.size()) < keepFrames) {
        zorptest::Picture picture(frame->width, frame->height);
        picture.pixels = std::move(words);
        video.firstFrames.push_back(std::move(picture));
    }
}

// Every sound frame adds its sample count, but values are stored only for packed 16-bit mono. For
// any other layout, soundValues and sound.size() can differ.
void takeSound(DecodedVideo &video, const AVFrame *frame) {
    video.soundValues += frame->nb_samples;
    if (frame->format != AV_SAMPLE_FMT_S16 || frame->ch_layout.nb_channels != 1) return;
    const auto *values = reinterpret_cast<const int16_t *>(frame->data[0]);
    video.sound.insert(video.sound.end(), values, values + frame->nb_samples);
}

// Hands a packet (or null, to drain) to the decoder and takes every frame it gives.
bool decode(DecodedVideo &video, AVCodecContext *codec, const AVPacket *packet, AVFrame *frame, int keepFrames) {
    // A null packet puts the decoder into draining. EAGAIN (it needs more input) and EOF (it is
    // fully drained) both count as success.
    if (avcodec_send_packet(codec, packet) < 0) return false;
    for (;;) {
        const int status = avcodec_receive_frame(codec, frame);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) return false;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO)
            takeVideo(video, frame, keepFrames);
        else
            takeSound(video, frame);
        // Unreferencing lets the same frame be filled again on the next receive. DecodeVideo
        // shares one frame between both decoders.
        av_frame_unref(frame);
    }
}

// When avformat_open_input fails it frees the context and leaves the pointer null, so there is
// nothing to close. After it succeeds, the unique_ptr owns the context, so the stream-info failure
// path closes it on return.
std::unique_ptr<AVFormatContext, FormatClose> openInput(const std::string &path, std::string *error) {
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        *error = "cannot open " + path;
        return nullptr;
    }
    std::unique_ptr<AVFormatContext, FormatClose> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        *error = "no stream information in " + path;
        return nullptr;
    }
    return format;
}

// RGBA pixels take four bytes and RGB24 three, read as R, G, B and packed into 0x00RRGGBB. Alpha
// values are appended row by row, so a pixel's alpha sits at y*width + x. Any other format sets
// error and leaves the picture empty.
void takePicture(DecodedPicture &still, const AVFrame *frame) {
    const bool alpha = frame->format == AV_PIX_FMT_RGBA;
    if (!alpha && frame->format != AV_PIX_FMT_RGB24) {
        still.error = "not 8-bit RGB or RGBA";
        return;
    }
    still.picture = zorptest::Picture(frame->width, frame->height);
    for (int y = 0; y < frame->height; y++) {
        const uint8_t *bytes = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < frame->width; x++, bytes += alpha ? 4 : 3) {
            still.picture.at(x, y) = uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
            if (alpha) still.alpha.push_back(bytes[3]);
        }
    }
}

}  // namespace

DecodedPicture DecodePicture(const std::string &path) {
    DecodedPicture still;
    auto format = openInput(path, &still.error);
    if (!format) return still;
    // A negative index means there is no video stream; it goes straight to the error below without
    // touching streams[].
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    Codec codec = index < 0 ? nullptr : openDecoder(format->streams[index]);
    if (!codec) {
        still.error = "no picture to decode in " + path;
        return still;
    }
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // Packets of other streams are skipped. After each packet sent, only one frame is asked for,
    // so a decoder that needs more input keeps the loop reading. The first frame that decodes is
    // the whole result.
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == index;
        const bool sent = ours && avcodec_send_packet(codec.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (sent && avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            // The format name is recorded even when takePicture then rejects the format, so a
            // failing test can show what was found.
            const char *name = av_get_pix_fmt_name(AVPixelFormat(frame->format));
            still.pixelFormat = name ? name : "";
            takePicture(still, frame.get());
            return still;
        }
    }
    still.error = "no picture decoded from " + path;
    return still;
}

DecodedVideo DecodeVideo(const std::string &path, int keepFrames) {
    DecodedVideo video;
    auto format = openInput(path, &video.error);
    if (!format) return video;
    // The container's duration is in AV_TIME_BASE units (microseconds). An unknown or non-positive
    // value becomes 0 seconds.
    video.duration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
    const int videoIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoIndex < 0 || audioIndex < 0) {
        video.error = "a video and a sound stream are not both there";
        return video;
    }
    AVStream *videoStream = format->streams[videoIndex];
    AVStream *audioStream = format->streams[audioIndex];
    Codec videoCodec = openDecoder(videoStream), audioCodec = openDecoder(audioStream);
    if (!videoCodec || !audioCodec) {
        video.error = "no decoder for a stream";
        return video;
    }
    video.videoCodec = avcodec_get_name(videoStream->codecpar->codec_id);
    video.audioCodec = avcodec_get_name(audioStream->codecpar->codec_id);
    const char *pixelFormat = av_get_pix_fmt_name(AVPixelFormat(videoStream->codecpar->format));
    video.pixelFormat = pixelFormat ? pixelFormat : "";
    // Size, rates and channel count come from the streams' parameters, not from the decoded
    // frames.
    video.width = videoStream->codecpar->width;
    video.height = videoStream->codecpar->height;
    video.rateNumerator = videoStream->avg_frame_rate.num;
    video.rateDenominator = videoStream->avg_frame_rate.den;
    video.sampleRate = audioStream->codecpar->sample_rate;
    video.channels = audioStream->codecpar->ch_layout.nb_channels;

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // Packets of streams other than the chosen two are dropped. The first packet that fails to
    // decode ends the read, keeping the error and the counts gathered so far.
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        bool decoded = true;
        if (packet->stream_index == videoIndex)
            decoded = decode(video, videoCodec.get(), packet.get(), frame.get(), keepFrames);
        else if (packet->stream_index == audioIndex)
            decoded = decode(video, audioCodec.get(), packet.get(), frame.get(), keepFrames);
        av_packet_unref(packet.get());
        if (!decoded) {
            video.error = "a packet does not decode";
            return video;
        }
    }
    // Draining both decoders with null packets collects the frames they still hold after the last
    // packet.
    if (!decode(video, videoCodec.get(), nullptr, frame.get(), keepFrames) ||
        !decode(video, audioCodec.get(), nullptr, frame.get(), keepFrames))
        video.error = "the decoders do not drain";
    return video;
}

}  // namespace mediatest
