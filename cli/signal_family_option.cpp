#include "cli/signal_family_option.h"

#include <array>
#include <cctype>
#include <sstream>
#include <vector>

namespace quorvel::cli {

namespace {

struct FamilyName {
    const char* name;
    bool receive::SignalFamilies::*listens;
};
constexpr std::array<FamilyName, 4> kFamilyNames = {{
    {"fms", &receive::SignalFamilies::fms},
    {"five-tone", &receive::SignalFamilies::fiveTone},
    {"siren", &receive::SignalFamilies::siren},
    {"pocsag", &receive::SignalFamilies::pocsag},
}};

std::vector<std::string> NamesOf(const std::string& list) {
    std::vector<std::string> names;
    std::istringstream stream(list);
    for (std::string name; std::getline(stream, name, ',');) names.push_back(name);
    return names;
}

const FamilyName* FamilyNamed(const std::string& name) {
    for (const FamilyName& family : kFamilyNames) {
        if (name == family.name) return &family;
    }
    return nullptr;
}

}  // namespace

void AddSignalFamilyOption(CLI::App* command, std::string& list) {
    const CLI::Validator knownNames(
        [](std::string& value) -> std::string {
            for (char& c : value)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::vector<std::string> names = NamesOf(value);
            if (names.empty() || value.back() == ',') return "a family is missing in " + value;
            for (const std::string& name : names) {
                if (!FamilyNamed(name)) {
                    return name + " is not one of fms, five-tone, siren, pocsag";
                }
            }
            return {};
        },
        // Shown in the help as the names a list takes, where the completion reads them.
        "{fms,five-tone,siren,pocsag}");
    command
        ->add_option("--signals", list,
                     "Listen only for these signal families, separated by commas: fms, "
                     "five-tone, siren, pocsag (all of them by default).")
        ->transform(knownNames)
        ->type_name("LIST");
}

receive::SignalFamilies SignalFamiliesNamed(const std::string& list) {
    if (list.empty()) return {};
    receive::SignalFamilies families{false, false, false, false};
    for (const std::string& name : NamesOf(list)) families.*FamilyNamed(name)->listens = true;
    return families;
}

}  // namespace quorvel::cli
