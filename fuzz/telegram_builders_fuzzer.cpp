// Drives the telegram builders with arbitrary panel values and an arbitrary telegram
// buffer, a few calls in a row as key presses follow one another, and checks each call:
// it writes exactly its frames, every cell of them (two owners whose buffers start as
// complements must end alike there, and keep their own contents everywhere else), with
// the values refreshed once, and every frame it built is correct on the air.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "air/fms_air_format.h"
#include "fuzz/frame_properties.h"
#include "fuzz/fuzzing_owner.h"
#include "fuzz/property.h"
#include "panel/parse_hex_field.h"
#include "panel/telegram_builders.h"

namespace {

constexpr int kMaxCallsPerInput = 4;

enum class Builder { kStatus, kLocation, kShortText, kMaxValue = kShortText };

// Frame 0 as the status telegram must read for these values: BOS 3, country D, location,
// vehicle number, status and flags.
std::array<std::uint8_t, 10> ExpectedStatusPositions(const quorvel::FuzzingOwner& owner,
                                                     std::uint8_t status) {
    const quorvel::panel::PanelValues& v = owner.m_controls;
    const std::uint32_t ort = quorvel::panel::ParseHexField(v.m_strOrt);
    const std::uint32_t high = quorvel::panel::ParseHexField(v.m_strKfzHigh);
    const std::uint32_t low = quorvel::panel::ParseHexField(v.m_strKfzLow);
    const auto flags =
        static_cast<std::uint8_t>((v.m_bBK != 0 ? 1 : 0) | (owner.m_bToVehicle != 0 ? 2 : 0) |
                                  (v.m_bTKI1 != 0 ? 4 : 0) | (v.m_bTKI2 != 0 ? 8 : 0));
    return {3,
            0xD,
            quorvel::FirstFieldNibble(ort),
            quorvel::SecondFieldNibble(ort),
            quorvel::FirstFieldNibble(high),
            quorvel::SecondFieldNibble(high),
            quorvel::FirstFieldNibble(low),
            quorvel::SecondFieldNibble(low),
            status,
            flags};
}

std::array<std::uint8_t, 10> ExpectedLocationPositions(const quorvel::FuzzingOwner& owner,
                                                       std::uint8_t status) {
    const std::uint32_t code = quorvel::panel::ParseHexField(owner.m_controls.m_strOrtstasteCode);
    const auto land =
        static_cast<std::uint8_t>(quorvel::panel::ParseHexField(owner.m_controls.m_strLand) & 0xF);
    return {status,
            quorvel::FirstFieldNibble(code),
            quorvel::SecondFieldNibble(code),
            land,
            4,
            4,
            4,
            4,
            4,
            4};
}

void RequirePositions(const quorvel::air::TelegramBuffer& cells, int frame,
                      const std::array<std::uint8_t, 10>& expected, const char* property) {
    const quorvel::air::ConstTelegramFrame built = quorvel::air::FrameAt(cells, frame);
    quorvel::RequireProperty(std::equal(expected.begin(), expected.end(), built.begin()), property);
}

// The text telegrams carry the count slot, then the text's first 99 bytes one per slot,
// low nibble first, then spaces up to the end of frame n.
void RequireShortTextChain(const quorvel::air::TelegramBuffer& cells, const std::string& text,
                           int n) {
    const std::string_view sent =
        std::string_view(text).substr(0, quorvel::panel::kKurztextMaxChars);
    quorvel::RequireProperty(n == static_cast<int>(sent.size()) / 4 + 1,
                             "n = L div 4 + 1, L at most 99");
    quorvel::RequireProperty(cells[12] == ((n & 0xF) * 2) && cells[13] == (n >> 4), "count slot");
    for (int slot = 1; slot < 4 * n; ++slot) {
        const auto cell = static_cast<std::size_t>(12 * (1 + slot / 4) + 2 * (slot % 4));
        quorvel::RequireProperty(cells[cell] <= 0xF && cells[cell + 1] <= 0xF,
                                 "a text slot holds nibbles");
        const auto code = static_cast<std::uint8_t>(cells[cell] | (cells[cell + 1] << 4));
        const auto index = static_cast<std::size_t>(slot - 1);
        const auto expected = index < sent.size() ? static_cast<std::uint8_t>(sent[index]) : 0x20;
        quorvel::RequireProperty(code == expected, "text slot holds the text byte, then spaces");
    }
    for (int k = 1; k <= n; ++k) {
        const quorvel::air::ConstTelegramFrame frame = quorvel::air::FrameAt(cells, k);
        quorvel::RequireProperty(frame[8] == quorvel::air::kStatusShortTextOrFollowUp &&
                                     frame[9] == quorvel::air::kTextFrameFlags,
                                 "text telegram carries 0xA and 0xE");
    }
}

// Runs one builder on both owners; returns the number of frames it wrote.
int RunBuilder(Builder builder, std::uint8_t status, quorvel::FuzzingOwner& owner) {
    switch (builder) {
        case Builder::kStatus:
            quorvel::RequireProperty(quorvel::panel::BuildStatusTelegram(owner, status) == 1,
                                     "status builder returns 1");
            return 1;
        case Builder::kLocation:
            quorvel::RequireProperty(quorvel::panel::BuildLocationTelegram(owner, status) == 1,
                                     "location builder returns 1");
            return 1;
        case Builder::kShortText: {
            const int n = quorvel::panel::BuildShortTextTelegrams(owner);
            quorvel::RequireProperty(n >= 1 && n <= 25, "short text gives 1 to 25 text telegrams");
            return n + 1;
        }
    }
    return 0;
}

void CheckOneCall(FuzzedDataProvider& data, quorvel::FuzzingOwner& owner,
                  quorvel::FuzzingOwner& complement) {
    const auto builder = data.ConsumeEnum<Builder>();
    const auto status = data.ConsumeIntegralInRange<std::uint8_t>(0, 15);
    quorvel::ConsumeOwnerState(data, owner);
    complement.m_controls = owner.m_controls;
    complement.m_values = owner.m_values;
    complement.m_bToVehicle = owner.m_bToVehicle;
    complement.m_refreshResult = owner.m_refreshResult;
    owner.m_refreshCount = complement.m_refreshCount = 0;

    const quorvel::air::TelegramBuffer before = owner.m_telegrams;
    const quorvel::air::TelegramBuffer complementBefore = complement.m_telegrams;
    const int frames = RunBuilder(builder, status, owner);
    quorvel::RequireProperty(RunBuilder(builder, status, complement) == frames,
                             "same values, same frames");

    const std::size_t first = builder == Builder::kLocation ? 12 : 0;
    const std::size_t end = first + 12 * static_cast<std::size_t>(frames);
    for (std::size_t cell = 0; cell < quorvel::air::kTelegramBufferCells; ++cell) {
        if (cell >= first && cell < end) {
            quorvel::RequireProperty(owner.m_telegrams[cell] == complement.m_telegrams[cell],
                                     "every cell of a built frame is written");
        } else {
            quorvel::RequireProperty(owner.m_telegrams[cell] == before[cell] &&
                                         complement.m_telegrams[cell] == complementBefore[cell],
                                     "no cell outside the built frames is written");
        }
    }
    quorvel::RequireProperty(owner.m_refreshCount == 1,
                             "the values are refreshed once per builder");
    quorvel::RequireProperty(owner.m_lampCalls.empty(), "builders leave the lamp alone");

    const quorvel::air::TelegramBuffer& cells = owner.m_telegrams;
    const int firstFrame = static_cast<int>(first / 12);
    for (int k = firstFrame; k < firstFrame + frames; ++k) {
        quorvel::RequireProperty(quorvel::FrameCheckHolds(quorvel::air::FrameAt(cells, k)),
                                 "check nibbles of every built frame");
    }
    switch (builder) {
        case Builder::kStatus:
            RequirePositions(cells, 0, ExpectedStatusPositions(owner, status), "status telegram");
            break;
        case Builder::kLocation:
            RequirePositions(cells, 1, ExpectedLocationPositions(owner, status),
                             "follow-up telegram");
            break;
        case Builder::kShortText: {
            std::array<std::uint8_t, 10> header =
                ExpectedStatusPositions(owner, quorvel::air::kStatusShortTextOrFollowUp);
            header[9] = static_cast<std::uint8_t>(header[9] | quorvel::air::kShortTextFlags);
            RequirePositions(cells, 0, header, "short-text header");
            RequireShortTextChain(cells, owner.m_controls.m_strKurztext, frames - 1);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    quorvel::FuzzingOwner owner;
    quorvel::FuzzingOwner complement;
    // The buffer is never cleared: it starts with any contents, here a pseudo-random run
    // from a seed the input gives (a linear congruential generator).
    std::uint32_t state = data.ConsumeIntegral<std::uint32_t>();
    for (std::size_t cell = 0; cell < quorvel::air::kTelegramBufferCells; ++cell) {
        state = state * 1664525u + 1013904223u;
        owner.m_telegrams[cell] = static_cast<std::uint8_t>(state >> 24);
        complement.m_telegrams[cell] = static_cast<std::uint8_t>(~owner.m_telegrams[cell]);
    }
    for (int call = 0; call < kMaxCallsPerInput && data.remaining_bytes() > 0; ++call) {
        CheckOneCall(data, owner, complement);
    }
    return 0;
}
