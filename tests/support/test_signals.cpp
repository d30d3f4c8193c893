#include "tests/support/test_signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "air/check_value.h"
#include "panel/alarm_commands.h"
#include "panel/telegram_builders.h"
#include "samples/five_tone_alarm.h"
#include "samples/pocsag_baseband.h"
#include "samples/telegram_modulator.h"
#include "telegram/pocsag_codeword.h"
#include "telegram/pocsag_transmission.h"

namespace quorvel {

std::vector<std::uint8_t> StatusSamples(panel::DetachedPanel& panel, std::uint8_t status) {
    const bool followUp = panel.m_values.m_bOrtstaste != 0;
    panel::BuildStatusTelegram(panel, followUp ? std::uint8_t{0xA} : status);
    if (followUp) panel::BuildLocationTelegram(panel, status);
    return samples::ModulateTelegrams(panel.m_telegrams, followUp ? 2 : 1, followUp);
}

std::vector<std::uint8_t> ShortTextSamples(panel::DetachedPanel& panel) {
    const int textFrames = panel::BuildShortTextTelegrams(panel);
    return samples::ModulateTelegrams(panel.m_telegrams, textFrames + 1, false);
}

std::vector<std::uint8_t> AlarmSamples(panel::DetachedPanel& panel) {
    air::ToneDigits digits{};
    panel::BuildToneDigits(panel, digits);
    std::vector<std::uint8_t> samples(samples::kAlarmSamples, 128);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        samples::MakeTone(samples::ToneFrequency(digits[i]),
                          samples.data() + i * samples::kToneSamples);
    }
    return samples;
}

namespace {

// Windowed-sinc interpolation of x at fractional index t, low-passed at `cutoff` (a fraction
// of the input's Nyquist frequency).
double Interpolate(const std::vector<double>& x, double t, double cutoff) {
    constexpr int kTaps = 24;
    const auto base = static_cast<long>(std::floor(t));
    double sum = 0.0;
    // Takes 24 input samples on either side of t; those outside x count as zero, so the signal
    // fades into silence at its ends.
    for (long k = base - kTaps + 1; k <= base + kTaps; ++k) {
        if (k < 0 || k >= static_cast<long>(x.size())) continue;
        const double d = t - static_cast<double>(k);
        const double arg = std::numbers::pi * cutoff * d;
        // At d = 0 the quotient would be 0/0; its limit is 1.
        const double sinc = d == 0.0 ? 1.0 : std::sin(arg) / arg;
        // Falls from 1 at d = 0 to 0 at 24 samples' distance, so the cut-off sinc ends without a
        // step.
        const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * d / kTaps);
        sum += x[static_cast<std::size_t>(k)] * cutoff * sinc * window;
    }
    return sum;
}

// Box-Muller from the raw engine, so that the noise is the same with every standard library.
double Gaussian(std::mt19937& engine) {
    // The added 1 puts u1 in (0, 1], which keeps log away from 0. Drawing u1 and u2 in separate
    // statements fixes which engine value goes to which.
    const double u1 = (static_cast<double>(engine()) + 1.0) / 4294967296.0;
    const double u2 = static_cast<double>(engine()) / 4294967296.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

// Low byte first, as WAVE stores numbers: 0x1234 becomes 34 12.
void PutU16(std::vector<std::uint8_t>& bytes, unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    PutU16(bytes, value & 0xFFFF);
    PutU16(bytes, value >> 16);
}

void PutTag(std::vector<std::uint8_t>& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

// The call is built with stand-ins, whose 7-bit codes in the message codewords are then
// replaced by the text's own.
std::vector<std::uint8_t> PagerCallSamples(std::uint32_t ric, int function,
                                           const std::string& text) {
    std::string standIns = text;
    for (char& c : standIns) c = (c == '\n' || c == '\r') ? '#' : c;
    std::vector<std::uint32_t> codewords =
        telegram::BuildPocsagTransmission(
            {{ric, function, messages::PocsagMessageType::kAlphanumeric, standIns}})
            .value();
    // The message's bits as sent: each information word from its highest bit, each
    // character from its lowest.
    std::vector<std::uint32_t*> words;
    for (std::uint32_t& codeword : codewords)
        if (telegram::IsPocsagMessageCodeword(codeword)) words.push_back(&codeword);
    std::vector<int> bits;
    for (const std::uint32_t* word : words)
        for (int bit = 19; bit >= 0; --bit)
            bits.push_back(static_cast<int>(telegram::PocsagInformation(*word) >> bit) & 1);
    for (std::size_t i = 0; i < text.size(); ++i)
        for (std::size_t bit = 0; bit < 7; ++bit)
            bits[7 * i + bit] = (static_cast<unsigned char>(text[i]) >> bit) & 1;
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::uint32_t information = 0;
        for (std::size_t bit = 0; bit < 20; ++bit)
            information = (information << 1) | static_cast<std::uint32_t>(bits[20 * w + bit]);
        *words[w] = telegram::MakePocsagMessageCodeword(information);
    }
    return samples::RenderPocsagBaseband(codewords, {1200, 44100, false}).value();
}

receive::stages::DecoderAudio Record(const std::vector<std::uint8_t>& samples,
                                     const Channel& channel) {
    std::vector<double> x(samples.size());
    std::transform(samples.begin(), samples.end(), x.begin(),
                   [](std::uint8_t s) { return (s - 128.0) / 128.0; });
    const double step = 44100.0 / (channel.samplesPerSecond * (1.0 + channel.clockOffset));
    const double cutoff = 0.9 * std::min(1.0, channel.samplesPerSecond / 44100.0);
    std::vector<double> y;
    for (double t = 0.0; t < static_cast<double>(x.size()); t += step)
        y.push_back(Interpolate(x, t, cutoff));

    double power = 0.0;
    std::size_t sounding = 0;
    for (const double v : y) {
        if (std::fabs(v) > 1e-3) {
            power += v * v;
            ++sounding;
        }
    }
    power = sounding ? power / static_cast<double>(sounding) : 0.0;
    const double noise = std::sqrt(power / std::pow(10.0, channel.snrDb / 10.0));
    const auto pad = static_cast<std::size_t>(channel.padSeconds * channel.samplesPerSecond);

    receive::stages::DecoderAudio audio;
    audio.samplesPerSecond = channel.samplesPerSecond;
    audio.samples.assign(pad, 0.0f);
    for (const double v : y) audio.samples.push_back(static_cast<float>(v));
    audio.samples.resize(audio.samples.size() + pad, 0.0f);
    std::mt19937 engine(channel.seed);
    for (float& v : audio.samples) {
        v = std::clamp(static_cast<float>(0.5 * v + 0.5 * noise * Gaussian(engine)), -1.0f, 1.0f);
    }
    return audio;
}

std::vector<std::uint8_t> WaveBytes(const receive::stages::DecoderAudio& audio, int bitsPerSample,
                                    int channels, const std::vector<float>& secondChannel) {
    const auto rate = static_cast<std::uint32_t>(audio.samplesPerSecond);
    const auto blockAlign = static_cast<std::uint32_t>(channels * bitsPerSample / 8);
    const auto dataLength = static_cast<std::uint32_t>(audio.samples.size() * blockAlign);
    std::vector<std::uint8_t> bytes;
    PutTag(bytes, "RIFF");
    PutU32(bytes, dataLength + 36);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, static_cast<unsigned>(channels));
    PutU32(bytes, rate);
    PutU32(bytes, rate * blockAlign);
    PutU16(bytes, blockAlign);
    PutU16(bytes, static_cast<unsigned>(bitsPerSample));
    PutTag(bytes, "data");
    PutU32(bytes, dataLength);
    for (std::size_t i = 0; i < audio.samples.size(); ++i) {
        for (int c = 0; c < channels; ++c) {
            const float value =
                c == 0 ? audio.samples[i] : (i < secondChannel.size() ? secondChannel[i] : 0.0f);
            if (bitsPerSample == 8) {
                bytes.push_back(static_cast<std::uint8_t>(
                    std::lround(std::clamp(value * 127.0f + 128.0f, 0.0f, 255.0f))));
            } else {
                const auto sample = static_cast<std::int16_t>(
                    std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
                PutU16(bytes, static_cast<std::uint16_t>(sample));
            }
        }
    }
    return bytes;
}

std::string FrameHex(const air::TelegramBuffer& buffer, int frame) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t cell : air::FrameAt(buffer, frame)) hex.push_back(kDigits[cell & 0xF]);
    return hex;
}

std::string RateName(double samplesPerSecond) {
    return std::to_string(static_cast<int>(samplesPerSecond)) + "Hz";
}

messages::HeardFrame HeardCleanly(std::array<std::uint8_t, 10> message) {
    messages::HeardFrame frame;
    std::copy(message.begin(), message.end(), frame.nibbles.begin());
    const std::uint8_t check = air::ComputeCheckValue(frame.nibbles);
    frame.nibbles[10] = static_cast<std::uint8_t>(check >> 4);
    frame.nibbles[11] = static_cast<std::uint8_t>(check & 0xF);
    frame.checkHolds = frame.checkValid = true;
    return frame;
}

}  // namespace quorvel
