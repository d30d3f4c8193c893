#pragma once

#include <string>

#include "messages/decoded_messages.h"
#include "report/json_line.h"

// What decode --measure adds to a message: a text for people (beginning with two spaces, to
// follow the message's line) and an object to go into its JSON object as "measure".
std::string DescribeMeasurement(const FmsMeasurement& measurement);
JsonObject MeasurementJson(const FmsMeasurement& measurement);
std::string DescribeMeasurement(const FiveToneCall& call);
JsonObject MeasurementJson(const FiveToneCall& call);
std::string DescribeMeasurement(const SirenTone& tone);
JsonObject MeasurementJson(const SirenTone& tone);
