// VIDEO: frames and sound through FFmpeg's encoders and muxers into a file. Frames go
// through swscale (point sampling, so a whole-factor upscale makes exact blocks) into
// the encoder's pixel format; sound goes through swresample into the encoder's sample
// format and rate, and a FIFO hands the encoder frames of the size it takes.
#include "media/VIDEO.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "image/IMG.h"
#include "media/FFMPEG.h"

namespace {

// What each kind of file is written as.
struct Recipe {
    // The kind this row serves; recipeFor and VIDEOKindOf search the table by it in order.
    VIDEOKind kind;
    // Matched against the path's end without regard to case.
    const char *ending;
    // The libavformat muxer name. It picks the container, because the temporary file's name no
    // longer ends in the target's ending.
    const char *muxer;
    // Looked up by name, so the FFmpeg build must contain this encoder.
    const char *videoEncoder;
    // The encoder's input layout. AV_PIX_FMT_0RGB32 takes the show's words as they are; any other
    // format goes through swscale.
    AVPixelFormat pixelFormat;
    // Also looked up by name; its first listed sample format is the one used.
    const char *audioEncoder;
    int audioRate;  // 0: the sound's own rate
    const char *name;
};
// Each kind appears once here; VIDEOKind::none has no row, so recipeFor returns null for it.
constexpr Recipe recipes[] = {
    {VIDEOKind::mp4, ".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, "aac", 0, "H.264 and AAC"},
    {VIDEOKind::mkv, ".mkv", "matroska", "ffv1", AV_PIX_FMT_0RGB32, "flac", 0, "FFV1 and FLAC"},
    {VIDEOKind::webm, ".webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, "libopus", 48000, "VP9 and Opus"},
};

// Options handed to each encoder by name; unknown ones are ignored.
struct EncoderOption {
    // Compared with the opened codec's name in startEncoder; every row whose name matches is
    // applied.
    const char *encoder;
    const char *name;
    const char *value;
};
// av_opt_set's result is ignored, so an option that a given encoder build lacks is skipped
// silently.
constexpr EncoderOption encoderOptions[] = {
    {"libx264", "preset", "veryfast"}, {"libx264", "crf", "18"},    {"libvpx-vp9", "deadline", "realtime"},
    {"libvpx-vp9", "cpu-used", "8"},   {"libvpx-vp9", "crf", "31"}, {"libvpx-vp9", "row-mt", "1"},
};

// Splits VIDEOAddSound's input and sizes the converted buffer. Because no call to the resampler
// gets more than 4096 input values, its output fits convertedCapacity.
constexpr int soundChunk = 4096;  // values converted at a time

// Linear search over the three recipes. Callers map the null result to "" or to a failure.
const Recipe *recipeFor(VIDEOKind kind) {
    for (const Recipe &recipe : recipes)
        if (recipe.kind == kind) return &recipe;
    return nullptr;
}

}  // namespace

// Owns every FFmpeg object of one recording; VIDEOFree releases them all, and error keeps the text
// of the last fail.
struct VIDEO {
    const Recipe *recipe = nullptr;
    std::string target, temporary;
    // The show's own size, before scaling. The encoder's size is these times scale.
    int width = 0, height = 0, soundRate = 0;
    // Set only after the rename to the target succeeds; from then on, adding and finishing are
    // refused.
    bool finished = false;
    // The next frame's pts in units of 1/fps, and the count that VIDEOFrames reports.
    int64_t frames = 0;
    // The next sound frame's pts in the encoder's time base of 1/sample_rate. Each frame sent
    // advances it by the values it carries.
    int64_t soundValues = 0;  // values handed to the sound encoder so far
    // Values per sound frame: the encoder's frame_size, or 1024 when it reports none.
    int soundFrameSize = 0;
    // vsnprintf truncates longer reasons to 511 characters.
    char error[512] = {};

    AVFormatContext *format = nullptr;
    AVCodecContext *videoCodec = nullptr, *audioCodec = nullptr;
    AVStream *videoStream = nullptr, *audioStream = nullptr;
    AVFrame *picture = nullptr, *soundFrame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr;
    SwrContext *resampler = nullptr;
    AVAudioFifo *fifo = nullptr;
    // One plane of encoder-format values, allocated as an array plus a sample buffer. VIDEOFree
    // frees converted[0] first and then the array.
    uint8_t **converted = nullptr;
    // Capacity in values, not bytes.
    int convertedCapacity = 0;

    // Returns false, so each caller can end with return video->fail(...).
    bool fail(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(error, sizeof error, format, arguments);
        va_end(arguments);
        return false;
    }
    bool failWrite(int code) { return fail("cannot write %s: %s", target.c_str(), FFMPEGErrorText(code).c_str()); }
};

VIDEOKind VIDEOKindOf(const char *path) {
    if (!path) return VIDEOKind::none;
    const size_t length = std::strlen(path);
    // Example: "Clip.MP4" matches ".mp4". A bare ".mp4" is too short, and "out/.mp4" has '/' just
    // before the ending, so both give none.
    for (const Recipe &recipe : recipes) {
        const size_t ending = std::strlen(recipe.ending);
        // A name that is nothing but the ending names no file.
        if (length > ending && path[length - ending - 1] != '/' &&
            strcasecmp(path + length - ending, recipe.ending) == 0)
            return recipe.kind;
    }
    return VIDEOKind::none;
}

const char *VIDEOKindName(VIDEOKind kind) {
    const Recipe *recipe = recipeFor(kind);
    return recipe ? recipe->name : "";
}

const char *VIDEOKindEnding(VIDEOKind kind) {
    const Recipe *recipe = recipeFor(kind);
    return recipe ? recipe->ending : "";
}

namespace {

// Sends one frame (or null, to drain) and writes every packet the encoder has ready.
bool encode(VIDEO *video, AVCodecContext *codec, AVStream *stream, AVFrame *frame) {
    // Any send error, including one after the encoder was drained, stops the call with a reason.
    int status = avcodec_send_frame(codec, frame);
    if (status < 0) return video->fail("cannot encode %s: %s", video->target.c_str(), FFMPEGErrorText(status).c_str());
    for (;;) {
        status = avcodec_receive_packet(codec, video->packet);
        // EAGAIN means the encoder wants more input; AVERROR_EOF comes once it has been drained.
        // Both end the loop successfully.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0)
            return video->fail("cannot encode %s: %s", video->target.c_str(), FFMPEGErrorText(status).c_str());
        // A frame lasts one period: the container then knows the last one's length too.
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && video->packet->duration == 0) video->packet->duration = 1;
        // The muxer may change the stream's time base in avformat_write_header, so each packet is
        // converted from the codec's base to the stream's.
        av_packet_rescale_ts(video->packet, codec->time_base, stream->time_base);
        video->packet->stream_index = stream->index;
        status = av_interleaved_write_frame(video->format, video->packet);
        if (status < 0) return video->failWrite(status);
    }
}

// Returns null with the reason set. The caller stores the context in VIDEO first, so VIDEOFree
// releases it even if a later step fails.
AVCodecContext *openEncoder(VIDEO *video, const char *name, const char *needed) {
    const AVCodec *codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        video->fail("cannot write %s: this FFmpeg has no %s encoder (%s needs it)", video->target.c_str(), name,
                    needed);
        return nullptr;
    }
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context) video->fail("cannot write %s: out of memory", video->target.c_str());
    return context;
}

bool startEncoder(VIDEO *video, AVCodecContext *context, AVStream **stream) {
    // Set before avcodec_open2, so that the codec headers go into the container's header rather
    // than into the stream.
    if (video->format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Private options must be set before the encoder is opened to take effect.
    for (const EncoderOption &option : encoderOptions)
        if (std::strcmp(option.encoder, context->codec->name) == 0)
            av_opt_set(context->priv_data, option.name, option.value, 0);
    int status = avcodec_open2(context, context->codec, nullptr);
    if (status < 0)
        return video->fail("cannot write %s: the %s encoder refused to start: %s", video->target.c_str(),
                           context->codec->name, FFMPEGErrorText(status).c_str());
    *stream = avformat_new_stream(video->format, nullptr);
    if (!*stream) return video->fail("cannot write %s: out of memory", video->target.c_str());
    (*stream)->time_base = context->time_base;
    // Copied after opening, when the encoder's headers exist, so the muxer writes them into the
    // file's header.
    status = avcodec_parameters_from_context((*stream)->codecpar, context);
    if (status < 0) return video->fail("cannot write %s: %s", video->target.c_str(), FFMPEGErrorText(status).c_str());
    return true;
}

// Must run after the output context exists, since startEncoder reads its flags and adds the
// stream.
bool openVideo(VIDEO *video, int scale, int fps) {
    AVCodecContext *codec = video->videoCodec = openEncoder(video, video->recipe->videoEncoder, video->recipe->ending);
    if (!codec) return false;
    // Example: 320 x 200 at scale 3 gives an encoder of 960 x 600.
    codec->width = video->width * scale;
    codec->height = video->height * scale;
    codec->pix_fmt = video->recipe->pixelFormat;
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->thread_count = 0;  // as many as the machine has
    if (codec->pix_fmt == AV_PIX_FMT_YUV420P) {
        // swscale's conversion: the BT.601 matrix into the limited range.
        codec->colorspace = AVCOL_SPC_SMPTE170M;
        codec->color_range = AVCOL_RANGE_MPEG;
    }
    if (std::strcmp(codec->codec->name, "ffv1") == 0) codec->level = 3;  // the version that encodes slices in parallel
    if (!startEncoder(video, codec, &video->videoStream)) return false;

    video->picture = av_frame_alloc();
    if (!video->picture) return video->fail("cannot write %s: out of memory", video->target.c_str());
    video->picture->format = codec->pix_fmt;
    video->picture->width = codec->width;
    video->picture->height = codec->height;
    if (av_frame_get_buffer(video->picture, 0) < 0)
        return video->fail("cannot write %s: out of memory", video->target.c_str());
    // The FFV1 recipe's format matches the words, so no scaler is made; VIDEOAddFrame then copies
    // blocks itself.
    if (codec->pix_fmt == AV_PIX_FMT_0RGB32) return true;  // the frame's own words, in blocks
    // SWS_POINT picks the nearest source pixel, so a whole-factor upscale repeats each pixel as a
    // block before the colour conversion.
    video->scaler = sws_getContext(video->width, video->height, AV_PIX_FMT_0RGB32, codec->width, codec->height,
                                   codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!video->scaler)
        return video->fail("cannot write %s: cannot scale to %dx%d", video->target.c_str(), codec->width,
                           codec->height);
    return true;
}

bool openAudio(VIDEO *video) {
    AVCodecContext *codec = video->audioCodec = openEncoder(video, video->recipe->audioEncoder, video->recipe->ending);
    if (!codec) return false;
    // The encoder's preferred sample format; S16 when it lists none.
    codec->sample_fmt = codec->codec->sample_fmts ? codec->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // The webm recipe forces 48000 Hz; the others keep the sound's own rate.
    codec->sample_rate = video->recipe->audioRate ? video->recipe->audioRate : video->soundRate;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;  // swresample takes it by a pointer to non-const
    // The same layout is given to the encoder, the frame and both sides of the resampler.
    av_channel_layout_copy(&codec->ch_layout, &mono);
    // With this time base, pts counts values, which is what sendSound puts in soundValues.
    codec->time_base = AVRational{1, codec->sample_rate};
    if (std::strcmp(codec->codec->name, "aac") == 0) codec->bit_rate = 160000;
    if (std::strcmp(codec->codec->name, "libopus") == 0) codec->bit_rate = 96000;
    if (!startEncoder(video, codec, &video->audioStream)) return false;

    // An encoder that reports no frame size gets 1024 values per frame.
    video->soundFrameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    video->soundFrame = av_frame_alloc();
    if (!video->soundFrame) return video->fail("cannot write %s: out of memory", video->target.c_str());
    video->soundFrame->format = codec->sample_fmt;
    video->soundFrame->sample_rate = codec->sample_rate;
    // The buffer holds one whole frame; sendSound can lower nb_samples for a shorter last one.
    video->soundFrame->nb_samples = video->soundFrameSize;
    av_channel_layout_copy(&video->soundFrame->ch_layout, &mono);
    if (av_frame_get_buffer(video->soundFrame, 0) < 0)
        return video->fail("cannot write %s: out of memory", video->target.c_str());

    // Converts the caller's 16-bit values at soundRate into the encoder's sample format and rate.
    if (swr_alloc_set_opts2(&video->resampler, &mono, codec->sample_fmt, codec->sample_rate, &mono, AV_SAMPLE_FMT_S16,
                            video->soundRate, 0, nullptr) < 0 ||
        swr_init(video->resampler) < 0)
        return video->fail("cannot write %s: cannot convert the sound", video->target.c_str());
    // Example: with soundRate 44100 and an encoder at 48000, 4096 * 48000 / 44100 rounds up to
    // 4459, and adding 256 gives 4715.
    video->convertedCapacity = int(av_rescale_rnd(soundChunk, codec->sample_rate, video->soundRate, AV_ROUND_UP)) + 256;
    // After each queueConverted the FIFO holds less than one frame, so one conversion's output
    // plus one frame always fits.
    video->fifo = av_audio_fifo_alloc(codec->sample_fmt, 1, video->convertedCapacity + video->soundFrameSize);
    if (!video->fifo || av_samples_alloc_array_and_samples(&video->converted, nullptr, 1, video->convertedCapacity,
                                                           codec->sample_fmt, 0) < 0)
        return video->fail("cannot write %s: out of memory", video->target.c_str());
    return true;
}

// Hands the encoder count values from the FIFO as one frame.
bool sendSound(VIDEO *video, int count) {
    // The single reusable sound frame from openAudio.
    AVFrame *frame = video->soundFrame;
    // The encoder may still hold a reference to the last frame's buffer; making it writable gives
    // it a buffer of its own first.
    if (av_frame_make_writable(frame) < 0) return video->fail("cannot write %s: out of memory", video->target.c_str());
    // nb_samples becomes the count actually read, so the last frame may be shorter.
    frame->nb_samples = av_audio_fifo_read(video->fifo, reinterpret_cast<void **>(frame->data), count);
    // Example: frames of 1024 values get pts 0, 1024, 2048 and so on.
    frame->pts = video->soundValues;
    video->soundValues += frame->nb_samples;
    return encode(video, video->audioCodec, video->audioStream, frame);
}

// Puts converted values into the FIFO and sends every whole frame it then holds.
bool queueConverted(VIDEO *video, int converted) {
    // A negative count is swr_convert's error code.
    if (converted < 0) return video->fail("cannot write %s: cannot convert the sound", video->target.c_str());
    // A short write is reported as out of memory.
    if (converted > 0 &&
        av_audio_fifo_write(video->fifo, reinterpret_cast<void **>(video->converted), converted) < converted)
        return video->fail("cannot write %s: out of memory", video->target.c_str());
    // Leaves fewer than soundFrameSize values queued; VIDEOFinish sends that remainder.
    while (av_audio_fifo_size(video->fifo) >= video->soundFrameSize)
        if (!sendSound(video, video->soundFrameSize)) return false;
    return true;
}

// The file grows under ".NAME.XXXXXX" in the target's folder, with the permissions a
// new file of the user's would have.
bool makeTemporary(VIDEO *video) {
    // A target that is a folder would fail only at the rename after encoding the whole recording,
    // so it is refused here.
    struct stat status;
    if (stat(video->target.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return video->fail("cannot write %s: it is a folder", video->target.c_str());
    // Example: "out/clip.mp4" gives the pattern "out/.clip.mp4.XXXXXX"; a bare "clip.mp4" gives
    // ".clip.mp4.XXXXXX" in the current folder.
    const size_t slash = video->target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : video->target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? video->target : video->target.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    // mkstemp creates the file with mode 0600 and replaces the Xs in pattern itself.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return video->fail("cannot write %s: %s", video->target.c_str(), std::strerror(errno));
    // umask can only be read by setting it, so it is set and then restored at once.
    const mode_t mask = umask(0);
    umask(mask);
    // Example: with a mask of 022 the file gets mode 0644.
    fchmod(descriptor, 0666 & ~mask);
    // Only the name is kept; avio_open reopens the file later.
    close(descriptor);
    // From here on, VIDEOFree removes this file if the recording does not finish.
    video->temporary = pattern;
    return true;
}

}  // namespace

VIDEO *VIDEONew(const char *path, int width, int height, int scale, int fps, int soundRate, char *error,
                size_t errorSize) {
    // Copies the reason, or "out of memory" when no VIDEO exists, then frees the VIDEO, which also
    // deletes any temporary file already made.
    auto giveUp = [&](VIDEO *video) -> VIDEO * {
        if (error && errorSize > 0) std::snprintf(error, errorSize, "%s", video ? video->error : "out of memory");
        VIDEOFree(&video);
        return nullptr;
    };
    VIDEO *video = new (std::nothrow) VIDEO;
    if (!video) return giveUp(nullptr);
    // A null path becomes "", which VIDEOKindOf rejects.
    video->target = path ? path : "";
    video->recipe = recipeFor(VIDEOKindOf(path));
    if (!video->recipe) {
        video->fail("cannot write %s: the name must end in .mp4, .mkv or .webm", video->target.c_str());
        return giveUp(video);
    }
    if (width <= 0 || height <= 0 || scale <= 0 || fps <= 0 || soundRate <= 0) {
        // The message reports the scaled size.
        video->fail("cannot write %s: no frames of %dx%d at %d a second", video->target.c_str(), width * scale,
                    height * scale, fps);
        return giveUp(video);
    }
    video->width = width;
    video->height = height;
    video->soundRate = soundRate;
    av_log_set_level(AV_LOG_QUIET);  // every failure is reported in one line of our own

    // The temporary file must exist before the output context is made, because the context is
    // given its name.
    if (!makeTemporary(video)) return giveUp(video);
    if (avformat_alloc_output_context2(&video->format, nullptr, video->recipe->muxer, video->temporary.c_str()) < 0 ||
        !video->format) {
        video->fail("cannot write %s: this FFmpeg cannot write %s files", video->target.c_str(), video->recipe->muxer);
        return giveUp(video);
    }
    video->packet = av_packet_alloc();
    if (!video->packet) return giveUp(video);
    // The video encoder is opened first, so its stream comes before the sound's.
    if (!openVideo(video, scale, fps) || !openAudio(video)) return giveUp(video);
    // The file is opened only after both streams exist, and the header is written after that.
    int status = avio_open(&video->format->pb, video->temporary.c_str(), AVIO_FLAG_WRITE);
    if (status < 0) {
        video->failWrite(status);
        return giveUp(video);
    }
    AVDictionary *options = nullptr;
    // The index at the front, so that a player can start before the whole file is there.
    if (video->recipe->kind == VIDEOKind::mp4) av_dict_set(&options, "movflags", "+faststart", 0);
    // The muxer consumes the options it knows from the dictionary; av_dict_free releases whatever
    // is left.
    status = avformat_write_header(video->format, &options);
    av_dict_free(&options);
    if (status < 0) {
        video->failWrite(status);
        return giveUp(video);
    }
    return video;
}

bool VIDEOAddFrame(VIDEO *video, const uint32_t *pixels) {
    // A null picture means the recording was never fully opened.
    if (!video || !pixels || video->finished || !video->picture) return false;
    AVFrame *picture = video->picture;
    // The encoder may still hold a reference to the previous frame's buffer.
    if (av_frame_make_writable(picture) < 0)
        return video->fail("cannot write %s: out of memory", video->target.c_str());
    if (video->scaler) {
        const uint8_t *source[1] = {reinterpret_cast<const uint8_t *>(pixels)};
        const int sourceStride[1] = {video->width * 4};
        sws_scale(video->scaler, source, sourceStride, 0, video->height, picture->data, picture->linesize);
    } else {
        // Here the factor is picture->width / video->width, for example 960 / 320 = 3.
        IMGBlocks(pixels, video->width, video->height, picture->width / video->width, picture->data[0],
                  picture->linesize[0]);
    }
    // The first frame gets pts 0, and each one lasts one period of 1/fps.
    picture->pts = video->frames++;
    return encode(video, video->videoCodec, video->videoStream, picture);
}

bool VIDEOAddSound(VIDEO *video, const int16_t *values, int count) {
    // Null values are accepted only with a count of 0, which does nothing.
    if (!video || (!values && count > 0) || count < 0 || video->finished || !video->fifo) return false;
    while (count > 0) {
        // Example: 10000 values go in as 4096, 4096 and 1808.
        const int chunk = count < soundChunk ? count : soundChunk;
        const uint8_t *input[1] = {reinterpret_cast<const uint8_t *>(values)};
        const int converted = swr_convert(video->resampler, video->converted, video->convertedCapacity, input, chunk);
        if (!queueConverted(video, converted)) return false;
        values += chunk;
        count -= chunk;
    }
    return true;
}

bool VIDEOFinish(VIDEO *video) {
    // A null format means VIDEONew did not complete; a finished recording cannot be finished
    // twice.
    if (!video || video->finished || !video->format) return false;
    // Closes and deletes the temporary file and clears its name, so VIDEOFree has nothing left to
    // remove. finished stays false.
    auto abandon = [&]() {
        avio_closep(&video->format->pb);
        unlink(video->temporary.c_str());
        video->temporary.clear();
        return false;
    };
    // What the resampler still holds, then the last, shorter frame of sound: an encoder
    // that takes only whole frames gets it padded with silence.
    if (!queueConverted(video, swr_convert(video->resampler, video->converted, video->convertedCapacity, nullptr, 0)))
        return abandon();
    // What the FIFO still holds after the resampler is drained: fewer than one frame.
    const int left = av_audio_fifo_size(video->fifo);
    if (left > 0) {
        const bool takesShortFrames =
            video->audioCodec->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        // Example: with frames of 1024 and 300 values left, 724 silent values are added and one
        // whole frame is sent; an encoder that takes short frames gets the 300 alone.
        if (!takesShortFrames) {
            av_samples_set_silence(video->converted, 0, video->soundFrameSize - left, 1, video->audioCodec->sample_fmt);
            av_audio_fifo_write(video->fifo, reinterpret_cast<void **>(video->converted), video->soundFrameSize - left);
        }
        if (!sendSound(video, av_audio_fifo_size(video->fifo))) return abandon();
    }
    // Sound is drained first, then video. Each drain writes the packets still held in its encoder
    // before the trailer.
    if (!encode(video, video->audioCodec, video->audioStream, nullptr) ||
        !encode(video, video->videoCodec, video->videoStream, nullptr))
        return abandon();
    int status = av_write_trailer(video->format);
    // A write error can also stay recorded in the I/O context without av_write_trailer returning
    // one.
    if (status < 0 || video->format->pb->error < 0) {
        video->failWrite(status < 0 ? status : video->format->pb->error);
        return abandon();
    }
    // Closing flushes the last buffered bytes, so its error still counts as a failed write.
    status = avio_closep(&video->format->pb);
    if (status < 0) {
        video->failWrite(status);
        return abandon();
    }
    // Within one folder, rename puts the whole file under the target's name, replacing any file
    // already there.
    if (std::rename(video->temporary.c_str(), video->target.c_str()) != 0) {
        video->fail("cannot write %s: %s", video->target.c_str(), std::strerror(errno));
        return abandon();
    }
    // Cleared so that VIDEOFree does not remove anything.
    video->temporary.clear();
    video->finished = true;
    return true;
}

// Safe to call on a VIDEO at any stage of VIDEONew; the caller's pointer is set to null.
void VIDEOFree(VIDEO **video) {
    if (!video || !*video) return;
    VIDEO *v = *video;
    // The file is closed before the context that holds it is freed.
    if (v->format && v->format->pb) avio_closep(&v->format->pb);
    // An unfinished recording's file is deleted; a finished or abandoned one has an empty name
    // here.
    if (!v->temporary.empty()) unlink(v->temporary.c_str());
    // Skipped when there is no picture and no output path, so the only failure left is the size
    // check.
    avformat_free_context(v->format);
    avcodec_free_context(&v->videoCodec);
    avcodec_free_context(&v->audioCodec);
    av_frame_free(&v->picture);
    av_frame_free(&v->soundFrame);
    av_packet_free(&v->packet);
    sws_freeContext(v->scaler);
    swr_free(&v->resampler);
    if (v->fifo) av_audio_fifo_free(v->fifo);
    // The sample buffer is freed through converted[0] first, then the pointer array itself.
    if (v->converted) av_freep(&v->converted[0]);
    av_freep(&v->converted);
    delete v;
    *video = nullptr;
}

// Returns the buffer that the last fail wrote.
const char *VIDEOError(const VIDEO *video) { return video ? video->error : ""; }

// The same counter that gives each frame its pts.
int64_t VIDEOFrames(const VIDEO *video) { return video ? video->frames : 0; }
