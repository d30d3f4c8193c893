#pragma once

#include <string>

#include "messages/decoded_messages.h"

namespace quorvel::report {

// The character set of multimon-ng's POCSAG texts (its option -C): by default the 7-bit
// characters as they are, so the German letters show as the signs in their places ([ for
// Ä); with German, those seven places as the German letters in UTF-8.
enum class MultimonCharset { kDefault, kGerman };

// Lines as the field's decoder multimon-ng 1.2.0 prints them, for pipelines that parse its
// FMS and ZVEI1 lines by column, each line with its line break:
// - a status telegram or header whose check value holds and was heard clearly gives
//   multimon-ng's "FMS: " line, ending in "CRC correct";
// - what those lines cannot carry (short texts, location follow-ups) and telegrams that are
//   not valid give one line of Quorvel's own, "Quorvel: " and the text report, which such
//   parsers skip;
// - a five-tone call gives its standard's name ("ZVEI1: ", "CCIR: ", ...) and its tones, E
//   for the repeat tone;
// - a siren double tone, which it does not decode, gives a line of Quorvel's own.
std::string MultimonFmsLines(const messages::FmsMessage& message);
std::string MultimonFiveToneLine(const messages::FiveToneCall& call);
std::string MultimonOwnLine(const std::string& text);

}  // namespace quorvel::report
