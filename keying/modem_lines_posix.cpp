#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "keying/serial_key.h"

namespace quorvel {

namespace {

int LineBit(ModemLines::Line line) {
    return line == ModemLines::Line::kRts ? TIOCM_RTS : TIOCM_DTR;
}

class PosixModemLines final : public ModemLines {
public:
    explicit PosixModemLines(int fd) : m_fd(fd) {}
    ~PosixModemLines() override { close(m_fd); }

    Result<void> Set(Line line, bool on) override {
        const int bits = LineBit(line);
        if (ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) return Error{std::strerror(errno)};
        return {};
    }

    void SetInHaste(Line line, bool on) noexcept override {
        const int bits = LineBit(line);
        ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits);
    }

private:
    int m_fd;
};

}  // namespace

Result<std::unique_ptr<ModemLines>> OpenModemLines(const std::string& port) {
    // Not the controlling terminal, and no waiting for a carrier.
    const int fd = open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Error{std::strerror(errno)};
    return std::unique_ptr<ModemLines>(std::make_unique<PosixModemLines>(fd));
}

}  // namespace quorvel
