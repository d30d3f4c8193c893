#include "cli/channel_option.h"

#include <algorithm>

#include "cli/option_values.h"

namespace quorvel::cli {

namespace {

constexpr char kAll[] = "all";

// A channel number as typed: plain digits, 1 to kMaxChannels.
std::optional<std::size_t> ChannelNumber(const std::string& text) {
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::size_t number = std::stoul(text);
    if (number < 1 || number > kMaxChannels) return std::nullopt;
    return number;
}

}  // namespace

Result<ChannelSelection> ParseChannelSelection(const std::string& text) {
    ChannelSelection selection;
    if (text == kAll) {
        selection.all = true;
        return selection;
    }
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find(',', begin), text.size());
        const std::string item = text.substr(begin, end - begin);
        const std::size_t equals = item.find('=');
        const std::optional<std::size_t> number = ChannelNumber(item.substr(0, equals));
        if (!number) {
            return Error{"not a channel number from 1 to " + std::to_string(kMaxChannels) + ": " +
                         QuoteInput(item.substr(0, equals))};
        }
        ChannelPick pick{*number, equals == std::string::npos ? "" : item.substr(equals + 1)};
        if (equals != std::string::npos && pick.label.empty()) {
            return Error{"channel " + std::to_string(*number) + " has an empty label"};
        }
        if (std::any_of(selection.picks.begin(), selection.picks.end(),
                        [&](const ChannelPick& other) { return other.number == pick.number; })) {
            return Error{"channel " + std::to_string(*number) + " is named twice"};
        }
        selection.picks.push_back(std::move(pick));
        begin = end + 1;
    }
    return selection;
}

CLI::Option* AddChannelOption(CLI::App& command, std::optional<ChannelSelection>& selection) {
    return command
        .add_option_function<std::string>(
            "--channels",
            [&selection](const std::string& text) {
                Result<ChannelSelection> parsed = ParseChannelSelection(text);
                if (!parsed) throw CLI::ValidationError("--channels", parsed.error());
                selection = std::move(*parsed);
            },
            "Decode each of these channels of the input on its own: all, or a list of numbers "
            "from 1 with a label each if wanted (1=north,2=south). Every message then carries "
            "its channel's label. Without it, the first channel is decoded.")
        ->type_name("all|LIST");
}

Result<std::vector<ChannelPick>> PickedChannels(const ChannelSelection& selection,
                                                std::size_t channels) {
    if (!selection.all) {
        for (const ChannelPick& pick : selection.picks) {
            if (pick.number > channels) {
                return Error{"has " + std::to_string(channels) + " channel" +
                             (channels == 1 ? "" : "s") + ", no channel " +
                             std::to_string(pick.number)};
            }
        }
        return selection.picks;
    }
    std::vector<ChannelPick> picks;
    for (std::size_t number = 1; number <= channels; ++number) picks.push_back({number, ""});
    return picks;
}

DeviceChoice ParseDeviceChoice(const std::string& text) {
    // ALSA names hold "=" themselves after a key in capitals (plughw:CARD=x,DEV=0): the last
    // "=" starts a label unless it follows such a key.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos) return {text, ""};
    const std::size_t keyStart = text.find_last_of(",:", equals);
    const std::string key =
        text.substr(keyStart == std::string::npos ? 0 : keyStart + 1,
                    equals - (keyStart == std::string::npos ? 0 : keyStart + 1));
    const bool alsaKey =
        keyStart != std::string::npos && !key.empty() &&
        std::all_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (alsaKey) return {text, ""};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

std::string ChannelLabel(const ChannelPick& pick, const std::string& inputLabel, bool numbered) {
    if (!pick.label.empty()) return pick.label;
    const std::string number = std::to_string(pick.number);
    if (inputLabel.empty()) return number;
    return numbered ? inputLabel + ":" + number : inputLabel;
}

}  // namespace quorvel::cli
