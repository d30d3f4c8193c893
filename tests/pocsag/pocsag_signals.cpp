#include "tests/pocsag/pocsag_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "air/sample_format.h"
#include "receive/pocsag/pocsag_receiver.h"
#include "samples/pocsag_baseband.h"
#include "telegram/pocsag_transmission.h"

namespace quorvel {

std::vector<float> PocsagAudio(const std::vector<std::uint32_t>& codewords, int bitRate,
                               std::uint32_t samplesPerSecond, bool inverted) {
    const auto samples =
        samples::RenderPocsagBaseband(codewords, {bitRate, samplesPerSecond, inverted});
    EXPECT_TRUE(samples);
    std::vector<float> audio;
    if (!samples) return audio;
    for (const std::uint8_t sample : *samples) {
        audio.push_back((static_cast<float>(sample) - air::kZeroLine) / 128.0f);
    }
    return audio;
}

std::vector<std::uint32_t> PocsagCodewords(const std::vector<messages::PocsagCall>& calls) {
    return telegram::BuildPocsagTransmission(calls).value();
}

std::vector<messages::PocsagMessage> ReceivePocsag(const std::vector<float>& audio,
                                                   std::uint32_t samplesPerSecond,
                                                   std::size_t chunk) {
    receive::pocsag::PocsagReceiver receiver(samplesPerSecond);
    std::vector<messages::PocsagMessage> messages;
    const std::span<const float> all(audio);
    for (std::size_t i = 0; i < all.size(); i += chunk) {
        receiver.Feed(all.subspan(i, std::min(chunk, all.size() - i)));
        for (messages::PocsagMessage& message : receiver.TakeMessages())
            messages.push_back(std::move(message));
    }
    receiver.Finish();
    for (messages::PocsagMessage& message : receiver.TakeMessages())
        messages.push_back(std::move(message));
    return messages;
}

}  // namespace quorvel
