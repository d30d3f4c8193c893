#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "messages/pocsag_message.h"
#include "receive/pocsag/pocsag_bit_slicer.h"
#include "receive/pocsag/pocsag_frame_assembler.h"

namespace quorvel::receive::pocsag {

// Receives POCSAG calls from baseband audio at 512, 1200 and 2400 bit/s at once, in either
// polarity. Fed chunks of any size; each call is handed out as soon as it has ended.
class PocsagReceiver {
public:
    // `samplesPerSecond`: 8000 or more.
    explicit PocsagReceiver(double samplesPerSecond);

    // Takes the next samples, scaled to -1 .. +1.
    void Feed(std::span<const float> samples);

    // Ends the recording: calls still open are handed out.
    void Finish();

    // The calls ended since the last call of TakeMessages: those of each bit rate in order of
    // their end, the rates one after the other.
    std::vector<messages::PocsagMessage> TakeMessages();

    // No call handed out later starts before this (seconds from the start of the input).
    double SettledSeconds() const;

private:
    double m_samplesPerSecond;
    std::uint64_t m_sampleCount = 0;
    PocsagBitSlicer m_slicer;
    std::vector<PocsagFrameAssembler> m_assemblers;  // one for each of kPocsagBitRates
    std::vector<messages::PocsagMessage> m_messages;
};

}  // namespace quorvel::receive::pocsag
