#pragma once

#include "messages/pocsag_message.h"

namespace quorvel::receive::pocsag {

// Sets the type and text of `message` from its information words. No words: a tone-only
// call. Otherwise, by `choice`, as the pager is programmed, or (kAuto) as the bits read:
// alphanumeric whenever they read as printable 7-bit text with nothing but fill after it,
// however the encoder ended it; numeric when they read as digits and not as such text.
void ReadPocsagContent(messages::PocsagTypeChoice choice, messages::PocsagMessage& message);

}  // namespace quorvel::receive::pocsag
