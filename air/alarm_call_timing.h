#pragma once

// A five-tone call as a transmitter puts it on the air: the transmitter keys up (silence in
// the audio), sends the sequence, pauses, sends it again, then the double tone when sirens
// are called, and holds the carrier a little after the last tone.
inline constexpr double kCallLeadInSeconds = 0.600;
inline constexpr double kCallPauseSeconds = 0.600;
inline constexpr double kCallTailSeconds = 0.070;
