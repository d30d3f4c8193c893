#pragma once

#include <string>

#include "decode_format.h"
#include "decoded_messages.h"

// What decode --measure adds to a message: a text for people (beginning with two spaces, to
// follow the message's line) and a JSON member ("measure":{...}) to go into its object.
std::string DescribeMeasurement(const FmsMeasurement& measurement);
std::string MeasurementJson(const FmsMeasurement& measurement);
std::string DescribeMeasurement(const FiveToneCall& call);
std::string MeasurementJson(const FiveToneCall& call);

// A message's lines in `format` (as FormatMessage gives them) with its measurement: at the
// end of the text line, as the last member of the JSON object, or as a line of Quorvel's own
// after the field decoder's lines.
std::string WithMeasurement(DecodeFormat format, std::string lines, const FmsMessage& message);
std::string WithMeasurement(DecodeFormat format, std::string lines, const FiveToneCall& call);
// Other messages are not measured: their lines as they are.
template <typename Message>
std::string WithMeasurement(DecodeFormat, std::string lines, const Message&) {
    return lines;
}
