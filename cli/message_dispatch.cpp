#include "cli/message_dispatch.h"

#include <limits>

#include "cli/error_report.h"

namespace quorvel::cli {

MessageDispatch::MessageDispatch(double collapseSeconds, std::vector<MessageSink*> sinks)
    : m_sinks(std::move(sinks)) {
    if (collapseSeconds > 0) m_collapse.emplace(collapseSeconds);
}

void MessageDispatch::Heard(const HeardMessage& heard) {
    const std::lock_guard lock(m_mutex);
    if (!m_collapse) {
        Hand({heard});
        return;
    }
    Hand(m_collapse->Heard(heard));
}

void MessageDispatch::Settled(const std::string& label, double settledSeconds,
                              double decodedSeconds) {
    const std::lock_guard lock(m_mutex);
    if (m_collapse) Hand(m_collapse->Settled(label, settledSeconds));
    for (MessageSink* sink : m_sinks) sink->Progress(label, decodedSeconds, false);
}

void MessageDispatch::Ended(const std::string& label, double decodedSeconds) {
    const std::lock_guard lock(m_mutex);
    if (m_collapse) {
        Hand(m_collapse->Settled(label, std::numeric_limits<double>::infinity()));
    }
    for (MessageSink* sink : m_sinks) sink->Progress(label, decodedSeconds, true);
}

void MessageDispatch::Report(const std::string& line) {
    const std::lock_guard lock(m_mutex);
    ReportError(line);
}

void MessageDispatch::Hand(const std::vector<HeardMessage>& messages) {
    for (const HeardMessage& heard : messages)
        for (MessageSink* sink : m_sinks) sink->Take(heard);
}

}  // namespace quorvel::cli
