#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "air/five_tone_tables.h"
#include "cli/channel_option.h"
#include "cli/message_dispatch.h"
#include "receive/streaming_decoder.h"
#include "sound/sample_source.h"

namespace quorvel::cli {

// What every channel's decoder listens for.
struct DecoderSettings {
    const air::FiveToneStandard* standard = nullptr;  // every standard
    bool measure = false;
    receive::SignalFamilies families;
    bool plots = false;  // the messages carry what a report plots
    messages::PocsagTypeChoice pocsagType = messages::PocsagTypeChoice::kAuto;
};

// The channels of one input, each with a decoder of its own: takes the input's interleaved
// frames, decodes each picked channel and hands its messages on with its label and the
// time they were heard.
class ChannelDecoders {
public:
    // `picks` name channels of the `channels` the source delivers; `labels` go with them.
    ChannelDecoders(const sound::SampleSource& source, const std::vector<ChannelPick>& picks,
                    const std::vector<std::string>& labels, const DecoderSettings& settings);

    // Reads the source to its end (or a stop, or an error), handing on each message as soon
    // as it is complete, and when the input stops coming for kStallWait, what is complete by
    // then.
    void Run(sound::SampleSource& source, MessageDispatch& dispatch);
    static constexpr std::chrono::milliseconds kStallWait{100};
    // True when any message heard so far was valid.
    bool AnyValid() const { return m_anyValid; }

private:
    // A message handed on at a stall, before its decoder had it: its own copy, when it comes,
    // is not handed on again.
    struct HandedAhead {
        std::string key;  // RepeatKey
        double startSeconds;
    };
    struct Channel {
        std::size_t index;  // in the source's frames
        std::string label;
        receive::StreamingDecoder decoder;
        std::vector<float> samples;
        std::vector<HandedAhead> ahead;
    };
    void HandOn(Channel& channel, MessageDispatch& dispatch);
    // The input has stopped coming: hands on what the decoder would give if it had ended
    // here, as far as it is valid (a message that the stall cut short goes on when the audio
    // comes again, and is handed on whole then).
    void HandOnAtStall(Channel& channel, MessageDispatch& dispatch);
    void Hand(Channel& channel, messages::DecodedMessage message, MessageDispatch& dispatch);
    double DecodedSeconds() const;

    std::size_t m_sourceChannels;
    std::uint32_t m_framesPerSecond;
    std::uint64_t m_framesRead = 0;
    SampleClock m_clock;
    std::vector<std::unique_ptr<Channel>> m_channels;
    bool m_anyValid = false;
};

// How many channels to open a device with for `selection` (none: mono).
std::size_t DeviceChannelsFor(const std::optional<ChannelSelection>& selection);

// The labels of `picks` of an input: see ChannelLabel.
std::vector<std::string> ChannelLabels(const std::vector<ChannelPick>& picks,
                                       const std::string& inputLabel, bool numbered);

// Records from a device until a stop is requested, as a monitor does: a device that fails or
// disappears is reported with its label and opened again every few seconds. `source` is the
// device as first opened, or nullptr when that failed with `openError`.
void MonitorDevice(const DeviceChoice& device, std::unique_ptr<sound::SampleSource> source,
                   std::string openError, const std::optional<ChannelSelection>& selection,
                   const DecoderSettings& settings, MessageDispatch& dispatch);

// The device as errors name it: "sound device NAME", with its label when it has one.
std::string DeviceInputName(const DeviceChoice& device);

}  // namespace quorvel::cli
