#pragma once

#include <ostream>

#include "receive/fms/fms_handshakes.h"
#include "receive/stages/decoder_stage.h"
#include "report/decode_format.h"
#include "report/html_report.h"

namespace quorvel::report {

// Prints decoded messages as decode does, each as soon as it is taken, and pairs the FMS
// telegrams into handshakes: a repeat says so on its own line, and each handshake gets a line
// of its own once resolved (at its acknowledgement, or when its window has passed).
class MessagePrinter {
public:
    MessagePrinter(std::ostream& out, LineFormat form, bool measure, double ackWindowSeconds);

    // The next message in order of time; returns its part in the handshakes.
    receive::fms::FmsHandshakeRole Print(const messages::DecodedMessage& message);
    // Prints the handshakes whose window has passed by `nowSeconds` of the stream.
    void Advance(double nowSeconds);
    // The input has ended at `endSeconds`: prints the handshakes it resolved.
    void Finish(double endSeconds);

    // Hands every message and handshake to `report` as well, as it is printed.
    void ReportTo(HtmlReport* report) { m_report = report; }

    // True once a valid message was printed.
    bool AnyValid() const { return m_anyValid; }

private:
    void PrintHandshakes(const std::vector<receive::fms::FmsHandshake>& handshakes);

    std::ostream& m_out;
    LineFormat m_form;
    bool m_measure;
    double m_ackWindowSeconds;
    receive::fms::FmsHandshakePairing m_pairing;
    bool m_anyValid = false;
    HtmlReport* m_report = nullptr;
};

}  // namespace quorvel::report
