/*
 * Builds the text line and the JSON object for FMS telegrams, five-tone calls and siren tones. An
 * FMS frame is a row of four-bit cells read by fixed position: 0 the BOS, 1 the country, 2 and 3
 * the location, 4 to 7 the vehicle, 8 the status and 9 the flags. Both forms go through the same
 * small helpers and name tables, so codes and names agree between them. Nothing is kept between
 * calls.
 */
#include "report/message_report.h"

#include <cmath>
#include <cstdio>

#include "air/code_page_1252.h"
#include "report/figure_text.h"
#include "report/fms_names.h"
#include "report/line_escape.h"

namespace quorvel::report {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The mask keeps the low four bits, so the index stays within the table and a caller may pass a
// whole byte to get its lower digit.
std::string Hex(std::uint8_t nibble) { return std::string(1, kHexDigits[nibble & 0xF]); }

// There is no range check: first + count must not go past the frame's cells. Two cells holding 1
// and 10 give "1A".
std::string HexNibbles(const messages::HeardFrame& frame, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) text += Hex(frame.nibbles[i]);
    return text;
}

std::string HexBytes(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        // Made unsigned first, since char may be signed. Byte 0xC4 then gives C from the shift and
        // 4 from the mask in Hex.
        const auto byte = static_cast<std::uint8_t>(c);
        text += Hex(static_cast<std::uint8_t>(byte >> 4));
        text += Hex(byte);
    }
    return text;
}

std::string Seconds(double seconds) {
    char text[32];
    // Rounds to the millisecond, so 12.3456 gives "12.346"; a number too long for the buffer would
    // be cut, not written past its end.
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// Raw tone sequence: the digits, with R for the repeat tone.
std::string ToneText(const air::ToneDigits& tones) {
    std::string text;
    for (const std::int32_t tone : tones) {
        // Tones other than the repeat tone must be 0 to 9, as the sum with '0' gives a digit only
        // in that range.
        text.push_back(tone == air::kRepeatTone ? 'R' : static_cast<char>('0' + tone));
    }
    return text;
}

// Cell 9 carries the direction and the information flags, one bit each, so one test serves them
// all.
bool Flag(const messages::HeardFrame& frame, std::uint8_t flag) {
    return (frame.nibbles[9] & flag) != 0;
}

// The direction goes into the lookup with the code, because the name of a status depends on which
// way it was sent.
std::string_view MeaningOfStatus(const messages::HeardFrame& frame) {
    return StatusName(frame.nibbles[8], Flag(frame, air::kFlagToVehicle));
}

// A code and, beside it, what it means.
std::string Named(std::uint8_t code, std::string_view name) {
    return Hex(code) + " (" + std::string(name) + ")";
}

const char* DirectionText(const messages::HeardFrame& frame) {
    // The quotation marks are part of the printed text.
    return Flag(frame, air::kFlagToVehicle) ? "\"zum Fahrzeug\"" : "\"zur Leitstelle\"";
}

const char* CheckText(const messages::HeardFrame& frame) {
    // checkValid is the stricter of the two: it is asked first, and checkHolds then only tells a
    // frame that adds up but was heard too poorly from one that does not add up.
    if (frame.checkValid) return "valid";
    return frame.checkHolds ? "INVALID (holds, but too noisy to trust)" : "INVALID";
}

std::string HeaderLine(const messages::HeardFrame& frame) {
    // The masks keep the table index within 0 to 15 whatever the cell holds.
    std::string line = "BOS " + Named(frame.nibbles[0], kBosNames[frame.nibbles[0] & 0xF]) +
                       "  country " +
                       Named(frame.nibbles[1], kCountryNames[frame.nibbles[1] & 0xF]) +
                       "  location " + HexNibbles(frame, 2, 2) + "  vehicle " +
                       HexNibbles(frame, 4, 4) + "  " + DirectionText(frame) + " ";
    // Each flag brings its own leading space after the one that ends the direction. BK and TKI2
    // together give "  BK TKI2", no flag gives "  no flags".
    bool any = false;
    for (const auto& [flag, name] :
         {std::pair{air::kFlagBk, "BK"}, std::pair{air::kFlagTki1, "TKI1"},
          std::pair{air::kFlagTki2, "TKI2"}}) {
        if (Flag(frame, flag)) {
            line += std::string(" ") + name;
            any = true;
        }
    }
    if (!any) line += " no flags";
    return line;
}

void AddJsonHeader(JsonObject& json, const messages::HeardFrame& frame) {
    // Codes are stored as hexadecimal text, not as numbers, which keeps digits above 9 and leading
    // zeros: a location of 05 stays "05".
    json["bos"] = Hex(frame.nibbles[0]);
    json["bos_name"] = kBosNames[frame.nibbles[0] & 0xF];
    json["country"] = Hex(frame.nibbles[1]);
    json["country_name"] = kCountryNames[frame.nibbles[1] & 0xF];
    json["location"] = HexNibbles(frame, 2, 2);
    json["vehicle"] = HexNibbles(frame, 4, 4);
    json["status"] = Hex(frame.nibbles[8]);
    json["status_name"] = MeaningOfStatus(frame);
    json["direction"] = Flag(frame, air::kFlagToVehicle) ? "to_vehicle" : "to_control_centre";
    json["bk"] = Flag(frame, air::kFlagBk);
    json["tki1"] = Flag(frame, air::kFlagTki1);
    json["tki2"] = Flag(frame, air::kFlagTki2);
    // The whole frame, so that a reader can work out again what the named fields leave out, such
    // as the check cells.
    json["frame"] = HexNibbles(frame, 0, air::kFrameCells);
    json["check_holds"] = frame.checkHolds;
    json["check_valid"] = frame.checkValid;
}

// A message's start, to the millisecond its lines have always shown.
double JsonSeconds(double seconds) { return Rounded(seconds, 3); }

}  // namespace

std::string DescribeFmsMessage(const messages::FmsMessage& message) {
    const messages::HeardFrame& header = message.header;
    std::string line = Seconds(message.startSeconds) + " s  ";
    switch (message.kind) {
        case messages::FmsMessageKind::kStatus:
        case messages::FmsMessageKind::kStatusWithFollowUp:
            // A status with a follow-up is the same status telegram with more behind it, so both
            // kinds share this beginning.
            line += "FMS status " + Named(header.nibbles[8], MeaningOfStatus(header)) + "  " +
                    HeaderLine(header) + "  check " + CheckText(header);
            if (message.kind == messages::FmsMessageKind::kStatusWithFollowUp) {
                // The location key code is shown as two digits, upper half first: 0x2A gives "2A".
                // It was sent without a check value, so how clearly it was heard is the only hint
                // of its quality.
                line += "  follow-up: key " + Hex(message.followUpKey) + ", location key code " +
                        Hex(static_cast<std::uint8_t>(message.followUpCode >> 4)) +
                        Hex(message.followUpCode) + " (sent without a check value" +
                        (message.followUpClear ? ")" : "; too noisy to trust)");
            }
            return line;
        case messages::FmsMessageKind::kShortText: {
            // Counts the text telegrams whose own check is valid; the header's check is stated
            // separately and is not part of the count.
            std::size_t valid = 0;
            for (const messages::HeardFrame& frame : message.textFrames)
                valid += frame.checkValid ? 1 : 0;
            line += "FMS short text " + QuotedText(message.text) + "  " + HeaderLine(header) +
                    "  header check " + CheckText(header) + ", text checks " +
                    std::to_string(valid) + " of " + std::to_string(message.textFrames.size()) +
                    " valid";
            // This remark and the next are tested independently, so a line can carry both.
            if (!message.countMatches) line += ", count slot does not match";
            if (message.countOpen)
                line += ", whole unless cut: the count slot also fits 8 more text telegrams";
            return line;
        }
    }
    // Reached only by a kind without a case above; the line then holds just the start time.
    return line;
}

// The standard's name, and those of the other standards that read the call as the same digits.
std::string StandardNames(const messages::FiveToneCall& call) {
    std::string names = call.standard->name;
    for (const messages::FiveToneReading& other : call.alsoFits) {
        // Readings with other digits are passed over here and listed by DescribeFiveToneCall, so
        // no reading is lost or shown twice.
        if (other.digits == call.digits) names += std::string("/") + other.standard->name;
    }
    return names;
}

std::string DescribeFiveToneCall(const messages::FiveToneCall& call) {
    std::string line = Seconds(call.startSeconds) + " s  " + StandardNames(call) + " " +
                       call.digits + "  tones " + ToneText(call.tones);
    for (const messages::FiveToneReading& other : call.alsoFits) {
        if (other.digits != call.digits)
            line += std::string("  or ") + other.standard->name + " " + other.digits;
    }
    // The reason is fixed text, so it is right only as long as a call can be invalid for no other
    // cause. A new rule in Valid needs its own wording here.
    if (!call.Valid()) line += "  INVALID: begins with the repeat tone";
    return line;
}

JsonObject FmsMessageJson(const messages::FmsMessage& message) {
    JsonObject json;
    switch (message.kind) {
        case messages::FmsMessageKind::kStatus: json["type"] = "fms_status"; break;
        case messages::FmsMessageKind::kStatusWithFollowUp:
            json["type"] = "fms_status_follow_up";
            break;
        case messages::FmsMessageKind::kShortText: json["type"] = "fms_short_text"; break;
    }
    json["time"] = JsonSeconds(message.startSeconds);
    AddJsonHeader(json, message.header);
    // These keys exist for this kind alone; a reader must test the type or the presence of the
    // key.
    if (message.kind == messages::FmsMessageKind::kStatusWithFollowUp) {
        json["follow_up_key"] = Hex(message.followUpKey);
        json["location_key_code"] =
            Hex(static_cast<std::uint8_t>(message.followUpCode >> 4)) + Hex(message.followUpCode);
        json["follow_up_clear"] = message.followUpClear;
    }
    if (message.kind == messages::FmsMessageKind::kShortText) {
        // JSON carries UTF-8, so the text is converted, while the hexadecimal form keeps the
        // received bytes exactly.
        json["text"] = air::Cp1252ToUtf8(message.text);
        json["text_hex"] = HexBytes(message.text);
        // The reference into json is used up before count_open is added, as a new key might move
        // the members.
        JsonObject& frames = json["text_frames"] = JsonObject::array();
        for (const messages::HeardFrame& frame : message.textFrames) {
            frames.push_back(
                {{"frame", HexNibbles(frame, 0, air::kFrameCells)}, {"valid", frame.checkValid}});
        }
        json["count_open"] = message.countOpen;
        json["count_matches"] = message.countMatches;
    }
    // The verdict on the whole message, as opposed to check_valid, which concerns the header frame
    // alone.
    json["valid"] = message.Valid();
    return json;
}

JsonObject FiveToneCallJson(const messages::FiveToneCall& call) {
    JsonObject json = {{"type", "five_tone"},
                       {"standard", call.standard->name},
                       {"time", JsonSeconds(call.startSeconds)},
                       {"digits", call.digits},
                       {"tones", ToneText(call.tones)}};
    // Lists all the other readings, including those with the same digits that the text joins by a
    // slash. The key is left out when there are none.
    if (!call.alsoFits.empty()) {
        JsonObject& others = json["also_fits"] = JsonObject::array();
        for (const messages::FiveToneReading& other : call.alsoFits) {
            others.push_back({{"standard", other.standard->name},
                              {"digits", other.digits},
                              {"tones", ToneText(other.tones)}});
        }
    }
    json["valid"] = call.Valid();
    return json;
}

namespace {

// To 0.1 Hz, which the fit over a second gives at any usable SNR.
std::string Hertz(double hertz) { return FixedFigure("%.1f", hertz); }

std::string Duration(double seconds) { return FixedFigure("%.2f", seconds); }

}  // namespace

std::string DescribeSirenTone(const messages::SirenTone& tone) {
    std::string line = Seconds(tone.startSeconds) + " s  siren " + tone.kind->name + " (" +
                       tone.kind->meaning + ")  " + Hertz(tone.base.hertz) + " + " +
                       Hertz(tone.upper.hertz) + " Hz for " + Duration(tone.durationSeconds) + " s";
    // Pitch is examined first, so a tone that is both off pitch and too short is reported for its
    // pitch. The second branch relies on length being the only other reason for Valid to fail.
    if (!tone.TonesWithinTolerance()) {
        line += "  INVALID: tones outside " + Hertz(air::kSirenBaseHertz) + " +- " +
                Hertz(air::kSirenBaseToleranceHertz) + " and " + Hertz(tone.kind->upperHertz) +
                " +- " + Hertz(tone.kind->upperToleranceHertz) + " Hz";
    } else if (!tone.Valid()) {
        line += "  INVALID: too short for a receiver to respond";
    }
    return line;
}

JsonObject SirenToneJson(const messages::SirenTone& tone) {
    JsonObject json;
    json["type"] = "siren";
    json["time"] = JsonSeconds(tone.startSeconds);
    json["kind"] = tone.kind->name;
    // An array of two numbers in fixed order, the base tone first, to the same tenth of a hertz as
    // the text.
    json["hertz"] = {Rounded(tone.base.hertz, 1), Rounded(tone.upper.hertz, 1)};
    json["duration"] = Rounded(tone.durationSeconds, 2);
    json["valid"] = tone.Valid();
    return json;
}

}  // namespace quorvel::report
