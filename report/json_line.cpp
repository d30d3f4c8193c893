#include "report/json_line.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace quorvel::report {

double Rounded(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    // Through the decimal text rather than by scaling, which would round twice.
    std::array<char, 512> text;
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                       std::chars_format::fixed, decimals);
    if (written.ec != std::errc{}) return value;
    double rounded = value;
    std::from_chars(text.data(), written.ptr, rounded);
    return rounded;
}

std::string JsonLine(const JsonObject& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace quorvel::report
