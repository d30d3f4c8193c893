#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/heard_message.h"
#include "cli/repeat_collapse.h"

namespace quorvel::cli {

// Hands every heard message, from any input's thread, to each sink in turn, one message at a
// time, with repeats collapsed when asked for; reports of the inputs go to standard error
// between the messages.
class MessageDispatch {
public:
    // `collapseSeconds` 0 keeps every message.
    MessageDispatch(double collapseSeconds, std::vector<MessageSink*> sinks);

    void Heard(const HeardMessage& heard);
    // The channel `label` is read up to `decodedSeconds` and decoded up to `settledSeconds`
    // (no message to come starts before): collapsed repeats whose window has closed are
    // summed up.
    void Settled(const std::string& label, double settledSeconds, double decodedSeconds);
    // The channel's input ended at `decodedSeconds`, every message of it handed on.
    void Ended(const std::string& label, double decodedSeconds);
    // One line on standard error.
    void Report(const std::string& line);

private:
    void Hand(const std::vector<HeardMessage>& messages);

    std::mutex m_mutex;
    std::optional<RepeatCollapse> m_collapse;
    std::vector<MessageSink*> m_sinks;
};

}  // namespace quorvel::cli
