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

bool ParseSerial(const std::vector<std::string>& parts, TransmitterKeySetting& setting,
                 std::string& error) {
    if (parts.size() < 2 || parts[1].empty()) {
        error = "serial needs a port: serial:PORT[:rts|:dtr][:invert]";
        return false;
    }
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
            error = "serial:PORT takes :rts or :dtr, then :invert, not :" + parts[i];
            return false;
        }
    }
    return true;
}

// Whatever was opened starts released, so that a line left high by an earlier program is
// not taken for a transmission of ours.
std::unique_ptr<TransmitterKey> Released(std::unique_ptr<TransmitterKey> key, std::string& error) {
    if (const std::string failed = key->Set(false); !failed.empty()) {
        error = key->Name() + ": " + failed;
        return nullptr;
    }
    return key;
}

}  // namespace

bool ParseTransmitterKeySetting(const std::string& text, TransmitterKeySetting& setting,
                                std::string& error) {
    const std::vector<std::string> parts = SplitAtColons(text);
    setting = {};
    if (parts[0] == "none" && parts.size() == 1) return true;
    if (parts[0] == "serial") return ParseSerial(parts, setting, error);
    if (parts[0] == "rigctld" && parts.size() <= 3) {
        setting.kind = TransmitterKeySetting::Kind::kRigctld;
        setting.host = parts.size() > 1 && !parts[1].empty() ? parts[1] : kDefaultRigctldHost;
        setting.port = parts.size() > 2 && !parts[2].empty() ? parts[2] : kDefaultRigctldPort;
        return true;
    }
    error =
        "--ptt takes none, serial:PORT[:rts|:dtr][:invert] or rigctld[:HOST[:PORT]], not " + text;
    return false;
}

std::unique_ptr<TransmitterKey> OpenTransmitterKey(const TransmitterKeySetting& setting,
                                                   std::string& error) {
    switch (setting.kind) {
        case TransmitterKeySetting::Kind::kNone: return nullptr;
        case TransmitterKeySetting::Kind::kSerial: {
            std::unique_ptr<ModemLines> lines = OpenModemLines(setting.port, error);
            if (!lines) {
                error = "serial port " + setting.port + ": " + error;
                return nullptr;
            }
            return Released(std::make_unique<SerialKey>(
                                std::move(lines), setting.port,
                                setting.dtr ? ModemLines::Line::kDtr : ModemLines::Line::kRts,
                                setting.inverted),
                            error);
        }
        case TransmitterKeySetting::Kind::kRigctld: {
            std::unique_ptr<RigctldKey> key =
                RigctldKey::Connect(setting.host, setting.port, error);
            if (!key) {
                error = "rigctld " + setting.host + ":" + setting.port + ": " + error;
                return nullptr;
            }
            return Released(std::move(key), error);
        }
    }
    return nullptr;
}

}  // namespace quorvel
