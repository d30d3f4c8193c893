#pragma once

#include <string>

#include "messages/decoded_messages.h"
#include "report/json_line.h"

namespace quorvel::report {

// What decode --measure adds to a message: a text for people (beginning with two spaces, to
// follow the message's line) and an object to go into its JSON object as "measure".
std::string DescribeMeasurement(const messages::FmsMeasurement& measurement);
JsonObject MeasurementJson(const messages::FmsMeasurement& measurement);
std::string DescribeMeasurement(const messages::FiveToneCall& call);
JsonObject MeasurementJson(const messages::FiveToneCall& call);
std::string DescribeMeasurement(const messages::SirenTone& tone);
JsonObject MeasurementJson(const messages::SirenTone& tone);

}  // namespace quorvel::report
