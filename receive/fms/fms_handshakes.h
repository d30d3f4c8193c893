#pragma once

#include <cstddef>
#include <vector>

#include "messages/decoded_messages.h"
#include "telegram/fms_acknowledgement.h"

namespace quorvel::receive::fms {

// A telegram and what became of it on the channel: acknowledged by the other side, or not
// within the window. Repeats of a telegram that went unacknowledged belong to its handshake.
// Times are seconds from the start of the stream.
struct FmsHandshake {
    telegram::FrameNibbles
        telegram{};  // the header of the message sent (status, follow-up or text)
    // When each attempt began: the first sending and every repeat of it, the last one being
    // the attempt this record resolves.
    std::vector<double> attemptSeconds;
    double endSeconds = 0.0;  // end of the last attempt
    bool acknowledged = false;
    double acknowledgementSeconds = 0.0;  // start of the acknowledgement, when acknowledged
    // Unacknowledged: sent again before its window had passed.
    bool repeatedWithinWindow = false;
    // When this became known: the acknowledgement's start, the end of the window, or the
    // start of the repeat.
    double resolvedSeconds = 0.0;

    // Repeats before the last attempt: 0 for the first sending.
    int Repeat() const { return static_cast<int>(attemptSeconds.size()) - 1; }
    // From the end of the last attempt to the start of its acknowledgement.
    double AcknowledgementDelaySeconds() const { return acknowledgementSeconds - endSeconds; }
    bool ToVehicle() const { return (telegram[9] & air::kFlagToVehicle) != 0; }
};

// What a message is in the handshakes of the channel.
struct FmsHandshakeRole {
    enum class Kind {
        kNone,             // not part of a handshake (invalid, or not FMS)
        kAttempt,          // a telegram that awaits its acknowledgement
        kAcknowledgement,  // the acknowledgement of an attempt heard before
    };
    Kind kind = Kind::kNone;
    int repeat = 0;  // of an attempt: 0 for the first sending, n for the n-th repeat
};

// Pairs each valid FMS telegram with the one that acknowledges it, in either direction. Takes
// the messages in order of time; a handshake is resolved when its acknowledgement arrives or
// when the window after its end has passed without one.
class FmsHandshakePairing {
public:
    // The acknowledgement must begin at most `ackWindowSeconds` (> 0) after the telegram ended.
    explicit FmsHandshakePairing(double ackWindowSeconds);

    // The next message, no earlier than the one before.
    FmsHandshakeRole Take(const messages::FmsMessage& message);
    // The handshakes resolved by `nowSeconds` (every message up to then taken), in the order
    // they were resolved.
    std::vector<FmsHandshake> TakeResolved(double nowSeconds);
    // The input has ended at `endSeconds`, every message taken: the handshakes resolved by
    // then. A telegram whose window was still open is dropped: the stream cannot tell
    // whether it would have been acknowledged.
    std::vector<FmsHandshake> Finish(double endSeconds);

private:
    // A telegram awaiting acknowledgement, or the last unacknowledged attempt of one that may
    // still be repeated.
    struct Open {
        FmsHandshake handshake;
        bool waiting = true;  // still within its window
    };

    // Resolved at `atSeconds` by an acknowledgement that began then, or else by the window's
    // end or an early repeat.
    void Resolve(Open& open, bool acknowledged, double atSeconds);
    void Forget(double nowSeconds);

    double m_ackWindowSeconds;
    std::vector<Open> m_open;
    std::vector<FmsHandshake> m_resolved;
};

// The end of a message's last sounding bit, from its start and the nominal bit rate.
double FmsMessageEndSeconds(const messages::FmsMessage& message);

}  // namespace quorvel::receive::fms
