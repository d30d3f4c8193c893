#include "cli/five_tone_standard_option.h"

#include <vector>

void AddFiveToneStandardOption(CLI::App* command, std::string& name, const std::string& help) {
    std::vector<std::string> names;
    for (const FiveToneStandard& standard : kFiveToneStandards) names.emplace_back(standard.name);
    command->add_option("--tones", name, help)
        ->transform(CLI::IsMember(names, CLI::ignore_case))
        ->type_name("STANDARD");
}

const FiveToneStandard& FiveToneStandardNamed(const std::string& name) {
    for (const FiveToneStandard& standard : kFiveToneStandards) {
        if (name == standard.name) return standard;
    }
    return kZvei1Standard;
}
