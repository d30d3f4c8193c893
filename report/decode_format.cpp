/*
 * Turns one decoded message into its output lines. Each FormatMessage overload hands the Lines
 * template the constant table of function pointers for its kind of message, so the switch over the
 * formats stands in one place. Measurements do not go through the tables: overload resolution
 * picks a function for the kinds that have one and an empty template for the rest.
 */
#include "report/decode_format.h"

#include "report/measurement_report.h"
#include "report/message_report.h"
#include "report/multimon_format.h"
#include "report/pocsag_report.h"

namespace quorvel::report {

namespace {

// A message's measurement, for the messages that have one.
std::string MeasurementText(const messages::FmsMessage& message) {
    return DescribeMeasurement(message.measurement);
}
std::string MeasurementText(const messages::FiveToneCall& call) {
    return DescribeMeasurement(call);
}
std::string MeasurementText(const messages::SirenTone& tone) { return DescribeMeasurement(tone); }
// Overload resolution prefers the plain functions above, so only a kind without its own overload
// lands here, as POCSAG does. A new kind of message compiles without one too, and then shows no
// measurement.
template <typename Message>
std::string MeasurementText(const Message&) {
    return {};
}
void AddMeasurementJson(JsonObject& json, const messages::FmsMessage& message) {
    json["measure"] = MeasurementJson(message.measurement);
}
void AddMeasurementJson(JsonObject& json, const messages::FiveToneCall& call) {
    json["measure"] = MeasurementJson(call);
}
void AddMeasurementJson(JsonObject& json, const messages::SirenTone& tone) {
    json["measure"] = MeasurementJson(tone);
}
// Adds no member, not even a null one, so a POCSAG object is the same with and without `measure`.
template <typename Message>
void AddMeasurementJson(JsonObject&, const Message&) {}

// The three forms of one kind of message.
template <typename Message>
struct MessageForms {
    // Returns the line without its break, which Lines adds after the measurement; the multimon
    // form brings its own breaks.
    std::string (*text)(const Message&);
    JsonObject (*json)(const Message&);
    std::string (*multimon)(const Message&, MultimonCharset);
};

// Only the POCSAG texts have a character set.
std::string FmsMultimonLines(const messages::FmsMessage& message, MultimonCharset) {
    return MultimonFmsLines(message);
}
std::string FiveToneMultimonLine(const messages::FiveToneCall& call, MultimonCharset) {
    return MultimonFiveToneLine(call);
}
std::string SirenMultimonLine(const messages::SirenTone& tone, MultimonCharset) {
    return MultimonOwnLine(DescribeSirenTone(tone));
}

constexpr MessageForms<messages::FmsMessage> kFmsForms{DescribeFmsMessage, FmsMessageJson,
                                                       FmsMultimonLines};
constexpr MessageForms<messages::FiveToneCall> kFiveToneForms{
    DescribeFiveToneCall, FiveToneCallJson, FiveToneMultimonLine};
constexpr MessageForms<messages::SirenTone> kSirenForms{DescribeSirenTone, SirenToneJson,
                                                        SirenMultimonLine};
// PocsagMultimonLine takes the charset itself, so it fits the pointer type without an adapter.
constexpr MessageForms<messages::PocsagMessage> kPocsagForms{DescribePocsagMessage,
                                                             PocsagMessageJson, PocsagMultimonLine};

template <typename Message>
std::string Lines(const MessageForms<Message>& forms, LineFormat form, const Message& message,
                  bool measure) {
    // Empty both when no measurement is wanted and when the kind has none, so the text form can
    // append it unasked.
    const std::string measured = measure ? MeasurementText(message) : std::string();
    switch (form.format) {
        case DecodeFormat::kJson: {
            JsonObject json = forms.json(message);
            if (measure) AddMeasurementJson(json, message);
            return JsonLine(json);
        }
        case DecodeFormat::kMultimon: {
            // The field decoder's lines cannot carry a measurement: a line of our own after them.
            std::string lines = forms.multimon(message, form.charset);
            // The text form appends the measurement whole, lead-in included; here its first two
            // characters are cut off, as it starts a line. Whatever describes a measurement must
            // keep that two-character lead-in. A message without lines gets no measurement line
            // either.
            if (!lines.empty() && !measured.empty()) lines += MultimonOwnLine(measured.substr(2));
            return lines;
        }
        case DecodeFormat::kText: break;
    }
    return forms.text(message) + measured + "\n";
}

}  // namespace

std::string FormatMessage(LineFormat form, const messages::FmsMessage& message, bool measure) {
    return Lines(kFmsForms, form, message, measure);
}

std::string FormatMessage(LineFormat form, const messages::FiveToneCall& call, bool measure) {
    return Lines(kFiveToneForms, form, call, measure);
}

std::string FormatMessage(LineFormat form, const messages::SirenTone& tone, bool measure) {
    return Lines(kSirenForms, form, tone, measure);
}

std::string FormatMessage(LineFormat form, const messages::PocsagMessage& message, bool measure) {
    return Lines(kPocsagForms, form, message, measure);
}

}  // namespace quorvel::report
