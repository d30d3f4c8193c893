#include "panel/alarm_commands.h"

#include <string>
#include <vector>

#include "samples/five_tone_alarm.h"

namespace quorvel::panel {

namespace {

constexpr std::int32_t kLeadingDigits[2] = {7, 1};

std::int32_t DecimalDigit(const std::string& text, std::size_t index) {
    if (index >= text.size()) return 0;
    const char c = text[index];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

enum class Repeats { kOnce = 1, kTwice = 2 };

sound::SoundResult SendAlarm(PanelOwner& owner, const sound::SoundOutput& output, Repeats repeats) {
    owner.SetBusyLamp(1);
    air::ToneDigits digits{};
    BuildToneDigits(owner, digits);
    const sound::SoundResult result = SendToneDigits(digits, output, static_cast<int>(repeats));
    owner.SetBusyLamp(0);
    return result;
}

}  // namespace

void BuildToneDigits(PanelOwner& owner, air::ToneDigits& digits) {
    owner.RefreshPanelValues();
    const std::string& number = owner.m_values.m_strAlarmNumber;
    digits = {kLeadingDigits[0], kLeadingDigits[1], DecimalDigit(number, 0),
              DecimalDigit(number, 1), DecimalDigit(number, 2)};
    air::ApplyRepeatTones(digits);
}

sound::SoundResult SendToneDigits(const air::ToneDigits& digits, const sound::SoundOutput& output,
                                  int plays) {
    sound::SoundResult result;
    std::vector<std::uint8_t> written;
    if (samples::WriteFiveToneCall(digits, output.fileName, result.fileError, written)) {
        sound::PlaySoundFileTimes(output, written, plays, result);
    }
    return result;
}

sound::SoundResult OnAlarmShort(PanelOwner& owner, const sound::SoundOutput& output) {
    return SendAlarm(owner, output, Repeats::kOnce);
}

sound::SoundResult OnAlarmStandard(PanelOwner& owner, const sound::SoundOutput& output) {
    return SendAlarm(owner, output, Repeats::kTwice);
}

}  // namespace quorvel::panel
