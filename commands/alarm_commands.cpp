#include "alarm_commands.h"

#include <string>
#include <utility>
#include <vector>

#include "five_tone_alarm.h"

namespace {

constexpr std::int32_t kLeadingDigits[2] = {7, 1};

std::int32_t DecimalDigit(const std::string& text, std::size_t index) {
    if (index >= text.size()) return 0;
    const char c = text[index];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

enum class Repeats { kOnce = 1, kTwice = 2 };

SoundResult SendAlarm(PanelOwner& owner, const SoundOutput& output, Repeats repeats) {
    owner.SetBusyLamp(1);
    ToneDigits digits{};
    BuildToneDigits(owner, digits);
    SoundResult result;
    std::vector<std::uint8_t> written;
    if (WriteFiveToneCall(digits, output.fileName, result.fileError, written)) {
        for (int i = 0; i < static_cast<int>(repeats); ++i) {
            PlaybackResult playback = PlaySoundFile(output, written);
            if (playback.Played()) continue;
            if (result.playback.Played()) result.playback = std::move(playback);
            // A device stuck once stays stuck: waiting out its deadline again helps no one.
            if (result.playback.outcome == PlaybackResult::Outcome::kTimedOut) break;
        }
    }
    owner.SetBusyLamp(0);
    return result;
}

}  // namespace

void BuildToneDigits(PanelOwner& owner, ToneDigits& digits) {
    owner.RefreshPanelValues();
    const std::string& number = owner.m_values.m_strAlarmNumber;
    digits = {kLeadingDigits[0], kLeadingDigits[1], DecimalDigit(number, 0),
              DecimalDigit(number, 1), DecimalDigit(number, 2)};
    // Each test compares with the position before as it stands now, possibly already
    // replaced, so a run of equal digits alternates between the digit and the repeat tone.
    for (std::size_t p = 1; p < digits.size(); ++p) {
        if (digits[p] == digits[p - 1]) digits[p] = kRepeatTone;
    }
}

SoundResult OnAlarmShort(PanelOwner& owner, const SoundOutput& output) {
    return SendAlarm(owner, output, Repeats::kOnce);
}

SoundResult OnAlarmStandard(PanelOwner& owner, const SoundOutput& output) {
    return SendAlarm(owner, output, Repeats::kTwice);
}
