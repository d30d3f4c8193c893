#pragma once

#include <array>
#include <cstdint>

#include "five_tone_tables.h"
#include "panel_owner.h"
#include "sound_output.h"


inline constexpr int kToneSamples = 3087;        // 70 ms
inline constexpr int kSilenceBlockSamples = 2205; // 50 ms
inline constexpr int kSilenceBlocks = 13;         // 650 ms of pause after the tones
inline constexpr std::uint32_t kAlarmSamples = 5 * kToneSamples + kSilenceBlocks * kSilenceBlockSamples;

// Frequency in hertz of a tone index.
std::int32_t ToneFrequency(std::int32_t toneIndex);

// Refreshes the panel values, then fills `digits` with 7, 1 and the three characters of the
// alarm number (a non-digit or a missing character gives 0), each digit equal to the tone
// before it replaced by the repeat tone.
void BuildToneDigits(PanelOwner& owner, ToneDigits& digits);

// The one-second call of `digits`, written piecewise to output.fileName and played `plays`
// times; nothing is played when the file could not be written completely.
void WriteAndPlayCall(const ToneDigits& digits, SoundOutput& output, int plays);

// Writes the 3087 samples of one tone: a sine of amplitude 100 about 128, starting at phase 0.
void MakeTone(std::int32_t frequency, std::uint8_t* samples);

// The keys "Kurz" and "Standard": lamp on, tone digits from the alarm number, the one-second
// call written piecewise to output.fileName, played once ("Kurz") or twice ("Standard"),
// lamp off. Nothing is played when the file could not be written completely.
void OnAlarmShort(PanelOwner& owner, SoundOutput& output);
void OnAlarmStandard(PanelOwner& owner, SoundOutput& output);
