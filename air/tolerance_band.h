#pragma once

namespace quorvel::air {

// What a sender is held to when it is tested: a figure within `tolerance` of `nominal`.
struct ToleranceBand {
    double nominal;
    double tolerance;
    constexpr double Lowest() const { return nominal - tolerance; }
    constexpr double Highest() const { return nominal + tolerance; }
    constexpr bool Holds(double measured) const {
        return measured >= Lowest() && measured <= Highest();
    }
};

}  // namespace quorvel::air
