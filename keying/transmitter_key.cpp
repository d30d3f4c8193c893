#include "keying/transmitter_key.h"

#include <vector>

#include "keying/rigctld_key.h"
#include "keying/serial_key.h"

namespace quorvel {

namespace {

constexpr char kDefaultRigctldHost[] = "127.0.0.1";
constexpr char kDefaultRigctldPort[] = "4532";

std::vector<std::string> SplitAtColons(const std::string& text) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ':') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// serial:PORT[:rts|:dtr][:invert], split at its colons.
Result<TransmitterKeySetting> ParseSerial(const std::vector<std::string>& parts) {
    if (parts.size() < 2 || parts[1].empty())
        return Error{"serial needs a port: serial:PORT[:rts|:dtr][:invert]"};
    TransmitterKeySetting setting;
    setting.kind = TransmitterKeySetting::Kind::kSerial;
    setting.port = parts[1];
    bool lineGiven = false;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        if ((parts[i] == "rts" || parts[i] == "dtr") && !lineGiven && !setting.inverted) {
            setting.dtr = parts[i] == "dtr";
            lineGiven = true;
        } else if (parts[i] == "invert" && !setting.inverted) {
            setting.inverted = true;
        } else {
            return Error{"serial:PORT takes :rts or :dtr, then :invert, not :" + parts[i]};
        }
    }
    return setting;
}

// Whatever was opened starts released, so that a line left high by an earlier program is
// not taken for a transmission of ours.
Result<std::unique_ptr<TransmitterKey>> Released(std::unique_ptr<TransmitterKey> key) {
    if (const Result<void> released = key->Set(false); !released)
        return Error{key->Name() + ": " + released.error()};
    return key;
}

}  // namespace

Result<TransmitterKeySetting> ParseTransmitterKeySetting(const std::string& text) {
    const std::vector<std::string> parts = SplitAtColons(text);
    if (parts[0] == "none" && parts.size() == 1) return TransmitterKeySetting{};
    if (parts[0] == "serial") return ParseSerial(parts);
    if (parts[0] == "rigctld" && parts.size() <= 3) {
        TransmitterKeySetting setting;
        setting.kind = TransmitterKeySetting::Kind::kRigctld;
        setting.host = parts.size() > 1 && !parts[1].empty() ? parts[1] : kDefaultRigctldHost;
        setting.port = parts.size() > 2 && !parts[2].empty() ? parts[2] : kDefaultRigctldPort;
        return setting;
    }
    return Error{
        "--ptt takes none, serial:PORT[:rts|:dtr][:invert] or rigctld[:HOST[:PORT]], not " + text};
}

Result<std::unique_ptr<TransmitterKey>> OpenTransmitterKey(const TransmitterKeySetting& setting) {
    switch (setting.kind) {
        case TransmitterKeySetting::Kind::kNone: break;
        case TransmitterKeySetting::Kind::kSerial: {
            Result<std::unique_ptr<ModemLines>> lines = OpenModemLines(setting.port);
            if (!lines) return Error{"serial port " + setting.port + ": " + lines.error()};
            return Released(std::make_unique<SerialKey>(
                std::move(*lines), setting.port,
                setting.dtr ? ModemLines::Line::kDtr : ModemLines::Line::kRts, setting.inverted));
        }
        case TransmitterKeySetting::Kind::kRigctld: {
            Result<std::unique_ptr<RigctldKey>> key =
                RigctldKey::Connect(setting.host, setting.port);
            if (!key)
                return Error{"rigctld " + setting.host + ":" + setting.port + ": " + key.error()};
            return Released(std::move(*key));
        }
    }
    return std::unique_ptr<TransmitterKey>();
}

}  // namespace quorvel
