// The decoder as decode runs it, with any bytes: read by the sample sources as a WAVE stream
// or as raw 16-bit samples at any rate, fed to the streaming decoder chunk by chunk, with or
// without measurements. What comes out is ordered in time and lies within the recording,
// every frame's check verdict agrees with its check nibbles and a valid frame's check holds,
// tone indexes are tone indexes, and in every format the lines are whole lines (one per
// message in text and JSON), and every JSON line is one object of valid UTF-8 without raw
// control characters that parses and holds only finite figures.
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/frame_properties.h"
#include "fuzz/property.h"
#include "receive/stages/decoder_audio.h"
#include "receive/streaming_decoder.h"
#include "report/decode_format.h"
#include "sound/sample_sources.h"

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

// Every figure finite: a non-finite one would have been written as null.
bool AllFinite(const nlohmann::json& value) {
    if (value.is_null()) return false;
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    // (A plain value iterates over itself.)
    if (!value.is_structured()) return true;
    return std::all_of(value.begin(), value.end(),
                       [](const nlohmann::json& member) { return AllFinite(member); });
}

void RequireJson(const std::string& json) {
    RequireProperty(IsValidUtf8(json), "a JSON report is UTF-8");
    RequireProperty(std::none_of(json.begin(), json.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                    "a JSON report holds no raw control character");
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    RequireProperty(!parsed.is_discarded(), "a JSON report parses");
    RequireProperty(parsed.is_object(), "a JSON report is one object");
    RequireProperty(AllFinite(parsed), "every figure of a JSON report is finite");
}

void RequireHeardFrame(const HeardFrame& frame) {
    RequireProperty(std::all_of(frame.nibbles.begin(), frame.nibbles.end(),
                                [](std::uint8_t nibble) { return nibble <= 0xF; }),
                    "a heard frame holds nibbles");
    RequireProperty(frame.checkHolds == FrameCheckHolds(frame.nibbles),
                    "the check verdict agrees with the check nibbles");
    RequireProperty(frame.checkHolds || !frame.checkValid, "a valid frame's check holds");
}

void RequireContent(const FmsMessage& message) {
    RequireHeardFrame(message.header);
    for (const HeardFrame& frame : message.textFrames) RequireHeardFrame(frame);
}

void RequireContent(const FiveToneCall& call) {
    RequireProperty(std::all_of(call.tones.begin(), call.tones.end(),
                                [](std::int32_t tone) { return tone >= 0 && tone <= kRepeatTone; }),
                    "tone indexes 0 to 10");
}

void RequireContent(const SirenTone&) {}
void RequireContent(const PocsagMessage&) {}

// The message's lines in every format, as decode prints them.
template <typename Message>
void RequireLines(const Message& message, bool measure) {
    for (const DecodeFormat format :
         {DecodeFormat::kText, DecodeFormat::kJson, DecodeFormat::kMultimon}) {
        const std::string lines = FormatMessage(format, message, measure);
        RequireProperty(!lines.empty() && lines.back() == '\n', "whole lines");
        RequireProperty(lines.find('\r') == std::string::npos, "no carriage return");
        const auto breaks = std::count(lines.begin(), lines.end(), '\n');
        if (format == DecodeFormat::kMultimon) continue;
        RequireProperty(breaks == 1, "one line per message");
        if (format == DecodeFormat::kJson) RequireJson(lines.substr(0, lines.size() - 1));
    }
}

// Checks what the decoder has ready; `previous` is the start of the last message checked.
void CheckMessages(StreamingDecoder& decoder, double duration, bool measure, double& previous) {
    for (const DecodedMessage& message : decoder.TakeMessages()) {
        const double start = StartSeconds(message);
        RequireProperty(std::isfinite(start) && start >= 0.0 && start <= duration,
                        "a message starts within what was fed");
        RequireProperty(start >= previous, "messages in order of time");
        previous = start;
        std::visit(
            [&](const auto& typed) {
                RequireContent(typed);
                RequireLines(typed, measure);
            },
            message);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    // The choices come from the input's last bytes, so that a WAVE file with a byte or two
    // appended is a seed.
    const bool raw = data.ConsumeBool();
    const bool measure = data.ConsumeBool();
    const std::uint32_t rate = raw ? data.ConsumeIntegral<std::uint32_t>() : 0;
    std::vector<std::uint8_t> input = data.ConsumeRemainingBytes<std::uint8_t>();

    std::string error;
    const std::unique_ptr<SampleSource> source =
        raw ? OpenRawSource(OpenMemoryInput(std::move(input)), rate)
            : OpenWaveSource(OpenMemoryInput(std::move(input)), error);
    if (!source) {
        RequireProperty(!error.empty(), "a refused recording has a reason");
        return 0;
    }
    // decode refuses other rates before it decodes.
    const std::uint32_t samplesPerSecond = source->SamplesPerSecond();
    if (samplesPerSecond < kMinDecodeRate || samplesPerSecond > kMaxDecodeRate) return 0;

    StreamingDecoder decoder(samplesPerSecond, nullptr, measure);
    std::vector<float> chunk(4096);
    std::size_t fed = 0;
    double previous = 0.0;
    while (const std::size_t got = source->Read(chunk)) {
        decoder.Feed(std::span<const float>(chunk).first(got));
        fed += got;
        CheckMessages(decoder, static_cast<double>(fed) / samplesPerSecond, measure, previous);
    }
    decoder.Finish();
    CheckMessages(decoder, static_cast<double>(fed) / samplesPerSecond, measure, previous);
    return 0;
}
