#include "report/json_line.h"

#include <algorithm>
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

double RoundedUp(double uncertainty, int decimals) {
    if (!std::isfinite(uncertainty)) return uncertainty;
    const double scale = std::pow(10.0, decimals);
    // A hair below the next step, so that a value the decimal text holds exactly stays.
    const double steps = std::max(1.0, std::ceil(uncertainty * scale * (1.0 - 1e-9)));
    return Rounded(steps / scale, decimals);
}

std::string JsonLine(const JsonObject& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace quorvel::report
