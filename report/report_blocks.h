#pragma once

#include <string>

#include "receive/fms/fms_handshakes.h"
#include "receive/stages/decoder_stage.h"
#include "report/json_line.h"

namespace quorvel::report {

// One block of a printed report: what a message is, its figures against their limits with
// pass or fail, its charts, and the data the charts are drawn from.
struct ReportBlock {
    std::string family;  // "FMS", "Five-tone", "Siren", "POCSAG"
    std::string line;    // the message as decode prints it for people
    double seconds = 0.0;
    bool pass = true;  // the message is valid and every figure judged passes
    std::string body;  // the figures' table and the charts, as HTML
    JsonObject plots;  // the values behind the charts
};

// The block of one message. `measured` is the message's object as decode --measure --json
// prints it: every figure and verdict shown is read from there, so that the page and the
// JSON lines never differ. `id` names the block's charts in the page.
ReportBlock BuildReportBlock(const messages::DecodedMessage& message, const JsonObject& measured,
                             std::string line, const std::string& id);
// The block of a handshake, `measured` its object as decode --json prints it.
ReportBlock BuildReportBlock(const receive::fms::FmsHandshake& handshake,
                             const JsonObject& measured, std::string line, const std::string& id);

}  // namespace quorvel::report
