#pragma once

#include <vector>

#include "receive/pocsag/pocsag_receiver.h"
#include "receive/stages/decoder_stage.h"

namespace quorvel::receive::pocsag {

// Finds every POCSAG call in the stream, at 512, 1200 and 2400 bit/s in either polarity.
class PocsagDecoder final : public stages::DecoderStage {
public:
    explicit PocsagDecoder(double samplesPerSecond);

    void Feed(std::span<const float> samples) override;
    void Finish() override;
    void TakeMessages(std::vector<messages::DecodedMessage>& messages) override;
    double SettledSeconds() const override;
    std::unique_ptr<stages::DecoderStage> Clone() const override {
        return std::make_unique<PocsagDecoder>(*this);
    }

private:
    PocsagReceiver m_receiver;
};

}  // namespace quorvel::receive::pocsag
