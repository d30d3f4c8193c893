#pragma once

#include <vector>

#include "receive/pocsag/pocsag_receiver.h"
#include "receive/stages/decoder_stage.h"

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
