#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/heard_message.h"
#include "receive/fms/fms_handshakes.h"
#include "report/decode_format.h"
#include "report/json_line.h"
#include "report/message_printer.h"

namespace quorvel::cli {

// How heard messages are written out.
struct OutputOptions {
    report::DecodeFormat format = report::DecodeFormat::kText;
    bool measure = false;
    TimeMode time = TimeMode::kStream;
    double ackWindowSeconds = 2.0;  // FMS handshakes, paired on each channel
    report::MultimonCharset multimonCharset = report::MultimonCharset::kDefault;
};

// A heard message as one JSON object: the message's own members, its time as the options
// give it ("time": seconds from the start of the input, or ISO 8601 with the zone), its
// channel's label ("channel") when it has one, and for a summary its count.
report::JsonObject HeardMessageJson(const HeardMessage& heard, const OutputOptions& options);

// The lines of a heard message in the options' format, each with its line break: the
// decoder's lines with the time as the options give it, each line after the label in
// brackets when there is one.
std::string HeardMessageLines(const HeardMessage& heard, const OutputOptions& options);

// The message's time as a text for people or a log: seconds from the start of the input
// ("12.345 s") or the wall clock.
std::string HeardTimeText(const HeardMessage& heard, TimeMode mode);

// Writes each message's lines to standard output and flushes them, so that a pipeline can
// act on a message while the input goes on. A write that fails stops every input. A plain
// decode's messages (one unlabelled channel, stream times) go through the message printer,
// which pairs FMS handshakes; a monitor's are labelled and timed as the options say.
class StandardOutputSink final : public MessageSink {
public:
    explicit StandardOutputSink(const OutputOptions& options);
    void Take(const HeardMessage& heard) override;
    void Progress(const std::string& label, double decodedSeconds, bool ended) override;
    // The errno of the write that failed; 0 while every message was written.
    int Error() const { return m_error; }
    // Hands the messages (and a plain decode's handshakes) to `report` as well, as they are
    // printed.
    void ReportTo(report::HtmlReport* report) {
        m_report = report;
        m_plain.ReportTo(report);
    }

private:
    // A monitor's channel: its handshakes, and where its stream began on the wall clock (as
    // its last message tells), so that a handshake's moments are given as its messages' are.
    struct Channel {
        receive::fms::FmsHandshakePairing pairing;
        WallClock::time_point streamStart{};
    };
    void PrintHandshakes(const std::string& label, const Channel& channel,
                         const std::vector<receive::fms::FmsHandshake>& handshakes);
    void Check();

    OutputOptions m_options;
    std::map<std::string, Channel> m_channels;
    report::MessagePrinter m_plain;
    report::HtmlReport* m_report = nullptr;
    int m_error = 0;
};

}  // namespace quorvel::cli
