#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "air/five_tone_tables.h"
#include "air/fms_air_format.h"
#include "air/siren_tones.h"
#include "air/telegram_buffer.h"
#include "messages/pocsag_message.h"

namespace quorvel::messages {

// One FMS frame as it was heard: positions 0 to 11, whether its check value holds
// (positions 10 and 11 equal the check value over positions 0 to 9, slot 47 included), and
// whether it is valid: the check value holds and the bits were heard clearly enough that no
// other frame would explain the sound nearly as well.
struct HeardFrame {
    std::array<std::uint8_t, air::kFrameCells> nibbles{};
    bool checkHolds = false;
    bool checkValid = false;
};

// The uncertainties the measurements state are expanded ones: the half-width, in the
// figure's own unit, of an interval about the measured value that holds the true value about
// 95 times in 100 (twice the standard uncertainty), worked out from the signal measured.

// How far noise may have moved each figure of an FMS measurement.
struct FmsUncertainty {
    double bitsPerSecond = 0.0;
    double markHertz = 0.0;
    double spaceHertz = 0.0;
    double twistDb = 0.0;
    double levelDbfs = 0.0;
    double snrDb = 0.0;
};

// The sender's signal as measured on one FMS transmission.
struct FmsMeasurement {
    double bitsPerSecond = 0.0;
    double markHertz = 0.0;   // the 1200 Hz tone
    double spaceHertz = 0.0;  // the 1800 Hz tone
    double twistDb = 0.0;     // the 1800 Hz tone's level against the 1200 Hz tone's
    double levelDbfs = 0.0;   // the tones' mean amplitude against a full-scale sine
    double snrDb = 0.0;       // the tones against the rest, in the band the decoder hears
    int bitSyncOnes = 0;      // bit-sync ones heard before the frame sync
    FmsUncertainty uncertainty;
};

// The data behind a report's plots of one FMS transmission, kept only when asked for: a few
// thousand values however long the transmission.
struct FmsPlotData {
    // The spectrum of the transmission's audio (Hann window over all its bits): the level of a
    // sine at each frequency, in dBFS, from spectrumFirstHertz on in steps of spectrumStepHertz.
    double spectrumFirstHertz = 0.0;
    double spectrumStepHertz = 0.0;
    std::vector<float> spectrumDbfs;
    // The eye: the soft bit over two bit lengths around the centre of a bit, eyePoints values
    // a trace, one trace after the other; at most kMaxEyeTraces bits, spread over the whole.
    static constexpr std::size_t kEyePoints = 33;
    static constexpr std::size_t kMaxEyeTraces = 160;
    std::vector<float> eyeTraces;
    // The bit timing: each change of bit value, as the bit number it follows (0 is the first
    // preamble bit) and how far its zero crossing lies from a clock at exactly 1200 bit/s
    // through all of them, in microseconds.
    struct Crossing {
        float bit;
        float offsetMicroseconds;
    };
    std::vector<Crossing> crossings;
};

enum class FmsMessageKind {
    kStatus,              // one status telegram
    kStatusWithFollowUp,  // status 0xA and a location follow-up cut after three cells
    kShortText,           // a header and a chain of text telegrams
};

// One FMS transmission, interpreted.
struct FmsMessage {
    FmsMessageKind kind = FmsMessageKind::kStatus;
    double startSeconds = 0.0;   // start of the preamble
    HeardFrame header;           // the status telegram, or the short text's header
    FmsMeasurement measurement;  // of the whole transmission
    FmsPlotData plots;           // of the whole transmission, when asked for

    // Location follow-up: the key pressed (position 0) and the location key code (positions
    // 1 and 2). The rest of the frame, its check value with it, is never sent.
    std::uint8_t followUpKey = 0;
    std::uint8_t followUpCode = 0;
    // With nothing to check them against, the twelve bits of the three cells are trusted
    // only when each was heard firmly.
    bool followUpClear = false;

    // Short text: the text telegrams as heard (a text telegram counts as valid when its check
    // value holds and it carries 0xA and 0xE in positions 8 and 9), the text bytes (code page 1252)
    // reassembled from their slots with the trailing space fill removed, and whether the count slot
    // agrees with the number of text telegrams heard.
    std::vector<HeardFrame> textFrames;
    std::string text;
    bool countMatches = false;
    // The count slot fits the telegrams heard and also a chain 8 longer: a text cut after
    // this many telegrams reads the same, so the format cannot tell whether it is whole.
    bool countOpen = false;

    // True when every check value holds and, for a short text, the count matches; for a
    // follow-up, also when its cells were heard clearly.
    bool Valid() const;
};

// The timing and tones of a five-tone call as measured.
struct CallToneMeasurement {
    double hertz = 0.0;
    double seconds = 0.0;
    double hertzUncertainty = 0.0;
    double secondsUncertainty = 0.0;
};
struct FiveToneMeasurement {
    std::array<CallToneMeasurement, 5> tones{};
    double startSeconds = 0.0;  // the first tone's start, from the stream's start
    double sequenceSeconds = 0.0;
    // When the call repeats the one before it: the pause between the two.
    bool repeat = false;
    double pauseSeconds = 0.0;
    // Of the first tone's start and the last tone's end, and of the figures above.
    double startUncertaintySeconds = 0.0;
    double endUncertaintySeconds = 0.0;
    double sequenceUncertaintySeconds = 0.0;
    double pauseUncertaintySeconds = 0.0;
};

// How the tones of a five-tone call read in one standard: the tone indexes (kRepeatTone for the
// repeat tone) and the five digits with each repeat tone resolved to the digit it repeats.
struct FiveToneReading {
    const air::FiveToneStandard* standard = &air::kZvei1Standard;
    air::ToneDigits tones{};
    std::string digits;
};

// One five-tone call, read in the standard whose tones and timing fit it (the first in the
// table where several fit alike), and the other standards that fit it as well: ZVEI-1, ZVEI-2
// and ZVEI-3 share their digits, and DZVEI reads the same tones as other digits.
struct FiveToneCall {
    double startSeconds = 0.0;
    const air::FiveToneStandard* standard = &air::kZvei1Standard;
    air::ToneDigits tones{};
    std::string digits;
    std::vector<FiveToneReading> alsoFits;
    FiveToneMeasurement measurement;
    // False when the call begins with the repeat tone, which repeats nothing.
    bool Valid() const;
};

// The data behind a report's plots of a siren double tone, kept only when asked for: the mean
// spectrum of the blocks that carried it, around each of its two tones, as the level of a sine
// in dBFS at steps of kSirenSpectrumStepHertz from each stretch's first frequency.
inline constexpr double kSirenSpectrumStepHertz = 1.0;
struct SirenPlotData {
    double baseFirstHertz = 0.0;
    std::vector<float> baseDbfs;
    double upperFirstHertz = 0.0;
    std::vector<float> upperDbfs;
};

// One tone of a siren double tone as measured: its frequency by a least-squares fit over
// the double tone's first second, and its amplitude against a full-scale sine.
struct SirenToneFigures {
    double hertz = 0.0;
    double levelDbfs = 0.0;
    double hertzUncertainty = 0.0;
    double levelUncertaintyDb = 0.0;
};

// A siren double tone as heard: the kind whose second tone it is nearest, when both tones
// sounded together (each edge where the weaker tone reaches half its amplitude) and their
// figures.
struct SirenTone {
    double startSeconds = 0.0;
    double durationSeconds = 0.0;
    const air::SirenKind* kind = &air::kSirenKinds[0];
    SirenPlotData plots;     // when asked for
    SirenToneFigures base;   // the 675 Hz tone
    SirenToneFigures upper;  // the kind's second tone
    // The double tone right after a five-tone call's repeat, as a call to the sirens sends it:
    // the time from the call's end to the double tone's start.
    bool afterCall = false;
    double afterCallSeconds = 0.0;
    // Of the start, the duration and the time after the call.
    double startUncertaintySeconds = 0.0;
    double durationUncertaintySeconds = 0.0;
    double afterCallUncertaintySeconds = 0.0;

    double TwistDb() const { return upper.levelDbfs - base.levelDbfs; }
    double TwistUncertaintyDb() const;
    // Both tones within what a receiver accepts of the kind.
    bool TonesWithinTolerance() const;
    // True when both tones are within the receivers' tolerance and lasted long enough for a
    // receiver to respond: 2 s, less its tolerance.
    bool Valid() const;
};

// Anything a stage reports, with its start time.
using DecodedMessage = std::variant<FmsMessage, FiveToneCall, SirenTone, PocsagMessage>;
double StartSeconds(const DecodedMessage& message);

}  // namespace quorvel::messages
