#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "keying/transmitter_key.h"

namespace quorvel {

// Keys a transmitter through the radio control daemon rigctld over TCP: "T 1" keys, "T 0"
// releases, each answered "RPRT 0" when done; "t" asks for the state. The daemon in turn keys
// a CAT radio, a CM108 sound-card interface, a GPIO or a serial line.
class RigctldKey final : public TransmitterKey {
public:
    ~RigctldKey() override;

    // Connects to `host`:`port` (a numeric IPv4 or IPv6 address, or a name); fails when the
    // daemon cannot be reached.
    static Result<std::unique_ptr<RigctldKey>> Connect(const std::string& host,
                                                       const std::string& port);

    Result<void> Set(bool keyed) override;
    void ReleaseInHaste() noexcept override;
    std::string Name() const override;

    // The keying state as the daemon reports it: "1" or "0".
    Result<std::string> State();

private:
    RigctldKey(std::intptr_t socket, std::string name);
    // Sends `command` and returns the first line of the answer.
    Result<std::string> Ask(const std::string& command);

    std::intptr_t m_socket;
    std::string m_name;
};

}  // namespace quorvel
