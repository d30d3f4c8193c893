#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/heard_message.h"

namespace quorvel::cli {

// Collapses repeats for alarm systems: the same call heard again on the same channel within
// `windowSeconds` of its last hearing (a five-tone call and its repetition, a pager call
// sent twice, a vehicle's repeated status) is held back; once the window has closed, a
// summary with the count follows the first hearing, which went out at once.
class RepeatCollapse {
public:
    explicit RepeatCollapse(double windowSeconds) : m_windowSeconds(windowSeconds) {}

    // The message to hand on now, if any; a repeat within the window gives none.
    std::vector<HeardMessage> Heard(const HeardMessage& heard);
    // The channel `label` has been decoded up to `settledSeconds` (no message still to come
    // starts before it): the summaries of the windows closed by then.
    std::vector<HeardMessage> Settled(const std::string& label, double settledSeconds);

private:
    struct Recent {
        std::string key;
        HeardMessage first;
        double lastSeconds;
        int count;
    };
    double m_windowSeconds;
    std::map<std::string, std::vector<Recent>> m_recent;  // by channel label
};

// What makes two messages the same call: their family and what they carry, not when or
// how well they were heard.
std::string RepeatKey(const messages::DecodedMessage& message);

}  // namespace quorvel::cli
