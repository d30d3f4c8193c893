// Writes one WAVE file of signals the panel and quorvel-cli never send: FMS telegrams with any
// BOS, country and flags, with or without a correct check value, and five-tone sequences of
// any tones, so that decoders can be compared on every value.
// Usage: signal_writer OUT.wav SIGNAL...  where each SIGNAL is
//   fms:POSITIONS  positions 0 to 9 as ten hex digits (the check nibbles are added), or all
//                  twelve positions as they are sent;
//   zvei:TONES     five-tone digits 0 to 9, E for the repeat tone.
// Each signal is followed by a quarter second of silence.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "air/check_value.h"
#include "air/sample_format.h"
#include "samples/five_tone_alarm.h"
#include "samples/telegram_modulator.h"
#include "sound/wave_file_writer.h"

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

bool AppendSignal(const std::string& signal, std::vector<std::uint8_t>& samples) {
    const std::size_t colon = signal.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = signal.substr(0, colon);
    const std::string value = signal.substr(colon + 1);
    if (kind == "fms") return AppendTelegram(value, samples);
    if (kind == "zvei") return AppendTones(value, samples);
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
