#include "keying/serial_key.h"

namespace quorvel {

SerialKey::SerialKey(std::unique_ptr<ModemLines> lines, std::string port, ModemLines::Line line,
                     bool inverted)
    : m_lines(std::move(lines)), m_port(std::move(port)), m_line(line), m_inverted(inverted) {}

Result<void> SerialKey::Set(bool keyed) { return m_lines->Set(m_line, keyed != m_inverted); }

void SerialKey::ReleaseInHaste() noexcept { m_lines->SetInHaste(m_line, m_inverted); }

std::string SerialKey::Name() const {
    return "serial " + m_port + (m_line == ModemLines::Line::kRts ? " RTS" : " DTR") +
           (m_inverted ? " inverted" : "");
}

}  // namespace quorvel
