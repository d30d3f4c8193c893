#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sound/byte_input.h"
#include "sound/source_stop.h"

namespace quorvel::sound {

namespace {

class DescriptorInput final : public ByteInput {
public:
    DescriptorInput(int descriptor, bool owned) : m_descriptor(descriptor), m_owned(owned) {}
    ~DescriptorInput() override {
        if (m_owned) close(m_descriptor);
    }
    DescriptorInput(const DescriptorInput&) = delete;
    DescriptorInput& operator=(const DescriptorInput&) = delete;

    using ByteInput::Read;
    // Waits in short polls, so that a stop asked for by another thread ends the wait too.
    std::size_t Read(std::span<std::uint8_t> bytes, const ReadDeadline& deadline) override {
        if (bytes.empty() || !m_error.empty()) return 0;
        while (!SourceStopRequested()) {
            pollfd ready{m_descriptor, POLLIN, 0};
            const int polled = poll(&ready, 1, deadline.PollMilliseconds());
            if (polled < 0 && errno != EINTR) return Fail();
            if (polled <= 0) {
                if (deadline.Passed()) return 0;
                continue;
            }
            const ssize_t got = read(m_descriptor, bytes.data(), bytes.size());
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR && errno != EAGAIN) return Fail();
        }
        return 0;
    }

    std::string Error() const override { return m_error; }

private:
    std::size_t Fail() {
        m_error = std::string("cannot read: ") + std::strerror(errno);
        return 0;
    }

    int m_descriptor;
    bool m_owned;
    std::string m_error;
};

}  // namespace

Result<std::unique_ptr<ByteInput>> OpenFileInput(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return Error{std::string("cannot open the file: ") + std::strerror(errno)};
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        return Error{"is a directory"};
    }
    return std::unique_ptr<ByteInput>(std::make_unique<DescriptorInput>(descriptor, true));
}

std::unique_ptr<ByteInput> OpenStandardInput() {
    return std::make_unique<DescriptorInput>(STDIN_FILENO, false);
}

}  // namespace quorvel::sound
