#include "cli/alarm_options.h"

#include <vector>

#include "cli/five_tone_standard_option.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kWholeCallDigits = 5;

std::vector<std::string> SirenNames() {
    std::vector<std::string> names;
    for (const air::SirenKind& kind : air::kSirenKinds) names.emplace_back(kind.name);
    return names;
}

const air::SirenKind* SirenNamed(const std::string& name) {
    for (const air::SirenKind& kind : air::kSirenKinds) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}

}  // namespace

void AlarmOptions::AddTo(CLI::App* command) {
    AddFiveToneStandardOption(command, m_standard, "Five-tone standard (default ZVEI1).");
    command
        ->add_option("--siren", m_siren,
                     "Call sirens: the call, its repeat and then the double tone of KIND for 5 s.")
        ->transform(CLI::IsMember(SirenNames(), CLI::ignore_case))
        ->type_name("KIND");
    command->add_flag("--call", m_onAir,
                      "Lay the call out as on air: 600 ms lead-in, sequence, 600 ms pause, repeat, "
                      "double tone with --siren, 70 ms tail.");
}

bool AlarmOptions::PanelCall() const {
    return m_standard == "ZVEI1" && m_siren.empty() && !m_onAir;
}

samples::synthesis::FiveToneCallPlan AlarmOptions::Plan(const air::ToneDigits& digits) const {
    samples::synthesis::FiveToneCallPlan plan;
    plan.standard = &FiveToneStandardNamed(m_standard);
    plan.digits = digits;
    plan.onAir = m_onAir;
    plan.siren = m_siren.empty() ? nullptr : SirenNamed(m_siren);
    return plan;
}

std::optional<air::ToneDigits> AlarmOptions::WholeCallDigits(const std::string& number) {
    if (number.size() != kWholeCallDigits) return std::nullopt;
    air::ToneDigits digits{};
    for (std::size_t p = 0; p < kWholeCallDigits; ++p) {
        if (number[p] < '0' || number[p] > '9') return std::nullopt;
        digits[p] = number[p] - '0';
    }
    air::ApplyRepeatTones(digits);
    return digits;
}

}  // namespace quorvel::cli
