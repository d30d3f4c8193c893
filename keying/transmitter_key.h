#pragma once

#include <memory>
#include <string>

#include "base/result.h"

namespace quorvel {

// The seam to whatever keys the transmitter: a serial port's modem line, the network daemon
// of a radio control library, or nothing (VOX, or a radio keyed by its data input).
class TransmitterKey {
public:
    virtual ~TransmitterKey() = default;

    // Keys the transmitter (`keyed`) or releases it.
    virtual Result<void> Set(bool keyed) = 0;

    // Releases the transmitter from a signal handler or another thread while the process
    // ends: async-signal-safe, and no waiting for an answer.
    virtual void ReleaseInHaste() noexcept = 0;

    // What keys the transmitter, for messages: "serial /dev/ttyUSB0 RTS".
    virtual std::string Name() const = 0;
};

// A key as named on the command line:
//   none                                      nothing is keyed;
//   serial:PORT[:rts|:dtr][:invert]           a serial port's RTS (default) or DTR line, on
//                                             while keyed, or off while keyed with invert;
//   rigctld[:HOST[:PORT]]                     the radio control daemon's "T" command over TCP
//                                             (127.0.0.1 and 4532 by default).
struct TransmitterKeySetting {
    enum class Kind { kNone, kSerial, kRigctld };
    Kind kind = Kind::kNone;
    std::string port;  // the serial port, or the daemon's TCP port
    std::string host;
    bool dtr = false;  // the serial line: DTR instead of RTS
    bool inverted = false;
};

// Reads `text` as above; fails when it is none of these.
Result<TransmitterKeySetting> ParseTransmitterKeySetting(const std::string& text);

// Opens the key, released at first: null for none. Fails for a port or daemon that cannot
// be reached, or a key that cannot be released.
Result<std::unique_ptr<TransmitterKey>> OpenTransmitterKey(const TransmitterKeySetting& setting);

}  // namespace quorvel
