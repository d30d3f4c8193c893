// The decoder's readers and decoders with any bytes: as a WAVE file, or as raw 16-bit
// samples at any rate. What is loaded lies in -1 .. +1 at a rate the decoders are built for;
// what is decoded is ordered in time and within the recording, every frame's check verdict
// agrees with its check nibbles and a valid frame's check holds, tone indexes are tone
// indexes, and the reports stay on one line (text) and are valid UTF-8 without raw control
// characters (JSON).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decoder_audio.h"
#include "frame_properties.h"
#include "message_report.h"
#include "property.h"
#include "signal_decoder.h"

namespace {

bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int continuation = lead < 0x80             ? 0
                                 : (lead & 0xE0) == 0xC0 ? 1
                                 : (lead & 0xF0) == 0xE0 ? 2
                                 : (lead & 0xF8) == 0xF0 ? 3
                                                         : -1;
        if (continuation < 0 || text.size() - i <= static_cast<std::size_t>(continuation)) {
            return false;
        }
        for (int k = 1; k <= continuation; ++k) {
            if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) !=
                0x80) {
                return false;
            }
        }
        i += static_cast<std::size_t>(continuation) + 1;
    }
    return true;
}

void RequireOneLine(const std::string& line) {
    RequireProperty(line.find_first_of("\r\n") == std::string::npos, "a report is one line");
}

void RequireJson(const std::string& json) {
    RequireProperty(IsValidUtf8(json), "a JSON report is UTF-8");
    RequireProperty(std::none_of(json.begin(), json.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                    "a JSON report holds no raw control character");
}

void RequireHeardFrame(const HeardFrame& frame) {
    RequireProperty(std::all_of(frame.nibbles.begin(), frame.nibbles.end(),
                                [](std::uint8_t nibble) { return nibble <= 0xF; }),
                    "a heard frame holds nibbles");
    RequireProperty(frame.checkHolds == FrameCheckHolds(frame.nibbles),
                    "the check verdict agrees with the check nibbles");
    RequireProperty(frame.checkHolds || !frame.checkValid, "a valid frame's check holds");
}

void RequireWithin(double seconds, double duration) {
    RequireProperty(std::isfinite(seconds) && seconds >= 0.0 && seconds <= duration,
                    "a message starts within the recording");
}

void CheckDecodedSignals(const DecoderAudio& audio) {
    const double duration = static_cast<double>(audio.samples.size()) / audio.samplesPerSecond;
    const DecodedSignals signals = DecodeSignals(audio);
    double previous = 0.0;
    for (const FmsMessage& message : signals.fmsMessages) {
        RequireWithin(message.startSeconds, duration);
        RequireProperty(message.startSeconds >= previous, "FMS messages in order of time");
        previous = message.startSeconds;
        RequireHeardFrame(message.header);
        for (const HeardFrame& frame : message.textFrames) RequireHeardFrame(frame);
        RequireOneLine(DescribeFmsMessage(message));
        RequireJson(FmsMessageJson(message));
    }
    previous = 0.0;
    for (const ZveiCall& call : signals.zveiCalls) {
        RequireWithin(call.startSeconds, duration);
        RequireProperty(call.startSeconds >= previous, "ZVEI calls in order of time");
        previous = call.startSeconds;
        RequireProperty(
            std::all_of(call.tones.begin(), call.tones.end(),
                        [](std::int32_t tone) { return tone >= 0 && tone <= kRepeatTone; }),
            "tone indexes 0 to 10");
        RequireOneLine(DescribeZveiCall(call));
        RequireJson(ZveiCallJson(call));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    // The choice comes from the input's last bytes, so that a WAVE file with one byte
    // appended is a seed.
    const bool raw = data.ConsumeBool();
    const std::uint32_t rate = raw ? data.ConsumeIntegral<std::uint32_t>() : 0;
    const std::vector<std::uint8_t> input = data.ConsumeRemainingBytes<std::uint8_t>();

    DecoderAudio audio;
    std::string error;
    const bool loaded =
        raw ? LoadRawAudio(input, rate, audio, error) : LoadWaveAudio(input, audio, error);
    if (!loaded) {
        RequireProperty(!error.empty(), "a rejected recording has a reason");
        return 0;
    }
    RequireProperty(
        audio.samplesPerSecond >= kMinDecodeRate && audio.samplesPerSecond <= kMaxDecodeRate,
        "a rate the decoders are built for");
    RequireProperty(std::all_of(audio.samples.begin(), audio.samples.end(),
                                [](float sample) { return sample >= -1.0f && sample <= 1.0f; }),
                    "samples scaled to -1 .. +1");
    CheckDecodedSignals(audio);
    return 0;
}
