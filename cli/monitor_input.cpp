#include "cli/monitor_input.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <variant>

#include "cli/repeat_collapse.h"
#include "sound/sample_sources.h"
#include "sound/source_stop.h"

namespace quorvel::cli {

namespace {

// Frames taken from the input at a time (a source hands over less when no more is there
// yet): at most 0.19 s at 22050 Hz.
constexpr std::size_t kReadFrames = 4096;

// A device that failed is opened again after this long: soon enough that little traffic is
// missed once it is back, rarely enough that a missing one costs nothing.
constexpr std::chrono::seconds kReopenDelay{3};

constexpr char kDefaultDevice[] = "default";

bool IsValid(const messages::DecodedMessage& message) {
    return std::visit([](const auto& typed) { return typed.Valid(); }, message);
}

// Waits `delay` unless a stop comes first; false when it did.
bool WaitUnlessStopped(std::chrono::milliseconds delay) {
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) {
        if (sound::SourceStopRequested()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(sound::kStopPollMilliseconds));
    }
    return !sound::SourceStopRequested();
}

// The decoder's own copy of a message handed on at a stall starts where that one did, to the
// rounding of a bit timing fitted again; no two messages of the same content start this close.
constexpr double kSameStartSeconds = 0.010;

template <typename HandedAhead>
auto FindHandedAhead(std::vector<HandedAhead>& ahead, const messages::DecodedMessage& message) {
    const std::string key = RepeatKey(message);
    const double start = messages::StartSeconds(message);
    return std::find_if(ahead.begin(), ahead.end(), [&](const HandedAhead& handed) {
        return handed.key == key && std::abs(handed.startSeconds - start) < kSameStartSeconds;
    });
}

std::string DeviceLabel(const DeviceChoice& device) {
    if (!device.label.empty()) return device.label;
    return device.name.empty() ? kDefaultDevice : device.name;
}

}  // namespace

ChannelDecoders::ChannelDecoders(const sound::SampleSource& source,
                                 const std::vector<ChannelPick>& picks,
                                 const std::vector<std::string>& labels,
                                 const DecoderSettings& settings)
    : m_sourceChannels(source.Channels()),
      m_framesPerSecond(source.SamplesPerSecond()),
      m_clock(source.SamplesPerSecond()) {
    for (std::size_t i = 0; i < picks.size(); ++i) {
        m_channels.push_back(std::make_unique<Channel>(
            Channel{picks[i].number - 1,
                    labels[i],
                    receive::StreamingDecoder(source.SamplesPerSecond(), settings.standard,
                                              settings.measure, settings.families, settings.plots,
                                              settings.pocsagType),
                    {},
                    {}}));
    }
}

void ChannelDecoders::Run(sound::SampleSource& source, MessageDispatch& dispatch) {
    std::vector<float> frames(kReadFrames * m_sourceChannels);
    bool stalled = false;
    while (true) {
        // Once what is complete has gone out at a stall, there is nothing to do until the
        // input comes again.
        const sound::ReadDeadline deadline =
            stalled ? sound::ReadDeadline() : sound::ReadDeadline::After(kStallWait);
        const std::size_t got = source.Read(frames, deadline);
        if (got == 0) {
            if (!deadline.Passed() || sound::SourceStopRequested() || !source.Error().empty())
                break;
            for (const auto& channel : m_channels) HandOnAtStall(*channel, dispatch);
            stalled = true;
            continue;
        }
        stalled = false;
        const std::size_t count = got / m_sourceChannels;
        m_framesRead += count;
        m_clock.Read(m_framesRead, WallClock::now());
        for (const auto& channel : m_channels) {
            channel->samples.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                channel->samples[i] = frames[i * m_sourceChannels + channel->index];
            channel->decoder.Feed(channel->samples);
            HandOn(*channel, dispatch);
        }
    }
    for (const auto& channel : m_channels) {
        channel->decoder.Finish();
        HandOn(*channel, dispatch);
        dispatch.Ended(channel->label, DecodedSeconds());
    }
}

double ChannelDecoders::DecodedSeconds() const {
    return static_cast<double>(m_framesRead) / m_framesPerSecond;
}

void ChannelDecoders::HandOn(Channel& channel, MessageDispatch& dispatch) {
    for (messages::DecodedMessage& message : channel.decoder.TakeMessages()) {
        const auto ahead = FindHandedAhead(channel.ahead, message);
        if (ahead != channel.ahead.end()) {
            channel.ahead.erase(ahead);
            continue;
        }
        Hand(channel, std::move(message), dispatch);
    }
    const double settled = channel.decoder.SettledSeconds();
    std::erase_if(channel.ahead, [&](const HandedAhead& handed) {
        return handed.startSeconds + kSameStartSeconds < settled;
    });
    dispatch.Settled(channel.label, settled, DecodedSeconds());
}

void ChannelDecoders::HandOnAtStall(Channel& channel, MessageDispatch& dispatch) {
    for (messages::DecodedMessage& message : channel.decoder.MessagesIfEndedNow()) {
        // A second stall before the decoder has caught up finds the same messages again.
        if (!IsValid(message) || FindHandedAhead(channel.ahead, message) != channel.ahead.end())
            continue;
        channel.ahead.push_back({RepeatKey(message), messages::StartSeconds(message)});
        Hand(channel, std::move(message), dispatch);
    }
}

void ChannelDecoders::Hand(Channel& channel, messages::DecodedMessage message,
                           MessageDispatch& dispatch) {
    m_anyValid = m_anyValid || IsValid(message);
    const double start = messages::StartSeconds(message);
    dispatch.Heard({channel.label, std::move(message), start, m_clock.HeardAt(start)});
}

std::size_t DeviceChannelsFor(const std::optional<ChannelSelection>& selection) {
    if (!selection) return 1;
    if (selection->all) return sound::kDeviceChannels;
    std::size_t highest = 1;
    for (const ChannelPick& pick : selection->picks) highest = std::max(highest, pick.number);
    return highest;
}

std::vector<std::string> ChannelLabels(const std::vector<ChannelPick>& picks,
                                       const std::string& inputLabel, bool numbered) {
    std::vector<std::string> labels;
    for (const ChannelPick& pick : picks)
        labels.push_back(ChannelLabel(pick, inputLabel, numbered));
    return labels;
}

std::string DeviceInputName(const DeviceChoice& device) {
    std::string name = "sound device " + (device.name.empty() ? kDefaultDevice : device.name);
    if (!device.label.empty()) name += " (" + device.label + ")";
    return name;
}

void MonitorDevice(const DeviceChoice& device, std::unique_ptr<sound::SampleSource> source,
                   std::string openError, const std::optional<ChannelSelection>& selection,
                   const DecoderSettings& settings, MessageDispatch& dispatch) {
    const std::string name = DeviceInputName(device);
    const std::string inputLabel = DeviceLabel(device);
    std::string lastError;
    std::string error = std::move(openError);
    while (true) {
        std::vector<ChannelPick> picks;
        if (source && selection) {
            Result<std::vector<ChannelPick>> picked =
                PickedChannels(*selection, source->Channels());
            if (picked) {
                picks = std::move(*picked);
            } else {
                error = picked.error();
            }
        } else if (source) {
            picks = {{1, ""}};
        }
        if (source && error.empty()) {
            if (!lastError.empty()) dispatch.Report(name + ": recording again");
            lastError.clear();
            // A device's messages always carry its label: a monitor's log names the channel.
            ChannelDecoders decoders(
                *source, picks, ChannelLabels(picks, inputLabel, selection.has_value()), settings);
            decoders.Run(*source, dispatch);
            if (sound::SourceStopRequested()) return;
            error = source->Error().empty() ? "the device ended" : source->Error();
        }
        source.reset();
        // A device that stays away is reported once, not at every attempt.
        if (error != lastError) {
            dispatch.Report(name + ": " + error + "; trying again every " +
                            std::to_string(kReopenDelay.count()) + " s");
        }
        lastError = error;
        if (!WaitUnlessStopped(kReopenDelay)) return;
        error.clear();
        source = sound::OpenCaptureSource(device.name, error, DeviceChannelsFor(selection));
    }
}

}  // namespace quorvel::cli
