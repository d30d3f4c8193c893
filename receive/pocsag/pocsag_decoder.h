#pragma once

#include <vector>

#include "decoder_stage.h"
#include "pocsag_receiver.h"

// Finds every POCSAG call in the stream, at 512, 1200 and 2400 bit/s in either polarity.
class PocsagDecoder final : public DecoderStage {
public:
    explicit PocsagDecoder(double samplesPerSecond);

    void Feed(std::span<const float> samples) override;
    void Finish() override;
    void TakeMessages(std::vector<DecodedMessage>& messages) override;
    double SettledSeconds() const override;

private:
    PocsagReceiver m_receiver;
};
