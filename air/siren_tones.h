#pragma once

#include <array>

#include "air/tolerance_band.h"

namespace quorvel::air {

// The double tones that follow a five-tone call to siren controllers: 675 Hz together with
// a second tone that names what the sirens sound, two sines of equal level added.
inline constexpr double kSirenBaseHertz = 675.0;

struct SirenKind {
    const char* name;     // as given on the command line and reported by the decoder
    const char* meaning;  // in words, for people
    double upperHertz;
    double upperToleranceHertz;           // what a receiver accepts around upperHertz
    double upperGeneratorToleranceHertz;  // what a generator may be off by
};

// Receivers evaluate 675 Hz within 6 Hz, 1240 Hz within 10 Hz and 825 Hz within 6 Hz; a
// generator holds 675 Hz within 0.5 Hz and 1240 Hz within 1 Hz. For the other second tones
// no tolerance is laid down; they are held to the same share of their frequency as 1240 Hz.
inline constexpr double kSirenBaseToleranceHertz = 6.0;
inline constexpr double kSirenBaseGeneratorToleranceHertz = 0.5;
constexpr SirenKind MakeSirenKind(const char* name, const char* meaning, double upperHertz) {
    return {name, meaning, upperHertz, upperHertz * (10.0 / 1240.0), upperHertz * (1.0 / 1240.0)};
}
inline constexpr std::array<SirenKind, 5> kSirenKinds = {{
    MakeSirenKind("feuer", "fire brigade alarm", 1240.0),
    MakeSirenKind("probe", "test alarm", 1860.0),
    MakeSirenKind("warnung", "warning of the population", 2280.0),
    {"alarm", "civil protection alarm", 825.0, 6.0, 825.0 * (1.0 / 1240.0)},
    MakeSirenKind("entwarnung", "all clear", 1010.0),
}};

// The double tone sounds for 5 s (within 250 ms) right after the call's repeat; a receiver
// responds once it has heard both tones together for 2 s (within 0.5 s).
inline constexpr double kSirenToneSeconds = 5.0;
inline constexpr double kSirenToneToleranceSeconds = 0.25;
inline constexpr ToleranceBand kSirenToneBand{kSirenToneSeconds, kSirenToneToleranceSeconds};
inline constexpr double kSirenResponseSeconds = 2.0;
inline constexpr double kSirenResponseToleranceSeconds = 0.5;

}  // namespace quorvel::air
