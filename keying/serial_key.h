#pragma once

#include <memory>
#include <string>

#include "keying/transmitter_key.h"

namespace quorvel {

// A serial port's modem control lines, as the platform sets them: termios ioctls on Linux,
// EscapeCommFunction on Windows.
class ModemLines {
public:
    enum class Line { kRts, kDtr };
    virtual ~ModemLines() = default;
    // Sets `line` on or off.
    virtual Result<void> Set(Line line, bool on) = 0;
    // The same from a signal handler: async-signal-safe, errors ignored.
    virtual void SetInHaste(Line line, bool on) noexcept = 0;
};

// The port named `port` (/dev/ttyUSB0, COM1 to COM99), opened for its lines only: nothing
// is read or written.
Result<std::unique_ptr<ModemLines>> OpenModemLines(const std::string& port);

// Keys a transmitter through one modem line: on while keyed, or off while keyed when
// `inverted` (for interfaces whose transistor inverts).
class SerialKey final : public TransmitterKey {
public:
    SerialKey(std::unique_ptr<ModemLines> lines, std::string port, ModemLines::Line line,
              bool inverted);
    Result<void> Set(bool keyed) override;
    void ReleaseInHaste() noexcept override;
    std::string Name() const override;

private:
    std::unique_ptr<ModemLines> m_lines;
    std::string m_port;
    ModemLines::Line m_line;
    bool m_inverted;
};

}  // namespace quorvel
