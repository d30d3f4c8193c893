#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/report_options.h"
#include "messages/decoded_messages.h"
#include "receive/fms/fms_handshakes.h"
#include "report/decode_format.h"
#include "sound/sound_player.h"

namespace quorvel::cli {

using LinkClock = std::chrono::steady_clock;

class LinkSession;

// What one end of the link does with what it hears and what is typed: the control centre or
// the vehicle.
class LinkRole {
public:
    virtual ~LinkRole() = default;
    // An FMS message heard from the other side (never one of our own transmissions), with
    // its part in the handshakes and the moment its sound ended.
    virtual void OnHeard(LinkSession& session, const messages::FmsMessage& message,
                         receive::fms::FmsHandshakeRole role, LinkClock::time_point ended) = 0;
    // A line typed on standard input.
    virtual void OnLine(LinkSession& session, const std::string& line) = 0;
    // Called every few milliseconds, for what is due.
    virtual void OnTick(LinkSession&, LinkClock::time_point) {}
    // True once the role has done all it was there for.
    virtual bool Done() const { return false; }
};

struct LinkSettings {
    std::string captureDevice;             // empty for the default
    sound::SoundPlayer* player = nullptr;  // keyed already, when a transmitter is keyed
    double leadSeconds = 0.0;              // from the call of the player to the first sample
    report::DecodeFormat format = report::DecodeFormat::kText;
    double ackWindowSeconds = 2.0;
    double busyWaitSeconds = 5.0;
    // A test report of the session, written when it ends; none when null or not wanted.
    const ReportOptions* report = nullptr;
};

// Listens and plays at once: the capture is decoded and printed as decode prints it, with the
// handshakes paired, while a thread of its own plays what is to be sent once the channel is
// free. Our own transmissions take part in the pairing as sent, and when heard back they are
// known and never taken for a message of the other side.
class LinkSession {
public:
    explicit LinkSession(LinkSettings settings);
    ~LinkSession();

    // Runs until Ctrl+C or SIGTERM, the end of the capture, or the role is done, then writes
    // the report when one is wanted; returns the exit code.
    int Run(LinkRole& role);

    // Sends `waveFile` (FMS or any other signal) no earlier than `at`, once no transmission
    // is being received; `sent` is then called on the session's thread with the moment the
    // sound ended, or with false when it could not be sent.
    using SentHandler = std::function<void(bool sent, LinkClock::time_point ended)>;
    void Send(std::vector<std::uint8_t> waveFile, LinkClock::time_point at, SentHandler sent = {});
    // Sends `waveFile` as the answer to a transmission heard, `delaySeconds` after it ended at
    // `heardEnd`: the channel counts as free when nothing has been heard since then, so that
    // the answer keeps its delay even when that is shorter than the quiet a new message waits
    // for.
    void SendAnswer(std::vector<std::uint8_t> waveFile, LinkClock::time_point heardEnd,
                    double delaySeconds);

    // The stream's time of a moment, in seconds from the start of the capture.
    double StreamSeconds(LinkClock::time_point moment) const;

private:
    struct Transmission {
        std::vector<std::uint8_t> waveFile;
        LinkClock::time_point at;
        SentHandler sent;
        std::optional<LinkClock::time_point> answers;  // the end of the transmission answered
        std::vector<messages::FmsMessage>
            telegrams;  // as decoded from the file, times from its start
    };
    struct Outcome {
        Transmission transmission;
        bool sent = false;
        LinkClock::time_point started;
        LinkClock::time_point ended;
    };

    bool Reporting() const { return m_settings.report && m_settings.report->Wanted(); }
    void Transmit();
    void TakeOutcomes(LinkRole& role);
    bool OwnEcho(const messages::FmsMessage& message);

    LinkSettings m_settings;
    LinkClock::time_point m_streamStart;
    std::mutex m_mutex;
    std::deque<Transmission> m_queue;
    std::vector<Outcome> m_outcomes;
    bool m_busy = false;
    LinkClock::time_point m_quietSince;
    bool m_stopping = false;
    // Telegrams we sent that may still be heard back, until the moment given.
    std::vector<std::pair<telegram::FrameNibbles, LinkClock::time_point>> m_ownTelegrams;
};

}  // namespace quorvel::cli
