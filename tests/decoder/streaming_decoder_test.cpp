// The decoder fed chunk by chunk as a pipe or a sound card delivers audio: the same messages
// whatever the chunks, each as soon as its transmission is over, in order of arrival, from a
// window that does not grow with the input.
#include "receive/streaming_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "receive/fms/fms_decoder.h"
#include "receive/tones/five_tone_decoder.h"
#include "tests/support/test_signals.h"

namespace quorvel {

namespace {

constexpr std::uint8_t kSilence8Bit = 128;

// A message as text enough to tell any two apart: what it is, when it starts, what it says.
std::string Summary(const messages::DecodedMessage& message) {
    char start[32];
    std::snprintf(start, sizeof start, "%.4f", messages::StartSeconds(message));
    if (const auto* call = std::get_if<messages::FiveToneCall>(&message)) {
        return std::string("five_tone ") + start + " " + call->digits +
               (call->Valid() ? " valid" : " invalid");
    }
    const auto& fms = std::get<messages::FmsMessage>(message);
    std::string text =
        std::string("fms ") + start + " " + std::to_string(static_cast<int>(fms.kind)) + " ";
    for (const std::uint8_t nibble : fms.header.nibbles) text += "0123456789ABCDEF"[nibble & 0xF];
    return text + " " + fms.text + (fms.Valid() ? " valid" : " invalid");
}

struct Ready {
    std::string summary;
    double startSeconds;
    std::size_t afterSamples;  // input fed when the message came out
};

// Feeds the audio `chunk` samples at a time and notes when each message comes out.
std::vector<Ready> Stream(const receive::stages::DecoderAudio& audio, std::size_t chunk) {
    receive::StreamingDecoder decoder(static_cast<std::uint32_t>(audio.samplesPerSecond));
    std::vector<Ready> ready;
    const std::span<const float> samples(audio.samples);
    for (std::size_t first = 0; first < samples.size(); first += chunk) {
        const std::size_t count = std::min(chunk, samples.size() - first);
        decoder.Feed(samples.subspan(first, count));
        for (const messages::DecodedMessage& message : decoder.TakeMessages())
            ready.push_back({Summary(message), messages::StartSeconds(message), first + count});
    }
    decoder.Finish();
    for (const messages::DecodedMessage& message : decoder.TakeMessages())
        ready.push_back({Summary(message), messages::StartSeconds(message), samples.size()});
    return ready;
}

std::vector<std::uint8_t> Silence8Bit(double seconds) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(seconds * 44100.0), kSilence8Bit);
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& samples) {
    to.insert(to.end(), samples.begin(), samples.end());
}

// A call, a status, a short text and a status with its follow-up, 0.3 s apart, with noise.
receive::stages::DecoderAudio MixedRecording(double samplesPerSecond) {
    panel::DetachedPanel panel;
    panel.m_values.m_strAlarmNumber = "123";
    panel.m_values.m_strKurztext = "Streaming";
    std::vector<std::uint8_t> samples = AlarmSamples(panel);
    Append(samples, StatusSamples(panel, 3));
    Append(samples, Silence8Bit(0.3));
    Append(samples, ShortTextSamples(panel));
    Append(samples, Silence8Bit(0.3));
    panel.m_values.m_bOrtstaste = 1;
    Append(samples, StatusSamples(panel, 7));
    Channel channel;
    channel.samplesPerSecond = samplesPerSecond;
    channel.snrDb = 15.0;
    return Record(samples, channel);
}

TEST(StreamingDecoder, ChunkSizeChangesNothingAndOrderIsOfArrival) {
    const receive::stages::DecoderAudio audio = MixedRecording(8000.0);
    const std::vector<Ready> whole = Stream(audio, audio.samples.size());
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_EQ(whole[0].summary.rfind("five_tone", 0), 0u) << whole[0].summary;
    for (std::size_t i = 1; i < whole.size(); ++i) {
        EXPECT_EQ(whole[i].summary.rfind("fms", 0), 0u) << whole[i].summary;
        EXPECT_LT(whole[i - 1].startSeconds, whole[i].startSeconds);
    }
    for (const std::size_t chunk : {1u, 7u, 160u, 4096u}) {
        SCOPED_TRACE(chunk);
        const std::vector<Ready> streamed = Stream(audio, chunk);
        ASSERT_EQ(streamed.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(streamed[i].summary, whole[i].summary);
    }
}

TEST(StreamingDecoder, EachMessageWithin150MillisecondsOfItsEnd) {
    constexpr double kRate = 22050.0;
    constexpr double kPad = 1.0;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> (*make)(panel::DetachedPanel&);
        int followUp;
    };
    const Case cases[] = {
        {"Status", [](panel::DetachedPanel& panel) { return StatusSamples(panel, 2); }, 0},
        {"StatusWithFollowUp", [](panel::DetachedPanel& panel) { return StatusSamples(panel, 2); },
         1},
        {"ShortText", ShortTextSamples, 0},
        // The call without the pause the panel plays after it.
        {"FiveToneCall",
         [](panel::DetachedPanel& panel) {
             std::vector<std::uint8_t> samples = AlarmSamples(panel);
             samples.resize(static_cast<std::size_t>(5 * air::kZvei1ToneSeconds * 44100.0));
             return samples;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel::DetachedPanel panel;
        panel.m_values.m_bOrtstaste = c.followUp;
        panel.m_values.m_strKurztext = "Ende";
        const std::vector<std::uint8_t> signal = c.make(panel);
        Channel channel;
        channel.samplesPerSecond = kRate;
        channel.padSeconds = kPad;
        const std::vector<Ready> ready = Stream(Record(signal, channel), 220);
        ASSERT_EQ(ready.size(), 1u);
        EXPECT_NE(ready[0].summary.find(" valid"), std::string::npos) << ready[0].summary;
        const double end = kPad + static_cast<double>(signal.size()) / 44100.0;
        EXPECT_LE(static_cast<double>(ready[0].afterSamples) / kRate, end + 0.150);
    }
}

// Out once a few bits of silence follow the last bit heard, within 5 ms of audio, not only
// once a frame's worth more has come, with every family listened for: no other stage holds
// the message back.
TEST(StreamingDecoder, FmsMessageOutWithin5MillisecondsOfAudioAfterItsLastBit) {
    constexpr double kRate = 22050.0;
    constexpr double kPad = 0.2;
    // A follow-up sounds up to the end of its third cell; the silence after it is part of it.
    constexpr double kFollowUpSoundingSamples = 735 + 1764 + 3 * 147;
    // 22050 Hz are halved for the stages by a centred filter 16 samples either side.
    constexpr double kDecimatorReach = 16 / kRate;
    // Fed in pieces of half a millisecond; the message comes out after the piece it needs.
    constexpr std::size_t kChunk = 11;
    struct Case {
        const char* name;
        int followUp;
        std::string text;
    };
    for (const Case& c :
         {Case{"Status", 0, ""}, Case{"StatusWithFollowUp", 1, ""}, Case{"ShortText", 0, "Ende"}}) {
        SCOPED_TRACE(c.name);
        panel::DetachedPanel panel;
        panel.m_values.m_bOrtstaste = c.followUp;
        panel.m_values.m_strKurztext = c.text;
        const std::vector<std::uint8_t> signal =
            c.text.empty() ? StatusSamples(panel, 2) : ShortTextSamples(panel);
        const double sounding =
            (c.followUp ? kFollowUpSoundingSamples : static_cast<double>(signal.size())) / 44100.0;
        Channel channel;
        channel.samplesPerSecond = kRate;
        channel.padSeconds = kPad;
        const receive::stages::DecoderAudio audio = Record(signal, channel);
        receive::StreamingDecoder decoder(static_cast<std::uint32_t>(kRate));
        std::vector<messages::DecodedMessage> messages;
        std::size_t fed = 0;
        const std::span<const float> samples(audio.samples);
        while (messages.empty() && fed < samples.size()) {
            const std::size_t count = std::min<std::size_t>(kChunk, samples.size() - fed);
            decoder.Feed(samples.subspan(fed, count));
            fed += count;
            messages = decoder.TakeMessages();
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(std::get<messages::FmsMessage>(messages[0]).Valid());
        EXPECT_LE(static_cast<double>(fed) / kRate,
                  kPad + sounding + 0.005 + kDecimatorReach + kChunk / kRate);
    }
}

// Ending a copy, as a stall of the input does, gives what ending the decoder itself would give
// there, and leaves the decoder as it was: fed on, it gives what it gives without the copies.
TEST(StreamingDecoder, EndingACopyLeavesTheDecoderAsItWas) {
    const receive::stages::DecoderAudio audio = MixedRecording(8000.0);
    const std::vector<Ready> unbroken = Stream(audio, 1000);
    const auto summaries = [](const std::vector<messages::DecodedMessage>& messages) {
        std::vector<std::string> texts;
        for (const messages::DecodedMessage& message : messages) texts.push_back(Summary(message));
        return texts;
    };
    receive::StreamingDecoder decoder(8000);
    std::vector<std::string> taken;
    const std::span<const float> samples(audio.samples);
    for (std::size_t first = 0; first < samples.size(); first += 1000) {
        decoder.Feed(samples.subspan(first, std::min<std::size_t>(1000, samples.size() - first)));
        for (const std::string& text : summaries(decoder.TakeMessages())) taken.push_back(text);
        EXPECT_LE(decoder.MessagesIfEndedNow().size(), unbroken.size() - taken.size());
    }
    const std::vector<std::string> ifEnded = summaries(decoder.MessagesIfEndedNow());
    decoder.Finish();
    const std::vector<std::string> atTheEnd = summaries(decoder.TakeMessages());
    EXPECT_EQ(ifEnded, atTheEnd);
    taken.insert(taken.end(), atTheEnd.begin(), atTheEnd.end());
    ASSERT_EQ(taken.size(), unbroken.size());
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], unbroken[i].summary);
}

TEST(StreamingDecoder, HighRatesAreDecimatedForTheStages) {
    for (const double rate : {96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        const std::vector<Ready> atRate = Stream(MixedRecording(rate), 8192);
        const std::vector<Ready> at8k = Stream(MixedRecording(8000.0), 8192);
        ASSERT_EQ(atRate.size(), 4u);
        for (std::size_t i = 0; i < atRate.size(); ++i) {
            // Same messages, their start times a fraction of a bit apart.
            auto withoutTime = [](const std::string& s) {
                return s.substr(s.find(' ', s.find(' ') + 1));
            };
            EXPECT_EQ(withoutTime(atRate[i].summary), withoutTime(at8k[i].summary));
            EXPECT_NEAR(atRate[i].startSeconds, at8k[i].startSeconds, 0.001);
        }
    }
}

// An hour of input must not cost more memory than a minute: the stages forget what lies
// behind the window they look at. A minute of quiet noise shows the window's size.
TEST(StreamingDecoder, WindowStaysBoundedOverALongInput) {
    constexpr double kRate = 8000.0;
    receive::fms::FmsDecoder fms(kRate, true);
    receive::tones::FiveToneDecoder zvei(kRate, true,
                                         receive::tones::FiveToneSet({&air::kZvei1Standard}));
    std::vector<float> chunk(800);
    unsigned state = 1;
    std::size_t largestFms = 0, largestZvei = 0;
    for (int i = 0; i < 600; ++i) {
        for (float& sample : chunk) {
            state = state * 1103515245u + 12345u;
            sample = static_cast<float>(state >> 16) / 65536.0f * 0.02f - 0.01f;
        }
        fms.Feed(chunk);
        zvei.Feed(chunk);
        largestFms = std::max(largestFms, fms.WindowSamples());
        largestZvei = std::max(largestZvei, zvei.WindowSamples());
    }
    // Far less than a second of audio, where a minute went in.
    EXPECT_LT(largestFms, static_cast<std::size_t>(kRate));
    EXPECT_LT(largestZvei, static_cast<std::size_t>(kRate / 4));
}

}  // namespace

}  // namespace quorvel
