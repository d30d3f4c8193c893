#include "alarm_options.h"

#include <vector>

namespace {

constexpr std::size_t kWholeCallDigits = 5;

template <class Table>
std::vector<std::string> Names(const Table& table) {
    std::vector<std::string> names;
    for (const auto& row : table) names.emplace_back(row.name);
    return names;
}

template <class Table>
const typename Table::value_type* Find(const Table& table, const std::string& name) {
    for (const auto& row : table) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace

void AlarmOptions::AddTo(CLI::App* command) {
    command->add_option("--tones", m_standard, "Five-tone standard (default ZVEI1).")
        ->check(CLI::IsMember(Names(kFiveToneStandards)));
    command->add_option("--siren", m_siren,
                        "Call sirens: the call, its repeat and then the double tone of KIND for 5 s.")
        ->check(CLI::IsMember(Names(kSirenKinds)))
        ->type_name("KIND");
    command->add_flag("--call", m_onAir,
                      "Lay the call out as on air: 600 ms lead-in, sequence, 600 ms pause, repeat, "
                      "double tone with --siren, 70 ms tail.");
}

bool AlarmOptions::PanelCall() const { return m_standard == "ZVEI1" && m_siren.empty() && !m_onAir; }

FiveToneCallPlan AlarmOptions::Plan(const ToneDigits& digits) const {
    FiveToneCallPlan plan;
    plan.standard = Find(kFiveToneStandards, m_standard);
    plan.digits = digits;
    plan.onAir = m_onAir;
    plan.siren = m_siren.empty() ? nullptr : Find(kSirenKinds, m_siren);
    return plan;
}

std::optional<ToneDigits> AlarmOptions::WholeCallDigits(const std::string& number) {
    if (number.size() != kWholeCallDigits) return std::nullopt;
    ToneDigits digits{};
    for (std::size_t p = 0; p < kWholeCallDigits; ++p) {
        if (number[p] < '0' || number[p] > '9') return std::nullopt;
        digits[p] = number[p] - '0';
    }
    ApplyRepeatTones(digits);
    return digits;
}
