#include "receive/fms/fms_message_assembly.h"

#include <algorithm>
#include <optional>

#include "receive/fms/fsk_discriminator.h"

namespace quorvel::receive::fms {

namespace {

constexpr std::size_t kSlotsPerFrame = 4;
constexpr char kSpaceFill = 0x20;
// Bits of one frame: its duration, for the start time of back-to-back frames.
constexpr double kFrameBits = static_cast<double>(air::kFmsBitsPerFrame);

// Text telegrams a short text can have: 99 bytes need 25.
constexpr std::size_t kMaxTextFrames = static_cast<std::size_t>(air::kMaxFrames) - 1;

// The count slot (cell 12 sent as (2n) mod 16, cell 13 = n >> 4) leaves n open between two
// values 8 apart: the smaller one, or nothing when the slot was not heard validly.
std::optional<std::size_t> SmallerCount(const messages::HeardFrame& first) {
    if (!first.checkValid || !IsTextFrame(first)) return std::nullopt;
    const std::uint8_t doubled = first.nibbles[0];
    if (doubled % 2 != 0) return std::nullopt;
    return 16u * first.nibbles[1] + doubled / 2u;
}

bool CountMatches(const messages::HeardFrame& first, std::size_t heard) {
    const std::optional<std::size_t> base = SmallerCount(first);
    return base && (heard == *base || heard == *base + 8);
}

// True when a chain of `heard` text telegrams could also be the start of one 8 longer.
bool CountOpen(const messages::HeardFrame& first, std::size_t heard) {
    const std::optional<std::size_t> base = SmallerCount(first);
    return base && heard == *base && *base + 8 <= kMaxTextFrames;
}

// The count slot leaves n open between two values 8 apart, so a chain may go on behind the
// smaller; frames heard there that all fail their checks are no text telegrams of a longer
// text but what followed the text (a five-tone call right behind it, read as frames), and
// the text is the one the smaller number gives.
void DropFramesBeyondTheCount(std::vector<messages::HeardFrame>& textFrames) {
    const std::optional<std::size_t> base = SmallerCount(textFrames[0]);
    if (!base || *base == 0 || textFrames.size() <= *base) return;
    const auto beyond = textFrames.begin() + static_cast<std::ptrdiff_t>(*base);
    if (std::none_of(beyond, textFrames.end(),
                     [](const messages::HeardFrame& frame) { return frame.checkValid; })) {
        textFrames.erase(beyond, textFrames.end());
    }
}

// Slots 1 to 4n - 1 hold the text and then the space fill. The text is 4n - 4 to 4n - 1
// bytes long, so at most three trailing spaces are fill; spaces typed at the end of a text
// cannot be told from the fill and go with it.
std::string ReassembleText(const std::vector<messages::HeardFrame>& textFrames) {
    std::string text;
    const std::size_t slots = kSlotsPerFrame * textFrames.size();
    for (std::size_t slot = 1; slot < slots; ++slot) {
        const auto& nibbles = textFrames[slot / kSlotsPerFrame].nibbles;
        const std::size_t position = 2 * (slot % kSlotsPerFrame);
        text.push_back(static_cast<char>(nibbles[position] | (nibbles[position + 1] << 4)));
    }
    for (int fill = 0; fill < 3 && !text.empty() && text.back() == kSpaceFill; ++fill) {
        text.pop_back();
    }
    return text;
}

}  // namespace

bool ContinuesChain(const std::vector<messages::HeardFrame>& frames,
                    const messages::HeardFrame& frame) {
    if (frames.empty()) return true;
    if (frames.size() == 1) {
        // The first text telegram, behind its header or, when the header was lost, in its place.
        return IsTextFrame(frame) && (IsShortTextHeader(frames[0]) || frame.checkValid);
    }
    const std::size_t heard = frames.size() - 1;
    const std::optional<std::size_t> base = SmallerCount(frames[1]);
    if (base && heard < *base) return true;
    if (base && heard >= *base + 8) return false;
    return IsTextFrame(frame) && (!base || frame.checkValid);
}

bool ChainMayGoOn(const std::vector<messages::HeardFrame>& frames) {
    if (frames.empty()) return false;
    if (frames.size() == 1) return IsShortTextHeader(frames[0]);
    if (!IsShortTextHeader(frames[0]) && !(frames[1].checkValid && IsTextFrame(frames[1])))
        return false;
    const std::optional<std::size_t> base = SmallerCount(frames[1]);
    return !base || frames.size() - 1 < *base + 8;
}

bool IsShortTextHeader(const messages::HeardFrame& frame) {
    return frame.nibbles[8] == air::kStatusShortTextOrFollowUp &&
           (frame.nibbles[9] & air::kShortTextFlags) == air::kShortTextFlags;
}

bool IsTextFrame(const messages::HeardFrame& frame) {
    return frame.nibbles[8] == air::kStatusShortTextOrFollowUp &&
           frame.nibbles[9] == air::kTextFrameFlags;
}

std::vector<messages::FmsMessage> AssembleFmsMessages(const HeardTransmission& transmission) {
    std::vector<messages::FmsMessage> messages;
    const auto& frames = transmission.frames;
    if (frames.empty()) return messages;

    messages::FmsMessage message;
    message.startSeconds = transmission.startSeconds;
    message.header = frames[0];
    if (transmission.followUpCut) {
        message.kind = messages::FmsMessageKind::kStatusWithFollowUp;
        message.followUpKey = transmission.followUpCells[0];
        message.followUpCode = static_cast<std::uint8_t>((transmission.followUpCells[1] << 4) |
                                                         transmission.followUpCells[2]);
        message.followUpClear = transmission.followUpClear;
        messages.push_back(message);
        return messages;
    }
    if (frames.size() >= 2 && (IsShortTextHeader(frames[0]) || IsTextFrame(frames[1]))) {
        message.kind = messages::FmsMessageKind::kShortText;
        message.textFrames.assign(frames.begin() + 1, frames.end());
        // Positions 8 and 9 of a text telegram are fixed, eight more bits that a frame read
        // out of noise must get right before it counts.
        for (messages::HeardFrame& frame : message.textFrames)
            frame.checkValid = frame.checkValid && IsTextFrame(frame);
        DropFramesBeyondTheCount(message.textFrames);
        message.countMatches = CountMatches(message.textFrames[0], message.textFrames.size());
        message.countOpen = CountOpen(message.textFrames[0], message.textFrames.size());
        message.text = ReassembleText(message.textFrames);
        messages.push_back(message);
        return messages;
    }
    const double frameSeconds = kFrameBits / air::kFmsBitsPerSecond;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        message.header = frames[i];
        message.startSeconds = transmission.startSeconds + static_cast<double>(i) * frameSeconds;
        messages.push_back(message);
    }
    return messages;
}

}  // namespace quorvel::receive::fms
