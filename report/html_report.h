#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/report_blocks.h"

namespace quorvel::report {

// What a report says about the session as a whole: when it was made, what was listened to
// and at what rate, the unit under test and who tested it, and which Quorvel made it.
struct ReportHeader {
    std::string createdAt;
    std::string input;
    std::uint32_t samplesPerSecond = 0;  // 0 when `input` names its own rates
    std::string unit;
    std::string tester;
    std::string version;
};

// A test report as one HTML page that needs nothing else: no script, no file and no network
// beside it; its charts are inline SVG, and the data behind each block's charts and figures is
// in the page as JSON (a script element of type application/json per block, id "data-N"), so
// that it can be read back. Printed, it fits A4 with no block cut by a page break.
class HtmlReport {
public:
    explicit HtmlReport(ReportHeader header);

    // Adds a message as decode heard it: `line` as it prints it for people, `jsonLine` as
    // decode --measure --json prints it.
    void Add(const messages::DecodedMessage& message, const std::string& line,
             const std::string& jsonLine);
    // The same for a handshake of FMS telegrams, as decode prints it once it is resolved: an
    // acknowledged telegram, or one sent again; a telegram that went unanswered once is left out.
    void Add(const receive::fms::FmsHandshake& handshake, const std::string& line,
             const std::string& jsonLine);

    std::string Page() const;

private:
    struct Entry {
        ReportBlock block;
        JsonObject measured;
    };
    std::string NextId() const;
    std::string Summary() const;
    std::string Block(std::size_t index) const;

    ReportHeader m_header;
    std::vector<Entry> m_entries;
};

}  // namespace quorvel::report
