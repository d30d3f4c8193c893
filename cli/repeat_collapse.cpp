#include "cli/repeat_collapse.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "report/message_report.h"
#include "report/pocsag_report.h"

namespace quorvel::cli {

namespace {

// A report line without its leading time ("12.345 s  ").
std::string WithoutTime(const std::string& line) {
    const std::size_t end = line.find(" s  ");
    return end == std::string::npos ? line : line.substr(end + 4);
}

}  // namespace

std::string RepeatKey(const messages::DecodedMessage& message) {
    return std::visit(
        [](const auto& typed) -> std::string {
            using Message = std::decay_t<decltype(typed)>;
            // The report line names everything a message carries; a siren's also its length,
            // which differs from one sounding to the next.
            if constexpr (std::is_same_v<Message, messages::FmsMessage>) {
                return "fms " + WithoutTime(report::DescribeFmsMessage(typed));
            } else if constexpr (std::is_same_v<Message, messages::FiveToneCall>) {
                return std::string("five-tone ") + typed.standard->name + " " + typed.digits;
            } else if constexpr (std::is_same_v<Message, messages::SirenTone>) {
                return std::string("siren ") + typed.kind->name;
            } else {
                return "pocsag " + WithoutTime(report::DescribePocsagMessage(typed));
            }
        },
        message);
}

std::vector<HeardMessage> RepeatCollapse::Heard(const HeardMessage& heard) {
    std::vector<HeardMessage> out = Settled(heard.label, heard.streamSeconds);
    std::vector<Recent>& recent = m_recent[heard.label];
    const std::string key = RepeatKey(heard.message);
    const auto same =
        std::find_if(recent.begin(), recent.end(), [&](const Recent& r) { return r.key == key; });
    if (same != recent.end()) {
        same->lastSeconds = heard.streamSeconds;
        ++same->count;
        return out;
    }
    recent.push_back({key, heard, heard.streamSeconds, 1});
    out.push_back(heard);
    return out;
}

std::vector<HeardMessage> RepeatCollapse::Settled(const std::string& label, double settledSeconds) {
    std::vector<HeardMessage> out;
    const auto found = m_recent.find(label);
    if (found == m_recent.end()) return out;
    std::vector<Recent>& recent = found->second;
    std::erase_if(recent, [&](const Recent& r) {
        if (settledSeconds <= r.lastSeconds + m_windowSeconds) return false;
        if (r.count > 1) {
            HeardMessage summary = r.first;
            summary.summary = true;
            summary.count = r.count;
            out.push_back(std::move(summary));
        }
        return true;
    });
    return out;
}

}  // namespace quorvel::cli
