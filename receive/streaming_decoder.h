#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "air/five_tone_tables.h"
#include "messages/pocsag_message.h"
#include "receive/stages/decimator.h"
#include "receive/stages/decoder_stage.h"

namespace quorvel::receive {

// The signal families a decoder listens for.
struct SignalFamilies {
    bool fms = true;
    bool fiveTone = true;
    bool siren = true;
    bool pocsag = true;
};

// Every decoder of the stream side by side: the audio goes to each stage, chunk by chunk,
// and their messages come out in order of time as soon as no stage can still report an
// earlier one.
class StreamingDecoder {
public:
    // `samplesPerSecond` from kMinDecodeRate to kMaxDecodeRate; five-tone calls are listened
    // for in every standard, or only in `standard`; `measure`: the messages carry their
    // measurements (which cost time); only the stages of `families` run; `plots`: the messages
    // carry their measurements and the data behind a report's plots of them too; POCSAG
    // messages are read as `pocsagType` chooses.
    explicit StreamingDecoder(
        std::uint32_t samplesPerSecond, const air::FiveToneStandard* standard = nullptr,
        bool measure = false, SignalFamilies families = {}, bool plots = false,
        messages::PocsagTypeChoice pocsagType = messages::PocsagTypeChoice::kAuto);

    // A decoder in the same state, which goes on independently of this one.
    StreamingDecoder(const StreamingDecoder& other);
    StreamingDecoder(StreamingDecoder&&) = default;
    StreamingDecoder& operator=(const StreamingDecoder&) = delete;
    StreamingDecoder& operator=(StreamingDecoder&&) = default;

    void Feed(std::span<const float> samples);
    // The input has ended: every message still pending becomes ready.
    void Finish();
    // The messages ready since the last call, in order of time.
    std::vector<messages::DecodedMessage> TakeMessages();
    // No message yet to be taken starts before this (seconds from the stream's start);
    // infinite once the input has ended.
    double SettledSeconds() const;
    // What TakeMessages would give if the input ended here, without ending it: for an input
    // that has stopped coming (a squelch-gated pipe, a device that delivers nothing), whose
    // messages may be complete while the decoder still waits for the audio that shows it.
    std::vector<messages::DecodedMessage> MessagesIfEndedNow() const;

private:
    void FeedStages(std::span<const float> samples);
    void Collect();
    // Notes in a siren double tone how long after the five-tone call before it it began.
    void NoteCallBeforeDoubleTone(messages::DecodedMessage& message);

    std::unique_ptr<stages::Decimator> m_decimator;  // only above what the stages need
    std::vector<float> m_decimated;
    std::vector<std::unique_ptr<stages::DecoderStage>> m_stages;
    std::vector<messages::DecodedMessage> m_pending;  // in order of time
    bool m_ended = false;
    double m_lastCallEndSeconds = -1e9;
    double m_lastCallEndUncertaintySeconds = 0.0;
    messages::PocsagTypeChoice m_pocsagType;
};

}  // namespace quorvel::receive
