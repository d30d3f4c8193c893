#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::messages {

enum class PocsagMessageType { kNumeric, kAlphanumeric, kToneOnly };

// How a receiver reads the message codewords: as what their bits look like (a pager that
// shows both), or as what the pager is programmed for.
enum class PocsagTypeChoice { kAuto, kAlphanumeric, kNumeric };

// One call as a control centre sends it: the pager's RIC (0 to 2097151), the sub-address
// (function 0 to 3 for A to D), the kind of message and its text in UTF-8 (none for a
// tone-only call).
struct PocsagCall {
    std::uint32_t ric = 0;
    int function = 0;
    PocsagMessageType type = PocsagMessageType::kAlphanumeric;
    std::string text;
};

// One call as it was received. `codewordErrors` holds the number of bits corrected in
// each of its codewords, the address codeword first. A call whose message broke off at a
// codeword that could not be corrected is kept with `complete` false and the text read
// up to there.
// How firmly the bits of one codeword were heard: the mean and the least of their levels
// against the zero line, in the input's units (1 is full scale).
struct PocsagCodewordLevels {
    float mean = 0.0f;
    float weakest = 0.0f;
};

struct PocsagMessage {
    double startSeconds = 0.0;  // start of the address codeword
    int bitRate = 0;
    bool inverted = false;  // logic 0 sent as the negative level
    std::uint32_t ric = 0;
    int function = 0;
    PocsagMessageType type = PocsagMessageType::kToneOnly;
    std::string text;
    std::vector<int> codewordErrors;
    std::vector<PocsagCodewordLevels> codewordLevels;  // the same codewords' levels
    // The 20 information bits of each message codeword, as received.
    std::vector<std::uint32_t> information;
    bool complete = true;
    // Read, but in doubt: its address needed two corrections and none of its codewords came
    // clean, or the transmission broke off right after it, where its message may have gone on.
    // A quarter of all 32-bit words lie within two bits of a codeword, so noise read in a
    // transmission gives such calls.
    bool doubtful = false;

    bool Valid() const { return complete && !doubtful; }
    int CorrectedBits() const;
};

// "A" to "D".
char PocsagFunctionLetter(int function);
// "numeric", "alphanumeric", "tone-only".
const char* PocsagTypeName(PocsagMessageType type);

}  // namespace quorvel::messages
