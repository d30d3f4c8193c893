#include "decode_format.h"

#include <map>

#include "message_report.h"
#include "multimon_format.h"
#include "pocsag_report.h"

// The callbacks hold a reference to `format`, which must therefore outlive the parse. With neither
// option given it is not touched and keeps the caller's initial value.
void AddDecodeFormatOptions(CLI::App& command, DecodeFormat& format) {
    // Static, so the callback can still use it after this function has returned.
    static const std::map<std::string, DecodeFormat> kNames = {
        {"text", DecodeFormat::kText},
        {"json", DecodeFormat::kJson},
        {"multimon", DecodeFormat::kMultimon}};
    // The check runs before the callback, so at() finds its key as long as both lists hold the
    // same names.
    CLI::Option* named =
        command
            .add_option_function<std::string>(
                "--format", [&format](const std::string& name) { format = kNames.at(name); },
                "text (the default): one line for people per message; json: one JSON object "
                "per line; multimon: the FMS, five-tone and POCSAG lines of multimon-ng 1.2.0, and "
                "lines "
                "of Quorvel's own, beginning \"Quorvel: \", for what those cannot carry.")
            ->check(CLI::IsMember({"text", "json", "multimon"}))
            ->type_name("FORMAT");
    command
        .add_flag_callback(
            "--json", [&format] { format = DecodeFormat::kJson; }, "Short for --format json.")
        ->excludes(named);
}

std::string FormatMessage(DecodeFormat format, const FmsMessage& message) {
    switch (format) {
        case DecodeFormat::kJson: return FmsMessageJson(message) + "\n";
        case DecodeFormat::kMultimon: return MultimonFmsLines(message);
        case DecodeFormat::kText: break;
    }
    return DescribeFmsMessage(message) + "\n";
}

std::string FormatMessage(DecodeFormat format, const FiveToneCall& call) {
    switch (format) {
        case DecodeFormat::kJson: return FiveToneCallJson(call) + "\n";
        case DecodeFormat::kMultimon: return MultimonFiveToneLine(call);
        case DecodeFormat::kText: break;
    }
    return DescribeFiveToneCall(call) + "\n";
}

std::string FormatMessage(DecodeFormat format, const SirenTone& tone) {
    switch (format) {
        case DecodeFormat::kJson: return SirenToneJson(tone) + "\n";
        // Siren tones go out as a line of the tool's own, carrying the text description.
        case DecodeFormat::kMultimon: return MultimonOwnLine(DescribeSirenTone(tone));
        case DecodeFormat::kText: break;
    }
    return DescribeSirenTone(tone) + "\n";
}

std::string FormatMessage(DecodeFormat format, const PocsagMessage& message) {
    switch (format) {
        case DecodeFormat::kJson: return PocsagMessageJson(message) + "\n";
        case DecodeFormat::kMultimon: return PocsagMultimonLine(message);
        case DecodeFormat::kText: break;
    }
    return DescribePocsagMessage(message) + "\n";
}
