#include "messages/pocsag_message.h"

#include "air/pocsag_air_format.h"

namespace quorvel::messages {

char PocsagFunctionLetter(int function) {
    return air::kPocsagFunctionLetters[static_cast<std::size_t>(function) & 3u];
}

const char* PocsagTypeName(PocsagMessageType type) {
    switch (type) {
        case PocsagMessageType::kNumeric: return "numeric";
        case PocsagMessageType::kAlphanumeric: return "alphanumeric";
        case PocsagMessageType::kToneOnly: break;
    }
    return "tone-only";
}

int PocsagMessage::CorrectedBits() const {
    int bits = 0;
    for (const int errors : codewordErrors) bits += errors;
    return bits;
}

}  // namespace quorvel::messages
