#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "samples/synthesis/stressed_signals.h"

namespace quorvel::cli {

// The alarm command's choice of five-tone standard, siren double tone and on-air layout.
class AlarmOptions {
public:
    void AddTo(CLI::App* command);

    // True when the call is the panel's: ZVEI-1, no siren, no on-air layout.
    bool PanelCall() const;

    // The plan of the call for `digits`.
    samples::synthesis::FiveToneCallPlan Plan(const air::ToneDigits& digits) const;

    // The tone digits of a whole five-digit call, each digit that equals the tone before it
    // sent as the repeat tone; nothing when `number` is not five decimal digits.
    static std::optional<air::ToneDigits> WholeCallDigits(const std::string& number);

private:
    std::string m_standard = "ZVEI1";
    std::string m_siren;
    bool m_onAir = false;
};

}  // namespace quorvel::cli
