/*
 * Writes each decoded message to the stream in the chosen format and, between messages, the
 * handshakes resolved by then. An FMS telegram goes through the pairing before it is formatted,
 * because its role decides whether its line is marked as a repeat. Print needs the messages in
 * order of time, Advance lets windows run out while nothing arrives, and Finish settles the rest
 * at the end of the input.
 */
#include "report/message_printer.h"

#include <variant>

#include "report/handshake_report.h"
#include "report/json_line.h"
#include "report/multimon_format.h"

namespace quorvel::report {

MessagePrinter::MessagePrinter(std::ostream& out, LineFormat form, bool measure,
                               double ackWindowSeconds)
    : m_out(out),
      m_form(form),
      m_measure(measure),
      m_ackWindowSeconds(ackWindowSeconds),
      m_pairing(ackWindowSeconds) {}

receive::fms::FmsHandshakeRole MessagePrinter::Print(const messages::DecodedMessage& message) {
    receive::fms::FmsHandshakeRole role;
    if (const messages::FmsMessage* fms = std::get_if<messages::FmsMessage>(&message)) {
        // Handshakes whose window ended before this telegram are taken out first: their lines then
        // precede its own, and the pairing sees the telegram only after they are gone.
        PrintHandshakes(m_pairing.TakeResolved(fms->startSeconds));
        role = m_pairing.Take(*fms);
    }
    std::string lines = std::visit(
        [&](const auto& typed) { return FormatMessage(m_form, typed, m_measure); }, message);
    m_out << WithRepeat(m_form.format, std::move(lines), role.repeat);
    if (m_report) {
        std::visit(
            [&](const auto& typed) {
                // The report gets both forms whatever the stream's format is: the text without
                // measurements, the JSON with them.
                std::string line =
                    WithRepeat(DecodeFormat::kText,
                               FormatMessage({DecodeFormat::kText}, typed, false), role.repeat);
                // The formatted text ends in a line break, which the report's line must not have.
                // pop_back needs a text that is not empty.
                line.pop_back();
                m_report->Add(
                    message, line,
                    WithRepeat(DecodeFormat::kJson,
                               FormatMessage({DecodeFormat::kJson}, typed, true), role.repeat));
            },
            message);
    }
    m_anyValid = m_anyValid || std::visit([](const auto& typed) { return typed.Valid(); }, message);
    // An acknowledgement, or a repeat within the window, resolves a handshake at once.
    if (role.kind != receive::fms::FmsHandshakeRole::Kind::kNone) {
        PrintHandshakes(m_pairing.TakeResolved(messages::StartSeconds(message)));
    }
    // Flushed per message, so that a program reading from a pipe sees it at once and not when a
    // buffer fills.
    m_out.flush();
    return role;
}

void MessagePrinter::Advance(double nowSeconds) {
    PrintHandshakes(m_pairing.TakeResolved(nowSeconds));
    m_out.flush();
}

void MessagePrinter::Finish(double endSeconds) {
    PrintHandshakes(m_pairing.Finish(endSeconds));
    m_out.flush();
}

void MessagePrinter::PrintHandshakes(const std::vector<receive::fms::FmsHandshake>& handshakes) {
    for (const receive::fms::FmsHandshake& handshake : handshakes) {
        if (m_report) {
            m_report->Add(handshake, DescribeFmsHandshake(handshake, m_ackWindowSeconds),
                          JsonLine(FmsHandshakeJson(handshake, m_ackWindowSeconds)));
        }
        switch (m_form.format) {
            case DecodeFormat::kJson:
                m_out << JsonLine(FmsHandshakeJson(handshake, m_ackWindowSeconds));
                break;
            case DecodeFormat::kMultimon:
                // That format has no line for handshakes, so they go out as lines with Quorvel's
                // prefix.
                m_out << MultimonOwnLine(DescribeFmsHandshake(handshake, m_ackWindowSeconds));
                break;
            case DecodeFormat::kText:
                m_out << DescribeFmsHandshake(handshake, m_ackWindowSeconds) << "\n";
                break;
        }
    }
}

}  // namespace quorvel::report
