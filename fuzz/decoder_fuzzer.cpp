// The decoder as decode runs it, with any bytes: read by the sample sources as a WAVE stream
// or as raw 16-bit samples at any rate, fed to the streaming decoder chunk by chunk, with or
// without measurements, listening for every family of signals or some (--signals) and for
// every five-tone standard or one (--tones). What comes out is ordered in time and lies within the
// recording, every frame's check verdict agrees with its check nibbles and a valid frame's check
// holds, tone indexes are tone indexes, and in every format the lines are whole lines (one per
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

#include "air/five_tone_tables.h"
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
    quorvel::RequireProperty(IsValidUtf8(json), "a JSON report is UTF-8");
    quorvel::RequireProperty(
        std::none_of(json.begin(), json.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
        "a JSON report holds no raw control character");
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    quorvel::RequireProperty(!parsed.is_discarded(), "a JSON report parses");
    quorvel::RequireProperty(parsed.is_object(), "a JSON report is one object");
    quorvel::RequireProperty(AllFinite(parsed), "every figure of a JSON report is finite");
}

void RequireHeardFrame(const quorvel::messages::HeardFrame& frame) {
    quorvel::RequireProperty(std::all_of(frame.nibbles.begin(), frame.nibbles.end(),
                                         [](std::uint8_t nibble) { return nibble <= 0xF; }),
                             "a heard frame holds nibbles");
    quorvel::RequireProperty(frame.checkHolds == quorvel::FrameCheckHolds(frame.nibbles),
                             "the check verdict agrees with the check nibbles");
    quorvel::RequireProperty(frame.checkHolds || !frame.checkValid, "a valid frame's check holds");
}

void RequireContent(const quorvel::messages::FmsMessage& message) {
    RequireHeardFrame(message.header);
    for (const quorvel::messages::HeardFrame& frame : message.textFrames) RequireHeardFrame(frame);
}

void RequireContent(const quorvel::messages::FiveToneCall& call) {
    quorvel::RequireProperty(std::all_of(call.tones.begin(), call.tones.end(),
                                         [](std::int32_t tone) {
                                             return tone >= 0 && tone <= quorvel::air::kRepeatTone;
                                         }),
                             "tone indexes 0 to 10");
}

void RequireContent(const quorvel::messages::SirenTone&) {}
void RequireContent(const quorvel::messages::PocsagMessage&) {}

// The message's lines in every format, as decode prints them.
template <typename Message>
void RequireLines(const Message& message, bool measure) {
    for (const quorvel::report::DecodeFormat format :
         {quorvel::report::DecodeFormat::kText, quorvel::report::DecodeFormat::kJson,
          quorvel::report::DecodeFormat::kMultimon}) {
        const std::string lines = quorvel::report::FormatMessage(
            {format, quorvel::report::MultimonCharset::kGerman}, message, measure);
        quorvel::RequireProperty(!lines.empty() && lines.back() == '\n', "whole lines");
        quorvel::RequireProperty(lines.find('\r') == std::string::npos, "no carriage return");
        const auto breaks = std::count(lines.begin(), lines.end(), '\n');
        if (format == quorvel::report::DecodeFormat::kMultimon) continue;
        quorvel::RequireProperty(breaks == 1, "one line per message");
        if (format == quorvel::report::DecodeFormat::kJson)
            RequireJson(lines.substr(0, lines.size() - 1));
    }
}

// Checks what the decoder has ready; `previous` is the start of the last message checked.
void CheckMessages(quorvel::receive::StreamingDecoder& decoder, double duration, bool measure,
                   double& previous) {
    for (const quorvel::messages::DecodedMessage& message : decoder.TakeMessages()) {
        const double start = quorvel::messages::StartSeconds(message);
        quorvel::RequireProperty(std::isfinite(start) && start >= 0.0 && start <= duration,
                                 "a message starts within what was fed");
        quorvel::RequireProperty(start >= previous, "messages in order of time");
        previous = start;
        std::visit(
            [&](const auto& typed) {
                RequireContent(typed);
                RequireLines(typed, measure);
            },
            message);
    }
}

// What decode is told to listen for, from one byte: the families in the low four bits (none
// meaning all, as decode's default), the five-tone standard in the next three (0 and 7 for
// every standard, 1 to 6 for one).
struct Listening {
    quorvel::receive::SignalFamilies families;
    const quorvel::air::FiveToneStandard* standard = nullptr;
};

Listening ListeningFrom(std::uint8_t choice) {
    Listening listening;
    if ((choice & 0x0F) != 0) {
        listening.families = {(choice & 1) != 0, (choice & 2) != 0, (choice & 4) != 0,
                              (choice & 8) != 0};
    }
    const std::size_t standard = (choice >> 4) & 0x07;
    if (standard >= 1 && standard <= quorvel::air::kFiveToneStandards.size())
        listening.standard = &quorvel::air::kFiveToneStandards[standard - 1];
    return listening;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    // The choices come from the input's last bytes, so that a WAVE file with a few bytes
    // appended is a seed (tools/fuzz-decoder-seeds.sh writes them).
    const bool raw = data.ConsumeBool();
    const bool measure = data.ConsumeBool();
    const Listening listening = ListeningFrom(data.ConsumeIntegral<std::uint8_t>());
    const std::uint32_t rate = raw ? data.ConsumeIntegral<std::uint32_t>() : 0;
    std::vector<std::uint8_t> input = data.ConsumeRemainingBytes<std::uint8_t>();

    std::string error;
    const std::unique_ptr<quorvel::sound::SampleSource> source =
        raw ? quorvel::sound::OpenRawSource(quorvel::sound::OpenMemoryInput(std::move(input)), rate)
            : quorvel::sound::OpenWaveSource(quorvel::sound::OpenMemoryInput(std::move(input)),
                                             error);
    if (!source) {
        quorvel::RequireProperty(!error.empty(), "a refused recording has a reason");
        return 0;
    }
    // decode refuses other rates before it decodes.
    const std::uint32_t samplesPerSecond = source->SamplesPerSecond();
    if (samplesPerSecond < quorvel::receive::stages::kMinDecodeRate ||
        samplesPerSecond > quorvel::receive::stages::kMaxDecodeRate)
        return 0;

    quorvel::receive::StreamingDecoder decoder(samplesPerSecond, listening.standard, measure,
                                               listening.families);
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
