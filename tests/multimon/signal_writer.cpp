// Writes one WAVE file of signals the panel and quorvel-cli never send: FMS telegrams with any
// BOS, country and flags, with or without a correct check value, and five-tone sequences of
// any tones, and POCSAG calls with texts ended as other encoders end them or with any
// information words, so that decoders can be compared on every value.
// Usage: signal_writer OUT.wav SIGNAL...  where each SIGNAL is
//   fms:POSITIONS  positions 0 to 9 as ten hex digits (the check nibbles are added), or all
//                  twelve positions as they are sent;
//   zvei:TONES     five-tone digits 0 to 9, E for the repeat tone;
//   pocsag:RATE:RIC:KIND:TEXT  one call at 512, 1200 or 2400 bit/s to RIC (with A to D),
//                  KIND numeric, tone (TEXT empty), alpha (ended with EOT fill), alpha-eot-zeros,
//                  alpha-nul-zeros, alpha-none (ended as other encoders do), or words (TEXT the
//                  20-bit information words in hex, separated by commas).
// Each signal is followed by a quarter second of silence.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "air/check_value.h"
#include "air/pocsag_air_format.h"
#include "air/sample_format.h"
#include "samples/five_tone_alarm.h"
#include "samples/pocsag_baseband.h"
#include "samples/telegram_modulator.h"
#include "sound/wave_file_writer.h"
#include "telegram/pocsag_codeword.h"
#include "telegram/pocsag_text.h"
#include "telegram/pocsag_transmission.h"
#include "tests/pocsag/pocsag_text_endings.h"

namespace {

constexpr std::size_t kSilenceSamples = quorvel::air::kSamplesPerSecond / 4;
constexpr std::size_t kPositionsBeforeCheck = 10;

std::optional<std::uint8_t> HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

bool AppendTelegram(const std::string& positions, std::vector<std::uint8_t>& samples) {
    if (positions.size() != kPositionsBeforeCheck && positions.size() != quorvel::air::kFrameCells)
        return false;
    quorvel::air::TelegramBuffer buffer{};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::optional<std::uint8_t> nibble = HexDigit(positions[i]);
        if (!nibble) return false;
        buffer[i] = *nibble;
    }
    if (positions.size() == kPositionsBeforeCheck)
        quorvel::air::StoreCheckNibbles(quorvel::air::FrameAt(buffer, 0));
    const std::vector<std::uint8_t> telegram =
        quorvel::samples::ModulateTelegrams(buffer, 1, false);
    samples.insert(samples.end(), telegram.begin(), telegram.end());
    return true;
}

bool AppendTones(const std::string& tones, std::vector<std::uint8_t>& samples) {
    if (tones.empty()) return false;
    for (const char c : tones) {
        std::int32_t tone = quorvel::air::kRepeatTone;
        if (c != 'E') {
            if (c < '0' || c > '9') return false;
            tone = c - '0';
        }
        const std::size_t start = samples.size();
        samples.resize(start + quorvel::samples::kToneSamples);
        quorvel::samples::MakeTone(quorvel::samples::ToneFrequency(tone), samples.data() + start);
    }
    return true;
}

using Words = std::vector<std::uint32_t>;

std::optional<Words> HexWords(const std::string& list) {
    Words words;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::uint32_t word = 0;
        for (std::size_t i = at; i < comma; ++i) {
            const std::optional<std::uint8_t> digit = HexDigit(list[i]);
            if (!digit || comma - at > 5) return std::nullopt;
            word = word << 4 | *digit;
        }
        words.push_back(word);
        at = comma + 1;
    }
    return words;
}

std::optional<Words> PocsagWords(const std::string& kind, const std::string& text) {
    if (kind == "tone") return text.empty() ? std::optional<Words>(Words{}) : std::nullopt;
    if (kind == "numeric") {
        quorvel::Result<Words> words = quorvel::telegram::EncodePocsagNumeric(text);
        return words ? std::optional<Words>(std::move(*words)) : std::nullopt;
    }
    if (kind == "words") return HexWords(text);
    const std::pair<const char*, quorvel::TextEnd> ends[] = {
        {"alpha", quorvel::TextEnd::kEotFill},
        {"alpha-eot-zeros", quorvel::TextEnd::kEotThenZeros},
        {"alpha-nul-zeros", quorvel::TextEnd::kNulThenZeros},
        {"alpha-none", quorvel::TextEnd::kNothing}};
    for (const auto& [name, end] : ends) {
        if (kind == name) return quorvel::OtherEncoderWords(text, end);
    }
    return std::nullopt;
}

// RATE:RIC:KIND:TEXT, the text last so that it may hold colons.
bool AppendPocsag(const std::string& value, std::vector<std::uint8_t>& samples) {
    std::string fields[3];
    std::size_t at = 0;
    for (std::string& field : fields) {
        const std::size_t colon = value.find(':', at);
        if (colon == std::string::npos) return false;
        field = value.substr(at, colon - at);
        at = colon + 1;
    }
    const std::optional<Words> words = PocsagWords(fields[2], value.substr(at));
    if (!words || fields[1].empty()) return false;
    quorvel::messages::PocsagCall call;
    const char last = fields[1].back();
    if (last >= 'A' && last <= 'D') {
        call.function = last - 'A';
        fields[1].pop_back();
    }
    call.ric = static_cast<std::uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 10));
    // A placeholder text that takes as many message codewords as there are words; they
    // are put in its places.
    call.type = quorvel::messages::PocsagMessageType::kToneOnly;
    if (!words->empty()) {
        call.type = quorvel::messages::PocsagMessageType::kAlphanumeric;
        call.text.assign((quorvel::air::kPocsagInformationBits * words->size() - 7) / 7, 'x');
    }
    quorvel::Result<std::vector<std::uint32_t>> codewords =
        quorvel::telegram::BuildPocsagTransmission({call});
    if (!codewords) return false;
    std::size_t next = 0;
    for (std::uint32_t& codeword : *codewords) {
        if (quorvel::telegram::IsPocsagMessageCodeword(codeword) && next < words->size())
            codeword = quorvel::telegram::MakePocsagMessageCodeword((*words)[next++]);
    }
    quorvel::samples::PocsagBaseband baseband;
    baseband.bitRate = std::atoi(fields[0].c_str());
    if (baseband.bitRate != 512 && baseband.bitRate != 1200 && baseband.bitRate != 2400)
        return false;
    const auto rendered = quorvel::samples::RenderPocsagBaseband(*codewords, baseband);
    if (!rendered) return false;
    samples.insert(samples.end(), rendered->begin(), rendered->end());
    return true;
}

bool AppendSignal(const std::string& signal, std::vector<std::uint8_t>& samples) {
    const std::size_t colon = signal.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = signal.substr(0, colon);
    const std::string value = signal.substr(colon + 1);
    if (kind == "fms") return AppendTelegram(value, samples);
    if (kind == "zvei") return AppendTones(value, samples);
    if (kind == "pocsag") return AppendPocsag(value, samples);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: signal_writer OUT.wav SIGNAL...\n");
        return 2;
    }
    std::vector<std::uint8_t> samples(kSilenceSamples, quorvel::air::kZeroLine);
    for (int i = 2; i < argc; ++i) {
        if (!AppendSignal(argv[i], samples)) {
            std::fprintf(stderr, "signal_writer: not a signal: %s\n", argv[i]);
            return 2;
        }
        samples.insert(samples.end(), kSilenceSamples, quorvel::air::kZeroLine);
    }
    int error = 0;
    if (!quorvel::sound::WriteWaveFile(argv[1], samples.data(),
                                       static_cast<std::uint32_t>(samples.size()), error)) {
        std::fprintf(stderr, "signal_writer: cannot write %s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    return 0;
}
