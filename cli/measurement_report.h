#pragma once

#include <string>

#include "decoded_messages.h"

// What decode --measure adds to a message: a text for people (beginning with two spaces, to
// follow the message's line) and a JSON member ("measure":{...}) to go into its object.
std::string DescribeMeasurement(const FmsMeasurement& measurement);
std::string MeasurementJson(const FmsMeasurement& measurement);
std::string DescribeMeasurement(const ZveiCall& call);
std::string MeasurementJson(const ZveiCall& call);
