// The sample sources: WAVE streams in every format they take, raw samples, the chunking of
// what arrives piecemeal, and the stop.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "sound/sample_sources.h"
#include "sound/source_stop.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace quorvel {

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& bytes, unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutU32(Bytes& bytes, std::uint32_t value) {
    PutU16(bytes, value & 0xFFFF);
    PutU16(bytes, value >> 16);
}

void PutTag(Bytes& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

void PutChunk(Bytes& bytes, const char* tag, const Bytes& body) {
    PutTag(bytes, tag);
    PutU32(bytes, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) bytes.push_back(0);
}

struct Format {
    std::uint16_t tag;  // the sub-format's tag when extensible
    bool extensible;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
};

// A "fmt " chunk body, byte by byte; the extensible form carries the 40 bytes with cbSize 22,
// the valid bits, a channel mask and the sub-format GUID (tag, then the fixed 14 bytes).
Bytes FormatBody(const Format& f) {
    Bytes body;
    PutU16(body, f.extensible ? 0xFFFE : f.tag);
    PutU16(body, f.channels);
    PutU32(body, f.rate);
    PutU32(body, f.rate * f.channels * f.bits / 8);
    PutU16(body, f.channels * f.bits / 8);
    PutU16(body, f.bits);
    if (f.extensible) {
        PutU16(body, 22);
        PutU16(body, f.bits);
        PutU32(body, f.channels == 1 ? 0x4 : 0x3);
        PutU16(body, f.tag);
        const Bytes guidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), guidTail.begin(), guidTail.end());
    }
    return body;
}

Bytes WaveFile(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    Bytes bytes;
    PutTag(bytes, "RIFF");
    PutU32(bytes, 0);
    PutTag(bytes, "WAVE");
    for (const auto& [tag, body] : chunks) PutChunk(bytes, tag, body);
    const auto riffSize = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    return bytes;
}

std::vector<float> ReadAll(sound::SampleSource& source, std::size_t chunk) {
    std::vector<float> all, buffer(chunk);
    while (const std::size_t got = source.Read(buffer))
        all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    return all;
}

// Five samples in each encoding, stored as the format stores them, and what they read as:
// the most negative value, a half down, zero, a half up, the largest value; the second
// channel always carries something else, which must not be read.
struct EncodingCase {
    const char* name;
    Format format;
    std::vector<Bytes> first;  // one stored sample per entry
    std::vector<float> expected;
};

Bytes Interleave(const EncodingCase& c) {
    Bytes data;
    const Bytes other(c.format.bits / 8, 0x5A);
    for (const Bytes& sample : c.first) {
        data.insert(data.end(), sample.begin(), sample.end());
        for (int ch = 1; ch < c.format.channels; ++ch)
            data.insert(data.end(), other.begin(), other.end());
    }
    return data;
}

Bytes FloatBytes(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

const std::vector<float> kFullScale = {-1.0f, -0.5f, 0.0f, 0.5f};

std::vector<EncodingCase> EncodingCases() {
    const auto with = [](std::vector<float> values, float last) {
        values.push_back(last);
        return values;
    };
    return {
        {"Pcm8Mono44100",
         {1, false, 1, 44100, 8},
         {{0x00}, {0x40}, {0x80}, {0xC0}, {0xFF}},
         with(kFullScale, 127.0f / 128)},
        {"Pcm16Stereo22050",
         {1, false, 2, 22050, 16},
         {{0x00, 0x80}, {0x00, 0xC0}, {0x00, 0x00}, {0x00, 0x40}, {0xFF, 0x7F}},
         with(kFullScale, 32767.0f / 32768)},
        {"Pcm24Mono96000",
         {1, false, 1, 96000, 24},
         {{0x00, 0x00, 0x80},
          {0x00, 0x00, 0xC0},
          {0x00, 0x00, 0x00},
          {0x00, 0x00, 0x40},
          {0xFF, 0xFF, 0x7F}},
         with(kFullScale, static_cast<float>(8388607.0 / 8388608))},
        {"Pcm32Stereo192000",
         {1, false, 2, 192000, 32},
         {{0, 0, 0, 0x80}, {0, 0, 0, 0xC0}, {0, 0, 0, 0}, {0, 0, 0, 0x40}, {0x01, 0, 0, 0}},
         with(kFullScale, static_cast<float>(1.0 / 2147483648.0))},
        {"Float32Mono48000",
         {3, false, 1, 48000, 32},
         {FloatBytes(-1.0f), FloatBytes(-0.5f), FloatBytes(0.0f), FloatBytes(0.5f),
          FloatBytes(0.25f)},
         with(kFullScale, 0.25f)},
        // Out of range and not-a-number: held to -1 .. +1, not-a-number as silence.
        {"Float32OutOfRange",
         {3, false, 1, 8000, 32},
         {FloatBytes(-3.0f), FloatBytes(-0.5f), FloatBytes(std::numeric_limits<float>::quiet_NaN()),
          FloatBytes(0.5f), FloatBytes(7.0f)},
         {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}},
        {"ExtensiblePcm16Mono8000",
         {1, true, 1, 8000, 16},
         {{0x00, 0x80}, {0x00, 0xC0}, {0x00, 0x00}, {0x00, 0x40}, {0xFF, 0x7F}},
         with(kFullScale, 32767.0f / 32768)},
        {"ExtensiblePcm24FourChannels",
         {1, true, 4, 48000, 24},
         {{0x00, 0x00, 0x80},
          {0x00, 0x00, 0xC0},
          {0x00, 0x00, 0x00},
          {0x00, 0x00, 0x40},
          {0xFF, 0xFF, 0x7F}},
         with(kFullScale, static_cast<float>(8388607.0 / 8388608))},
        {"ExtensibleFloat32Stereo44100",
         {3, true, 2, 44100, 32},
         {FloatBytes(-1.0f), FloatBytes(-0.5f), FloatBytes(0.0f), FloatBytes(0.5f),
          FloatBytes(0.125f)},
         with(kFullScale, 0.125f)},
    };
}

// Each format read whole, and again from a trickle of 1, 2, 5 and 7 bytes at a time into
// buffers of 1 and 3 samples: the same samples, at the header's rate.
TEST(WaveSource, ReadsTheFirstChannelOfEveryFormatScaledToFullScale) {
    for (const EncodingCase& c : EncodingCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = WaveFile({{"fmt ", FormatBody(c.format)}, {"data", Interleave(c)}});
        std::string error;
        std::unique_ptr<sound::SampleSource> source =
            sound::OpenWaveSource(sound::OpenMemoryInput(file), error);
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(source->SamplesPerSecond(), c.format.rate);
        EXPECT_EQ(ReadAll(*source, 4096), c.expected);
        EXPECT_EQ(source->Error(), "");

        for (const std::size_t piece : {1, 2, 5, 7}) {
            for (const std::size_t chunk : {1, 3}) {
                SCOPED_TRACE(std::to_string(piece) + " bytes at a time, " + std::to_string(chunk) +
                             " samples");
                std::unique_ptr<sound::SampleSource> trickled =
                    sound::OpenWaveSource(sound::OpenMemoryInput(file, piece), error);
                ASSERT_TRUE(trickled) << error;
                EXPECT_EQ(ReadAll(*trickled, chunk), c.expected);
            }
        }
    }
}

TEST(WaveSource, RefusesWhatItCannotRead) {
    const Bytes pcm16 = FormatBody({1, false, 1, 8000, 16});
    const Bytes data(8, 0);
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    Bytes notRiff = WaveFile({{"fmt ", pcm16}, {"data", data}});
    notRiff[8] = 'A';
    const std::string text = "hello, this is not audio at all";
    // A format chunk whose size runs far past the end of the stream hides the data chunk.
    Bytes hugeFormat = WaveFile({{"fmt ", pcm16}, {"data", data}});
    for (int i = 0; i < 4; ++i) hugeFormat[16 + static_cast<std::size_t>(i)] = i == 0 ? 0xF0 : 0xFF;
    const Case cases[] = {
        {"Empty", {}, "not a RIFF/WAVE file"},
        {"NotWave", notRiff, "not a RIFF/WAVE file"},
        {"Text", Bytes(text.begin(), text.end()), "not a RIFF/WAVE file"},
        {"HugeFormatChunk", hugeFormat, "no data chunk"},
        {"HeaderOnly", WaveFile({}), "no format chunk"},
        {"FormatCut", WaveFile({{"fmt ", Bytes(pcm16.begin(), pcm16.begin() + 14)}}),
         "format chunk too short"},
        {"NoData", WaveFile({{"fmt ", pcm16}, {"LIST", Bytes(5, 'x')}}), "no data chunk"},
        {"DataFirst", WaveFile({{"data", data}, {"fmt ", pcm16}}),
         "data chunk before the format chunk"},
        {"ALaw", WaveFile({{"fmt ", FormatBody({6, false, 1, 8000, 8})}, {"data", data}}),
         "format tag 6"},
        {"ExtensibleALaw", WaveFile({{"fmt ", FormatBody({6, true, 1, 8000, 8})}, {"data", data}}),
         "format tag 6"},
        {"Float64", WaveFile({{"fmt ", FormatBody({3, false, 1, 8000, 64})}, {"data", data}}),
         "64-bit float"},
        {"Pcm12", WaveFile({{"fmt ", FormatBody({1, false, 1, 8000, 12})}, {"data", data}}),
         "12-bit PCM"},
        {"NoChannels", WaveFile({{"fmt ", FormatBody({1, false, 0, 8000, 16})}, {"data", data}}),
         "0 channels"},
        {"NoRate", WaveFile({{"fmt ", FormatBody({1, false, 1, 0, 16})}, {"data", data}}), "0 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(sound::OpenWaveSource(sound::OpenMemoryInput(c.file, 3), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Chunks around the data: odd-sized ones before it are skipped with their pad byte, the data
// ends where its header says even when more follows, and a data chunk longer than the file
// (as a recorder writing into a pipe declares it) is read as far as it goes, its last part
// frame dropped.
TEST(WaveSource, TheDataChunkIsWhereAndAsLongAsItsHeaderSays) {
    const Bytes format = FormatBody({1, false, 1, 8000, 16});
    const Bytes data = {0x00, 0x40, 0x00, 0xC0};
    ScopedWorkDirectory directory;
    std::string error;

    Bytes skipped = WaveFile({{"junk", Bytes(3, 'j')},
                              {"fmt ", format},
                              {"LIST", Bytes(1, 'l')},
                              {"data", data},
                              {"LIST", Bytes(6, 0x7F)}});
    std::unique_ptr<sound::SampleSource> source =
        sound::OpenWaveSource(sound::OpenMemoryInput(skipped, 64), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(ReadAll(*source, 16), (std::vector<float>{0.5f, -0.5f}));

    Bytes open = WaveFile({{"fmt ", format}, {"data", data}});
    open.push_back(0x00);  // half a sample
    for (int i = 0; i < 4; ++i)
        open[open.size() - 9 + static_cast<std::size_t>(i)] = 0xFF;  // size 0xFFFFFFFF
    source = sound::OpenWaveSource(sound::OpenMemoryInput(open, 64), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(ReadAll(*source, 16), (std::vector<float>{0.5f, -0.5f}));
    EXPECT_NE(source->Note().find("4294967295 bytes"), std::string::npos) << source->Note();
}

// A streaming recorder writes the header before it knows the length, with a data size of 0:
// the samples after it are read to the end of the input, and the source says so.
TEST(WaveSource, ADataSizeOfZeroIsReadToTheEndOfTheInput) {
    const Bytes data = {0x00, 0x40, 0x00, 0xC0};
    Bytes file = WaveFile({{"fmt ", FormatBody({1, false, 1, 8000, 16})}, {"data", {}}});
    file.insert(file.end(), data.begin(), data.end());
    std::string error;
    const std::unique_ptr<sound::SampleSource> source =
        sound::OpenWaveSource(sound::OpenMemoryInput(file, 3), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(ReadAll(*source, 16), (std::vector<float>{0.5f, -0.5f}));
    EXPECT_NE(source->Note().find("data size as 0"), std::string::npos) << source->Note();

    const Bytes whole = WaveFile({{"fmt ", FormatBody({1, false, 1, 8000, 16})}, {"data", data}});
    const std::unique_ptr<sound::SampleSource> exact =
        sound::OpenWaveSource(sound::OpenMemoryInput(whole), error);
    ASSERT_TRUE(exact) << error;
    ReadAll(*exact, 16);
    EXPECT_EQ(exact->Note(), "");
}

TEST(RawSource, SignedSixteenBitLittleEndianAtTheGivenRate) {
    const Bytes raw = {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0xC0, 0x42};
    for (const std::size_t piece : {1, 3, 64}) {
        SCOPED_TRACE(piece);
        std::unique_ptr<sound::SampleSource> source =
            sound::OpenRawSource(sound::OpenMemoryInput(raw, piece), 22050);
        EXPECT_EQ(source->SamplesPerSecond(), 22050u);
        // The odd last byte is no sample.
        EXPECT_EQ(ReadAll(*source, 2),
                  (std::vector<float>{-1.0f, 32767.0f / 32768, 1.0f / 32768, -0.5f}));
    }
}

TEST(FileInput, AFileIsReadToItsEndAndAMissingFileOrDirectoryHasAReason) {
    ScopedWorkDirectory directory;
    const Bytes file = WaveFile(
        {{"fmt ", FormatBody({1, false, 1, 8000, 16})}, {"data", {0x00, 0x40, 0x00, 0xC0}}});
    std::ofstream("in.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    std::filesystem::create_directory("sub");
    {
        Result<std::unique_ptr<sound::ByteInput>> input = sound::OpenFileInput("in.wav");
        ASSERT_TRUE(input) << input.error();
        std::string error;
        std::unique_ptr<sound::SampleSource> source =
            sound::OpenWaveSource(std::move(*input), error);
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(ReadAll(*source, 16), (std::vector<float>{0.5f, -0.5f}));
        EXPECT_EQ(source->Error(), "");
    }
    const Result<std::unique_ptr<sound::ByteInput>> missing = sound::OpenFileInput("missing.wav");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot open the file"), std::string::npos) << missing.error();
    const Result<std::unique_ptr<sound::ByteInput>> folder = sound::OpenFileInput("sub");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "is a directory");
}

#ifndef _WIN32
// A pipe into which a WAVE stream of `samples` 16-bit samples has been written up to its
// first 50 samples; false when the pipe could not be made.
bool PipeWithAWaveStart(std::size_t samples, int (&ends)[2]) {
    if (pipe(ends) != 0) return false;
    const Bytes head =
        WaveFile({{"fmt ", FormatBody({1, false, 1, 8000, 16})}, {"data", Bytes(2 * samples, 0)}});
    const Bytes sent(head.begin(), head.end() - static_cast<std::ptrdiff_t>(2 * (samples - 50)));
    return write(ends[1], sent.data(), sent.size()) == static_cast<ssize_t>(sent.size());
}

// A pipe whose writer has sent part of a stream and then stalls: what is there is read at
// once, and a stop from another thread ends the wait for the rest promptly, with no error.
TEST(PipeInput, DeliversWhatArrivedAndStopsWhileTheWriterStalls) {
    int ends[2];
    ASSERT_TRUE(PipeWithAWaveStart(100, ends));
    const int savedInput = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);

    sound::StopSourcesOnInterrupt();
    std::string error;
    std::unique_ptr<sound::SampleSource> source =
        sound::OpenWaveSource(sound::OpenStandardInput(), error);
    ASSERT_TRUE(source) << error;
    std::vector<float> buffer(1000);
    EXPECT_EQ(source->Read(buffer), 50u);

    const auto start = std::chrono::steady_clock::now();
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sound::RequestSourceStop();
    });
    EXPECT_EQ(source->Read(buffer), 0u);
    stopper.join();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    EXPECT_EQ(source->Error(), "");

    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    close(ends[1]);
    sound::StopSourcesOnInterrupt();
}

// A read with a deadline gives up once it has passed, with 0 and no error, and the source
// reads on when the writer sends again: the stall is no end of the WAVE data, which is said
// only when the input really ends short of the size its header gives.
TEST(PipeInput, ADeadlineEndsTheWaitButNotTheInput) {
    int ends[2];
    ASSERT_TRUE(PipeWithAWaveStart(200, ends));
    std::string error;
    std::unique_ptr<sound::SampleSource> source = sound::OpenWaveSource(
        sound::OpenFileInput("/dev/fd/" + std::to_string(ends[0])).value(), error);
    close(ends[0]);
    ASSERT_TRUE(source) << error;
    std::vector<float> buffer(1000);
    EXPECT_EQ(source->Read(buffer, sound::ReadDeadline::After(std::chrono::seconds(5))), 50u);

    const sound::ReadDeadline deadline = sound::ReadDeadline::After(std::chrono::milliseconds(50));
    EXPECT_EQ(source->Read(buffer, deadline), 0u);
    EXPECT_TRUE(deadline.Passed());
    EXPECT_EQ(source->Error(), "");
    EXPECT_EQ(source->Note(), "");

    const Bytes more(100, 0);
    ASSERT_EQ(write(ends[1], more.data(), more.size()), static_cast<ssize_t>(more.size()));
    close(ends[1]);
    EXPECT_EQ(source->Read(buffer), 50u);
    EXPECT_EQ(source->Read(buffer), 0u);
    EXPECT_NE(source->Note().find("400 bytes of samples, the input ended after 200"),
              std::string::npos)
        << source->Note();
}

// SIGINT and SIGTERM request the stop instead of ending the process; each run starts
// unstopped.
TEST(SourceStop, InterruptAndTerminateRequestTheStop) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        sound::StopSourcesOnInterrupt();
        EXPECT_FALSE(sound::SourceStopRequested());
        raise(signal);
        EXPECT_TRUE(sound::SourceStopRequested());
    }
    sound::StopSourcesOnInterrupt();
    EXPECT_FALSE(sound::SourceStopRequested());
    struct sigaction restored {};
    restored.sa_handler = SIG_DFL;
    sigaction(SIGINT, &restored, nullptr);
    sigaction(SIGTERM, &restored, nullptr);
}
#endif

}  // namespace

}  // namespace quorvel
