/*
 * Lays out FMS telegrams and five-tone calls as lines for parsers that read by column, so order,
 * padding and tabs must stay as they are. A header with a valid check gives an FMS line; a message
 * that is more than a status, or not valid, gives a prefixed line with the text report. A valid
 * short text header therefore leads to two lines.
 */
#include "report/multimon_format.h"

#include <cstdio>
#include <string_view>

#include "report/fms_names.h"
#include "report/message_report.h"

namespace quorvel::report {

namespace {

constexpr char kLowerHexDigits[] = "0123456789abcdef";
constexpr char kOwnLinePrefix[] = "Quorvel: ";

// Column widths of multimon-ng's names; they are padded with spaces to these.
constexpr std::size_t kBosColumn = 14;
constexpr std::size_t kCountryColumn = 16;
constexpr std::size_t kStatusColumn = 14;

char LowerHex(std::uint8_t nibble) { return kLowerHexDigits[nibble & 0xF]; }

std::string Padded(std::string_view name, std::size_t width) {
    std::string text(name);
    // A name of 6 characters gets 8 spaces in a column of 14. A longer one is not cut and shifts
    // what follows.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string CodeAndName(std::uint8_t code, std::string_view name) {
    return std::string(1, LowerHex(code)) + "=" + std::string(name);
}

// The 48 bits of the frame as one number, position 0 in the lowest nibble.
std::string FrameNumber(const messages::HeardFrame& frame) {
    std::string text;
    // Counts down, so the last cell comes first. The test comes before the decrement, which lets
    // the unsigned index reach 0 without wrapping round.
    for (std::size_t i = air::kFrameCells; i-- > 0;) text += LowerHex(frame.nibbles[i]);
    return text;
}

std::string FmsLine(const messages::HeardFrame& frame) {
    const auto& n = frame.nibbles;
    const bool toVehicle = (n[9] & air::kFlagToVehicle) != 0;
    // TKI1 counts 1 and TKI2 counts 2, giving 0 to 3 as the index into the names; both together
    // give 3.
    const auto tactical = static_cast<std::uint8_t>(((n[9] & air::kFlagTki1) ? 1 : 0) |
                                                    ((n[9] & air::kFlagTki2) ? 2 : 0));
    // Cells 2 and 5 make 2 * 16 + 5 = 37 and print as "0x25=037". The hexadecimal part is padded
    // with a space, not a zero: 5 prints as "0x 5=005".
    const int location = n[2] * 16 + n[3];
    char locationText[16];
    std::snprintf(locationText, sizeof locationText, "0x%2x=%03d", static_cast<unsigned>(location),
                  location);
    std::string vehicle;
    for (std::size_t i = 4; i < 8; ++i) vehicle += LowerHex(n[i]);
    // The closing "CRC correct" is fixed text, so this may be called only for a frame whose check
    // is valid, as MultimonFmsLines does.
    return "FMS: " + FrameNumber(frame) + " (" +
           CodeAndName(n[0], Padded(kBosNames[n[0] & 0xF], kBosColumn)) + "\t" +
           CodeAndName(n[1], Padded(kCountryNames[n[1] & 0xF], kCountryColumn)) + "\tOrt " +
           locationText + "\tFZG " + vehicle + "\tStatus " +
           CodeAndName(n[8], Padded(StatusName(n[8], toVehicle), kStatusColumn)) + "\t" +
           CodeAndName(toVehicle ? 1 : 0, kDirectionNames[toVehicle ? 1 : 0]) + "\t" +
           CodeAndName(tactical, kTacticalInfoNames[tactical]) + "\t) CRC correct\n";
}

}  // namespace

std::string MultimonFmsLines(const messages::FmsMessage& message) {
    std::string lines;
    if (message.header.checkValid) lines += FmsLine(message.header);
    if (message.kind != messages::FmsMessageKind::kStatus || !message.Valid()) {
        lines += MultimonOwnLine(DescribeFmsMessage(message));
    }
    return lines;
}

std::string MultimonOwnLine(const std::string& text) { return kOwnLinePrefix + text + "\n"; }

std::string MultimonFiveToneLine(const messages::FiveToneCall& call) {
    std::string line = std::string(call.standard->name) + ": ";
    for (const std::int32_t tone : call.tones) {
        // The repeat tone is E here but R in the text report.
        line += tone == air::kRepeatTone ? 'E' : static_cast<char>('0' + tone);
    }
    return line + "\n";
}

}  // namespace quorvel::report
