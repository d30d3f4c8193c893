#include "messages/decoded_messages.h"

#include <algorithm>
#include <cmath>

namespace quorvel::messages {

bool FmsMessage::Valid() const {
    if (!header.checkValid) return false;
    if (kind == FmsMessageKind::kStatusWithFollowUp) return followUpClear;
    if (kind != FmsMessageKind::kShortText) return true;
    return countMatches && std::all_of(textFrames.begin(), textFrames.end(),
                                       [](const HeardFrame& frame) { return frame.checkValid; });
}

bool FiveToneCall::Valid() const { return tones[0] != air::kRepeatTone; }

bool SirenTone::TonesWithinTolerance() const {
    return std::fabs(base.hertz - air::kSirenBaseHertz) <= air::kSirenBaseToleranceHertz &&
           std::fabs(upper.hertz - kind->upperHertz) <= kind->upperToleranceHertz;
}

bool SirenTone::Valid() const {
    return TonesWithinTolerance() &&
           durationSeconds >= air::kSirenResponseSeconds - air::kSirenResponseToleranceSeconds;
}

double SirenTone::TwistUncertaintyDb() const {
    return std::hypot(base.levelUncertaintyDb, upper.levelUncertaintyDb);
}

double StartSeconds(const DecodedMessage& message) {
    return std::visit([](const auto& typed) { return typed.startSeconds; }, message);
}

}  // namespace quorvel::messages
