/*
 * Turns blocks of audio into decoded messages in order of their start. Feed decimates the samples
 * where the rate allows and hands them to each stage, after which Collect merges the stages' finds
 * into the sorted m_pending. TakeMessages releases only what starts before the time that all
 * stages have settled, and completes those messages on the way out. Finish flushes the decimator
 * and then the stages, and from then on nothing is held back.
 */
#include "receive/streaming_decoder.h"

#include <algorithm>
#include <limits>

#include "receive/fms/fms_decoder.h"
#include "receive/pocsag/pocsag_decoder.h"
#include "receive/pocsag/pocsag_message_content.h"
#include "receive/tones/double_tone_detector.h"
#include "receive/tones/five_tone_decoder.h"

namespace quorvel::receive {

namespace {

// The stages need at least 8000 samples per second (the FSK correlators, for the 1800 Hz tone
// and its sidebands; the highest five-tone tone lies at 2600 Hz), and measure the tones more
// closely with a little more. Higher rates only cost time, so the audio is decimated by the
// largest whole factor that keeps this one.
constexpr std::uint32_t kMinStageRate = 11025;

unsigned DecimationFactor(std::uint32_t samplesPerSecond) {
    // 48000 gives 4 and a stage rate of 12000; 8000 divides to 0, which is raised to 1, so low
    // rates pass undecimated.
    return std::max(1u, samplesPerSecond / kMinStageRate);
}

}  // namespace

StreamingDecoder::StreamingDecoder(std::uint32_t samplesPerSecond,
                                   const air::FiveToneStandard* standard, bool measure,
                                   SignalFamilies families, bool plots,
                                   messages::PocsagTypeChoice pocsagType)
    : m_pocsagType(pocsagType) {
    // Asking for plots turns on measuring too, for the stages that take both.
    measure = measure || plots;
    const unsigned factor = DecimationFactor(samplesPerSecond);
    // Left null for a factor of 1, which Feed and Finish take as the sign to skip decimation.
    if (factor > 1) m_decimator = std::make_unique<stages::Decimator>(factor);
    const double stageRate = static_cast<double>(samplesPerSecond) / factor;
    if (families.fms)
        m_stages.push_back(std::make_unique<fms::FmsDecoder>(stageRate, measure, plots));
    if (families.fiveTone) {
        // A null standard means none was chosen, and a decoder is then set up for each set that
        // Every returns.
        std::vector<tones::FiveToneSet> sets =
            standard ? std::vector{tones::FiveToneSet({standard})} : tones::FiveToneSet::Every();
        for (tones::FiveToneSet& set : sets)
            m_stages.push_back(
                std::make_unique<tones::FiveToneDecoder>(stageRate, measure, std::move(set)));
    }
    if (families.siren)
        m_stages.push_back(std::make_unique<tones::DoubleToneDetector>(stageRate, plots));
    if (families.pocsag) m_stages.push_back(std::make_unique<pocsag::PocsagDecoder>(stageRate));
}

StreamingDecoder::StreamingDecoder(const StreamingDecoder& other)
    : m_decimator(other.m_decimator ? std::make_unique<stages::Decimator>(*other.m_decimator)
                                    : nullptr),
      m_pending(other.m_pending),
      m_ended(other.m_ended),
      m_lastCallEndSeconds(other.m_lastCallEndSeconds),
      m_pocsagType(other.m_pocsagType) {
    // The stages are held by unique_ptr through their base, so each has to make its own copy.
    for (const auto& stage : other.m_stages) m_stages.push_back(stage->Clone());
}

std::vector<messages::DecodedMessage> StreamingDecoder::MessagesIfEndedNow() const {
    // Works on a copy, so this decoder can be fed further and keeps its pending messages; a later
    // TakeMessages returns them again.
    StreamingDecoder ended(*this);
    ended.Finish();
    return ended.TakeMessages();
}

void StreamingDecoder::Feed(std::span<const float> samples) {
    if (!m_decimator) {
        FeedStages(samples);
        return;
    }
    m_decimated.clear();
    m_decimator->Feed(samples, m_decimated);
    FeedStages(m_decimated);
}

void StreamingDecoder::Finish() {
    if (m_ended) return;
    // The decimator's last samples must reach the stages before these are told that the stream has
    // ended.
    if (m_decimator) {
        m_decimated.clear();
        m_decimator->Finish(m_decimated);
        FeedStages(m_decimated);
    }
    for (const auto& stage : m_stages) stage->Finish();
    m_ended = true;
    Collect();
}

void StreamingDecoder::FeedStages(std::span<const float> samples) {
    // A short block may leave nothing after decimation, and then there is nothing to collect
    // either.
    if (samples.empty()) return;
    for (const auto& stage : m_stages) stage->Feed(samples);
    Collect();
}

void StreamingDecoder::Collect() {
    const std::size_t before = m_pending.size();
    for (const auto& stage : m_stages) stage->TakeMessages(m_pending);
    // With nothing new the list is still sorted, as TakeMessages only removes from its front.
    if (m_pending.size() == before) return;
    // Each stage's own messages come in order; a stable sort keeps that for equal times.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const messages::DecodedMessage& a, const messages::DecodedMessage& b) {
                         return messages::StartSeconds(a) < messages::StartSeconds(b);
                     });
}

double StreamingDecoder::SettledSeconds() const {
    // Infinity once the stream has ended, which releases everything pending. Before that the
    // slowest stage decides: with stages settled to 12.0 s and 9.5 s, a message starting at 9.4 s
    // goes out and one at 9.5 s waits.
    double settled = std::numeric_limits<double>::infinity();
    if (!m_ended) {
        for (const auto& stage : m_stages) settled = std::min(settled, stage->SettledSeconds());
    }
    return settled;
}

std::vector<messages::DecodedMessage> StreamingDecoder::TakeMessages() {
    const double settled = SettledSeconds();
    // The list is sorted by start, so everything before the first unsettled message is ready.
    const auto firstUnsettled = std::find_if(m_pending.begin(), m_pending.end(),
                                             [&](const messages::DecodedMessage& message) {
                                                 return messages::StartSeconds(message) >= settled;
                                             });
    std::vector<messages::DecodedMessage> ready(m_pending.begin(), firstUnsettled);
    m_pending.erase(m_pending.begin(), firstUnsettled);
    for (messages::DecodedMessage& message : ready) {
        // Done here and not in Collect, because it remembers the last call and so needs the
        // messages in their final order.
        NoteCallBeforeDoubleTone(message);
        auto* pocsag = std::get_if<messages::PocsagMessage>(&message);
        // With a type chosen by the caller, the content is read again as that type.
        if (pocsag && m_pocsagType != messages::PocsagTypeChoice::kAuto)
            pocsag::ReadPocsagContent(m_pocsagType, *pocsag);
    }
    return ready;
}

// A call to the sirens sends the double tone right after the call's repeat: a double tone
// that begins within this time of a five-tone call's end follows that call.
constexpr double kDoubleToneAfterCallSeconds = 1.0;

void StreamingDecoder::NoteCallBeforeDoubleTone(messages::DecodedMessage& message) {
    if (const auto* call = std::get_if<messages::FiveToneCall>(&message)) {
        const messages::FiveToneMeasurement& m = call->measurement;
        // Without a measured length the end is reckoned from five nominal tones: a start at 10.0 s
        // with tones of 0.07 s ends at 10.35 s.
        m_lastCallEndSeconds = m.sequenceSeconds > 0.0
                                   ? m.startSeconds + m.sequenceSeconds
                                   : call->startSeconds + 5 * call->standard->toneSeconds;
        m_lastCallEndUncertaintySeconds = m.endUncertaintySeconds;
    } else if (auto* tone = std::get_if<messages::SirenTone>(&message)) {
        const double after = tone->startSeconds - m_lastCallEndSeconds;
        // The limit applies both ways, so a tone that seems to begin shortly before the call's end
        // still counts, with a negative time. After an end at 10.35 s, a tone at 10.85 s follows
        // by 0.5 s, while one at 11.5 s is left unmarked.
        if (after > -kDoubleToneAfterCallSeconds && after < kDoubleToneAfterCallSeconds) {
            tone->afterCall = true;
            tone->afterCallSeconds = after;
            // The two errors are taken as independent and add in squares: 3 ms and 4 ms give 5 ms.
            tone->afterCallUncertaintySeconds =
                std::hypot(tone->startUncertaintySeconds, m_lastCallEndUncertaintySeconds);
        }
    }
}

}  // namespace quorvel::receive
