#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "air/telegram_buffer.h"
#include "messages/decoded_messages.h"
#include "panel/detached_panel.h"
#include "receive/stages/decoder_audio.h"

namespace quorvel {

// The panel's signals as 8-bit 44.1 kHz samples, made by the signal code itself.
std::vector<std::uint8_t> StatusSamples(panel::DetachedPanel& panel, std::uint8_t status);
std::vector<std::uint8_t> ShortTextSamples(panel::DetachedPanel& panel);
// The five tones and the pause of one "Kurz" call; "Standard" plays it twice.
std::vector<std::uint8_t> AlarmSamples(panel::DetachedPanel& panel);

// A POCSAG call at 1200 bit/s with an alphanumeric `text` sent byte for byte as 7-bit codes,
// also those the generator refuses (line breaks), as 8-bit 44.1 kHz samples; none for a RIC,
// function or text (of other characters) that cannot be sent.
std::vector<std::uint8_t> PagerCallSamples(std::uint32_t ric, int function,
                                           const std::string& text);

// The way to a recorder: `padSeconds` of silence on both sides, resampled to
// `samplesPerSecond` as taken by a recorder whose clock runs `clockOffset` (a fraction) fast,
// and white Gaussian noise at `snrDb` below the signal's power (no noise when snrDb is
// absent). Deterministic for a given seed.
struct Channel {
    double samplesPerSecond = 44100.0;
    double clockOffset = 0.0;
    double snrDb = 99.0;
    double padSeconds = 0.1;
    unsigned seed = 1;
};
receive::stages::DecoderAudio Record(const std::vector<std::uint8_t>& samples,
                                     const Channel& channel);

// A PCM WAVE file of the audio with 8 or 16 bit samples; with two channels the second carries
// `secondChannel` (scaled as the first) or silence.
std::vector<std::uint8_t> WaveBytes(const receive::stages::DecoderAudio& audio, int bitsPerSample,
                                    int channels, const std::vector<float>& secondChannel = {});

// A test name for a sample rate: "22050Hz".
std::string RateName(double samplesPerSecond);

// A frame heard without a doubt: positions 0 to 9 as given, its check nibbles computed.
messages::HeardFrame HeardCleanly(std::array<std::uint8_t, 10> message);

// Nibbles of frame `frame` of the buffer, as hexadecimal digits.
std::string FrameHex(const air::TelegramBuffer& buffer, int frame);

}  // namespace quorvel
