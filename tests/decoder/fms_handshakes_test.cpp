// Pairing telegrams with their acknowledgements, fed with messages as the decoder yields them.
#include <gtest/gtest.h>

#include "receive/fms/fms_handshakes.h"
#include "tests/support/test_signals.h"

namespace quorvel {

namespace {

constexpr double kWindow = 2.0;
// A status telegram lasts 68 bits at 1200 bit/s.
constexpr double kStatusSeconds = 68.0 / 1200.0;

constexpr std::array<std::uint8_t, 10> kStatus3 = {3, 0xD, 5, 2, 7, 1, 6, 1, 3, 0xD};
constexpr std::array<std::uint8_t, 10> kStatus3Ack = {3, 0xD, 5, 2, 7, 1, 6, 1, 3, 0xF};

messages::FmsMessage Status(double startSeconds, std::array<std::uint8_t, 10> message,
                            bool valid = true) {
    messages::FmsMessage status;
    status.startSeconds = startSeconds;
    status.header = HeardCleanly(message);
    status.header.checkValid = valid;
    return status;
}

std::array<std::uint8_t, 10> With(std::array<std::uint8_t, 10> message, std::size_t position,
                                  std::uint8_t value) {
    message[position] = value;
    return message;
}

TEST(FmsHandshakes, AcknowledgementInEitherDirectionGivesItsDelay) {
    for (const bool toVehicle : {false, true}) {
        SCOPED_TRACE(toVehicle);
        const auto sent = toVehicle ? kStatus3Ack : kStatus3;
        const auto reply = toVehicle ? kStatus3 : kStatus3Ack;
        receive::fms::FmsHandshakePairing pairing(kWindow);
        EXPECT_EQ(pairing.Take(Status(1.0, sent)).kind,
                  receive::fms::FmsHandshakeRole::Kind::kAttempt);
        EXPECT_TRUE(pairing.TakeResolved(1.2).empty());
        const double replyStart = 1.0 + kStatusSeconds + 0.312;
        EXPECT_EQ(pairing.Take(Status(replyStart, reply)).kind,
                  receive::fms::FmsHandshakeRole::Kind::kAcknowledgement);
        const std::vector<receive::fms::FmsHandshake> resolved = pairing.TakeResolved(replyStart);
        ASSERT_EQ(resolved.size(), 1u);
        EXPECT_TRUE(resolved[0].acknowledged);
        EXPECT_EQ(resolved[0].ToVehicle(), toVehicle);
        EXPECT_NEAR(resolved[0].AcknowledgementDelaySeconds(), 0.312, 1e-9);
        EXPECT_EQ(resolved[0].Repeat(), 0);
        // Resolved once only, and the acknowledgement awaits no acknowledgement of its own.
        EXPECT_TRUE(pairing.TakeResolved(100.0).empty());
    }
}

// A unit repeats its status until it is acknowledged: each unanswered attempt is reported
// when its window has passed, and the handshake that ends it lists every attempt.
TEST(FmsHandshakes, RepeatsAreCountedUntilTheAcknowledgement) {
    receive::fms::FmsHandshakePairing pairing(kWindow);
    const double starts[] = {0.0, 3.1, 5.9};
    for (int i = 0; i < 3; ++i) {
        const receive::fms::FmsHandshakeRole role = pairing.Take(Status(starts[i], kStatus3));
        EXPECT_EQ(role.kind, receive::fms::FmsHandshakeRole::Kind::kAttempt);
        EXPECT_EQ(role.repeat, i);
        if (i == 2) break;
        EXPECT_TRUE(pairing.TakeResolved(starts[i] + kStatusSeconds + kWindow - 0.01).empty());
        const std::vector<receive::fms::FmsHandshake> lapsed =
            pairing.TakeResolved(starts[i] + kStatusSeconds + kWindow + 0.01);
        ASSERT_EQ(lapsed.size(), 1u);
        EXPECT_FALSE(lapsed[0].acknowledged);
        EXPECT_EQ(lapsed[0].Repeat(), i);
    }
    pairing.Take(Status(6.5, kStatus3Ack));
    const std::vector<receive::fms::FmsHandshake> resolved = pairing.TakeResolved(6.5);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_TRUE(resolved[0].acknowledged);
    EXPECT_EQ(resolved[0].attemptSeconds,
              std::vector<double>(std::begin(starts), std::end(starts)));
    EXPECT_NEAR(resolved[0].AcknowledgementDelaySeconds(), 6.5 - 5.9 - kStatusSeconds, 1e-9);

    // Sent again after it was acknowledged: a new message, no repeat.
    EXPECT_EQ(pairing.Take(Status(20.0, kStatus3)).repeat, 0);
    // Nor is a sending long after an unanswered one a repeat of it.
    EXPECT_EQ(pairing.Take(Status(40.0, kStatus3)).repeat, 0);
}

TEST(FmsHandshakes, RepeatWithinTheWindowEndsTheEarlierAttempt) {
    receive::fms::FmsHandshakePairing pairing(kWindow);
    pairing.Take(Status(0.0, kStatus3));
    EXPECT_EQ(pairing.Take(Status(1.0, kStatus3)).repeat, 1);
    const std::vector<receive::fms::FmsHandshake> resolved = pairing.TakeResolved(1.0);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_FALSE(resolved[0].acknowledged);
    EXPECT_TRUE(resolved[0].repeatedWithinWindow);
    EXPECT_EQ(resolved[0].resolvedSeconds, 1.0);
    EXPECT_EQ(resolved[0].Repeat(), 0);
}

// Replies that do not acknowledge the status: each leaves it unacknowledged when its window
// has passed; a valid one is a telegram awaiting its own acknowledgement.
TEST(FmsHandshakes, WhatIsNoAcknowledgement) {
    struct Case {
        const char* name;
        messages::FmsMessage reply;
        receive::fms::FmsHandshakeRole::Kind kind;
    };
    const double inWindow = kStatusSeconds + 0.5;
    const Case cases[] = {
        {"too late", Status(kStatusSeconds + kWindow + 0.1, kStatus3Ack),
         receive::fms::FmsHandshakeRole::Kind::kAttempt},
        {"another vehicle", Status(inWindow, With(kStatus3Ack, 7, 2)),
         receive::fms::FmsHandshakeRole::Kind::kAttempt},
        {"another status", Status(inWindow, With(kStatus3Ack, 8, 4)),
         receive::fms::FmsHandshakeRole::Kind::kAttempt},
        {"other flags", Status(inWindow, With(kStatus3Ack, 9, 0xE)),
         receive::fms::FmsHandshakeRole::Kind::kAttempt},
        {"not valid", Status(inWindow, kStatus3Ack, false),
         receive::fms::FmsHandshakeRole::Kind::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receive::fms::FmsHandshakePairing pairing(kWindow);
        pairing.Take(Status(0.0, kStatus3));
        EXPECT_EQ(pairing.Take(c.reply).kind, c.kind);
        const std::vector<receive::fms::FmsHandshake> resolved =
            pairing.TakeResolved(kStatusSeconds + kWindow + 0.05);
        ASSERT_EQ(resolved.size(), 1u);
        EXPECT_FALSE(resolved[0].acknowledged);
        EXPECT_EQ(resolved[0].telegram[8], 3);
    }
}

TEST(FmsHandshakes, TheEndOfTheStreamDropsWindowsStillOpen) {
    receive::fms::FmsHandshakePairing pairing(kWindow);
    pairing.Take(Status(0.0, kStatus3));
    pairing.Take(Status(0.5, With(kStatus3, 8, 5)));
    const std::vector<receive::fms::FmsHandshake> resolved =
        pairing.Finish(kStatusSeconds + kWindow + 0.2);
    ASSERT_EQ(resolved.size(), 1u);  // status 5's window is still open at the end
    EXPECT_EQ(resolved[0].telegram[8], 3);
}

}  // namespace

}  // namespace quorvel
