#include "message_dispatch.h"

#include "error_report.h"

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

void MessageDispatch::Settled(const std::string& label, double settledSeconds) {
    const std::lock_guard lock(m_mutex);
    if (m_collapse) Hand(m_collapse->Settled(label, settledSeconds));
}

void MessageDispatch::Report(const std::string& line) {
    const std::lock_guard lock(m_mutex);
    ReportError(line);
}

void MessageDispatch::Hand(const std::vector<HeardMessage>& messages) {
    for (const HeardMessage& heard : messages)
        for (MessageSink* sink : m_sinks) sink->Take(heard);
}
