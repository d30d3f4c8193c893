/*
 * Offers the names in air::kFiveToneStandards as an option and turns an accepted name back into
 * its table entry.
 */
#include "cli/five_tone_standard_option.h"

#include <vector>

namespace quorvel::cli {

void AddFiveToneStandardOption(CLI::App* command, std::string& name, const std::string& help) {
    std::vector<std::string> names;
    for (const air::FiveToneStandard& standard : air::kFiveToneStandards)
        names.emplace_back(standard.name);
    // transform stores the table's spelling, so zvei2 arrives as ZVEI2 and FiveToneStandardNamed
    // can compare exactly.
    command->add_option("--tones", name, help)
        ->transform(CLI::IsMember(names, CLI::ignore_case))
        ->type_name("STANDARD");
}

const air::FiveToneStandard& FiveToneStandardNamed(const std::string& name) {
    for (const air::FiveToneStandard& standard : air::kFiveToneStandards) {
        if (name == standard.name) return standard;
    }
    return air::kZvei1Standard;
}

}  // namespace quorvel::cli
