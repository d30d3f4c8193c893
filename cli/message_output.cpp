#include "cli/message_output.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <type_traits>
#include <variant>

#include "report/handshake_report.h"
#include "report/json_line.h"
#include "report/multimon_format.h"
#include "sound/source_stop.h"

namespace quorvel::cli {

namespace {

// The decoder's lines of a message in `form`, as a plain decode prints them.
std::string DecoderLines(report::LineFormat form, const messages::DecodedMessage& message,
                         bool measure) {
    return std::visit(
        [&](const auto& typed) { return report::FormatMessage(form, typed, measure); }, message);
}

// A text line begins with the time as seconds ("12.345 s  "): that part is given in the
// chosen form instead.
std::string WithTime(const std::string& line, const HeardMessage& heard, TimeMode mode) {
    if (mode == TimeMode::kStream) return line;
    const std::size_t end = line.find(" s  ");
    if (end == std::string::npos) return line;
    return HeardTimeText(heard, mode) + line.substr(end + 2);
}

std::string CountText(int count) { return "heard " + std::to_string(count) + " times"; }

// `decoded` with the channel's label as its member "channel", after the type, so that a
// reader of the lines sees the channel first.
report::JsonObject WithChannel(const report::JsonObject& decoded, const std::string& label) {
    if (label.empty()) return decoded;
    report::JsonObject json;
    for (const auto& [key, value] : decoded.items()) {
        json[key] = value;
        if (key == "type") json["channel"] = label;
    }
    return json;
}

std::string Labelled(const std::string& label, const std::string& line) {
    return (label.empty() ? "" : "[" + label + "] ") + line;
}

}  // namespace

const char* FamilyName(const messages::DecodedMessage& message) {
    return std::visit(
        [](const auto& typed) {
            using Message = std::decay_t<decltype(typed)>;
            if constexpr (std::is_same_v<Message, messages::FmsMessage>) {
                return "fms";
            } else if constexpr (std::is_same_v<Message, messages::FiveToneCall>) {
                return "five-tone";
            } else if constexpr (std::is_same_v<Message, messages::SirenTone>) {
                return "siren";
            } else {
                return "pocsag";
            }
        },
        message);
}

std::string HeardTimeText(const HeardMessage& heard, TimeMode mode) {
    if (mode != TimeMode::kStream) return WallClockText(heard.heardAt, mode);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", heard.streamSeconds);
    return text;
}

report::JsonObject HeardMessageJson(const HeardMessage& heard, const OutputOptions& options) {
    const report::JsonObject decoded = report::JsonObject::parse(
        DecoderLines({report::DecodeFormat::kJson}, heard.message, options.measure));
    report::JsonObject json = WithChannel(decoded, heard.label);
    if (options.time != TimeMode::kStream && json.contains("time"))
        json["time"] = WallClockIso(heard.heardAt, options.time);
    if (heard.summary) json["count"] = heard.count;
    return json;
}

std::string HeardMessageLines(const HeardMessage& heard, const OutputOptions& options) {
    std::string lines =
        DecoderLines({options.format, options.multimonCharset}, heard.message, options.measure);
    // A plain decode's lines stay exactly as they have always been.
    if (heard.label.empty() && options.time == TimeMode::kStream && !heard.summary) return lines;
    if (options.format == report::DecodeFormat::kJson)
        return report::JsonLine(HeardMessageJson(heard, options));
    if (heard.summary) {
        const std::string text = DecoderLines({report::DecodeFormat::kText}, heard.message, false);
        const std::string line = WithTime(text.substr(0, text.size() - 1), heard, options.time) +
                                 "  " + CountText(heard.count);
        lines = options.format == report::DecodeFormat::kMultimon ? report::MultimonOwnLine(line)
                                                                  : line + "\n";
    }
    std::string result;
    for (std::size_t begin = 0; begin < lines.size();) {
        const std::size_t end = lines.find('\n', begin);
        std::string line = lines.substr(begin, end - begin);
        if (options.format == report::DecodeFormat::kText && !heard.summary)
            line = WithTime(line, heard, options.time);
        result += Labelled(heard.label, line) + "\n";
        begin = end == std::string::npos ? lines.size() : end + 1;
    }
    return result;
}

namespace {

// A message is ready at most this long after its transmission ended (150 ms measured, with
// room to spare); a handshake's window is judged only once every acknowledgement that began
// in it has had the time to come out of the decoder.
constexpr double kMessageLatencySeconds = 0.5;

bool IsPlain(const HeardMessage& heard, const OutputOptions& options) {
    return heard.label.empty() && options.time == TimeMode::kStream && !heard.summary;
}

}  // namespace

StandardOutputSink::StandardOutputSink(const OutputOptions& options)
    : m_options(options),
      m_plain(std::cout, {options.format, options.multimonCharset}, options.measure,
              options.ackWindowSeconds) {}

void StandardOutputSink::Take(const HeardMessage& heard) {
    if (m_error != 0) return;
    errno = 0;
    if (IsPlain(heard, m_options)) {
        m_plain.Print(heard.message);
        Check();
        return;
    }
    // A monitor's telegram first resolves the handshakes it ends on its channel, then takes
    // its own part in them; a summary of collapsed messages is no telegram of its own.
    Channel* channel = nullptr;
    receive::fms::FmsHandshakeRole role;
    const messages::FmsMessage* fms = std::get_if<messages::FmsMessage>(&heard.message);
    if (fms && !heard.summary) {
        channel = &m_channels
                       .try_emplace(
                           heard.label,
                           Channel{receive::fms::FmsHandshakePairing(m_options.ackWindowSeconds)})
                       .first->second;
        channel->streamStart =
            heard.heardAt - std::chrono::duration_cast<WallClock::duration>(
                                std::chrono::duration<double>(heard.streamSeconds));
        PrintHandshakes(heard.label, *channel, channel->pairing.TakeResolved(fms->startSeconds));
        role = channel->pairing.Take(*fms);
    }
    std::cout << report::WithRepeat(m_options.format, HeardMessageLines(heard, m_options),
                                    role.repeat);
    // A monitor's message goes to the report as its JSON line gives it, with its label
    // and time; a summary of collapsed messages is no message of its own.
    if (m_report && !heard.summary) {
        OutputOptions text = m_options;
        text.format = report::DecodeFormat::kText;
        text.measure = false;
        std::string line =
            report::WithRepeat(text.format, HeardMessageLines(heard, text), role.repeat);
        while (!line.empty() && line.back() == '\n') line.pop_back();
        m_report->Add(
            heard.message, line,
            report::WithRepeat(report::DecodeFormat::kJson,
                               report::JsonLine(HeardMessageJson(heard, m_options)), role.repeat));
    }
    // An acknowledgement, or a repeat within the window, resolves a handshake at once.
    if (role.kind != receive::fms::FmsHandshakeRole::Kind::kNone)
        PrintHandshakes(heard.label, *channel, channel->pairing.TakeResolved(fms->startSeconds));
    std::cout.flush();
    Check();
}

void StandardOutputSink::Progress(const std::string& label, double decodedSeconds, bool ended) {
    if (m_error != 0) return;
    errno = 0;
    if (label.empty() && m_options.time == TimeMode::kStream) {
        if (ended) {
            m_plain.Finish(decodedSeconds);
        } else {
            m_plain.Advance(decodedSeconds - kMessageLatencySeconds);
        }
        Check();
        return;
    }
    const auto found = m_channels.find(label);
    if (found == m_channels.end()) return;
    if (ended) {
        // A device opened again is a new stream, with handshakes of its own.
        PrintHandshakes(label, found->second, found->second.pairing.Finish(decodedSeconds));
        m_channels.erase(found);
    } else {
        PrintHandshakes(
            label, found->second,
            found->second.pairing.TakeResolved(decodedSeconds - kMessageLatencySeconds));
    }
    std::cout.flush();
    Check();
}

void StandardOutputSink::PrintHandshakes(
    const std::string& label, const Channel& channel,
    const std::vector<receive::fms::FmsHandshake>& handshakes) {
    if (handshakes.empty()) return;
    report::HandshakeTimes times;
    if (m_options.time != TimeMode::kStream) {
        const auto at = [&channel](double seconds) {
            return channel.streamStart + std::chrono::duration_cast<WallClock::duration>(
                                             std::chrono::duration<double>(seconds));
        };
        const TimeMode mode = m_options.time;
        times.text = [at, mode](double seconds) { return WallClockText(at(seconds), mode); };
        times.json = [at, mode](double seconds) {
            return report::JsonObject(WallClockIso(at(seconds), mode));
        };
    }
    const double window = m_options.ackWindowSeconds;
    for (const receive::fms::FmsHandshake& handshake : handshakes) {
        const std::string text = Labelled(label, DescribeFmsHandshake(handshake, window, times));
        const std::string json =
            report::JsonLine(WithChannel(FmsHandshakeJson(handshake, window, times), label));
        if (m_report) m_report->Add(handshake, text, json);
        switch (m_options.format) {
            case report::DecodeFormat::kJson: std::cout << json; break;
            case report::DecodeFormat::kMultimon:
                std::cout << Labelled(
                    label, report::MultimonOwnLine(DescribeFmsHandshake(handshake, window, times)));
                break;
            case report::DecodeFormat::kText: std::cout << text << "\n"; break;
        }
    }
}

void StandardOutputSink::Check() {
    if (std::cout) return;
    // The rest of the input is not worth decoding when its messages cannot be written.
    m_error = errno != 0 ? errno : EIO;
    sound::RequestSourceStop();
}

}  // namespace quorvel::cli
