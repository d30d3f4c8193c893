// Every signal must also decode in the public decoder multimon-ng (from the distribution),
// to exactly the RIC, function and text sent. The recording it reads is what quorvel-cli
// writes at 44.1 kHz, halved to its 22050 Hz by averaging pairs of samples.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "samples/pocsag_baseband.h"
#include "telegram/pocsag_transmission.h"
#include "tests/pocsag/pocsag_signals.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

using Type = messages::PocsagMessageType;

constexpr std::uint32_t kMultimonRate = 22050;

// One call as read from a line of decoder output; text stays empty when the line carries none, as
// for a tone-only call.
struct HeardCall {
    int bitRate = 0;
    std::uint32_t ric = 0;
    int function = 0;
    std::string text;
};

// Returns what the command writes to standard output. If the pipe cannot be opened the result is
// empty, which the test then meets as a wrong number of calls.
std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    pclose(pipe);
    return output;
}

// The calls multimon-ng prints for the raw file, its text read as `mode` ("alpha" or
// "numeric"). It shows the fill of a text as <EOT> and of digits as spaces, and the last
// two numeric specials as brackets; these are taken back to what was sent.
std::vector<HeardCall> Multimon(const std::filesystem::path& raw, bool inverted, const char* mode) {
    // All three rates are enabled in one run, so the decoder has to find the rate itself. The
    // German character set is needed for the umlauts, and standard error is dropped so that it
    // does not mix with the test output.
    const std::string command = std::string("multimon-ng -q -c -a POCSAG512 -a POCSAG1200 ") +
                                "-a POCSAG2400 -C DE -f " + mode + (inverted ? " -i" : "") +
                                " -t raw '" + raw.string() + "' 2>/dev/null";
    std::vector<HeardCall> calls;
    std::istringstream lines(Run(command));
    std::string line;
    const std::string alphaLabel = "Alpha:   ";
    const std::string numericLabel = "Numeric: ";
    while (std::getline(lines, line)) {
        HeardCall call;
        // Only a line that yields all three numbers is a call; other output is skipped.
        if (std::sscanf(line.c_str(), "POCSAG%d: Address: %u Function: %d", &call.bitRate,
                        &call.ric, &call.function) != 3) {
            continue;
        }
        // The label includes its padding, so the text starts right behind it. Spaces at its end
        // are kept, because Text(80) ends in one.
        if (const std::size_t at = line.find(alphaLabel); at != std::string::npos) {
            call.text = line.substr(at + alphaLabel.size());
            while (call.text.ends_with("<EOT>")) call.text.resize(call.text.size() - 5);
        } else if (const std::size_t at2 = line.find(numericLabel); at2 != std::string::npos) {
            call.text = line.substr(at2 + numericLabel.size());
            // For a text of nothing but spaces find_last_not_of returns npos, and npos + 1 wraps
            // to 0, so the whole text is erased. An empty numeric call therefore compares equal.
            call.text.erase(call.text.find_last_not_of(' ') + 1);
            for (char& c : call.text) c = c == ']' ? ')' : c == '[' ? '(' : c;
        }
        // Calls without a text are kept too, so that positions match those of the calls sent.
        calls.push_back(call);
    }
    return calls;
}

// Turns unsigned 8-bit samples centred on 128 into signed 16-bit ones at half the rate. The file
// is closed on return, so its content is written out before the decoder opens it.
void WriteMultimonRaw(const std::vector<std::uint8_t>& samples, const std::filesystem::path& raw) {
    std::ofstream file(raw, std::ios::binary);
    // Testing i + 1 drops an odd last sample and copes with an empty vector.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        // The sum is not halved; the factor 100 takes that into account. Two samples of 248 give
        // 240 and so 24000, and even two of 0 give -25600, which still fits 16 bits.
        const int sum = samples[i] + samples[i + 1] - 2 * 128;
        const auto value = static_cast<std::int16_t>(sum * 100);  // +-24000 of 32767
        // Low byte first whatever the host's byte order: 24000 is 0x5DC0 and goes out as C0, 5D.
        const char bytes[2] = {static_cast<char>(value & 0xFF),
                               static_cast<char>((value >> 8) & 0xFF)};
        file.write(bytes, 2);
    }
}

struct Transmission {
    std::string name;
    std::vector<messages::PocsagCall> calls;
};

class MultimonDecodes : public testing::TestWithParam<Transmission> {};

TEST_P(MultimonDecodes, EveryCallAsSentAtEveryRateAndPolarity) {
    const std::vector<messages::PocsagCall>& sent = GetParam().calls;
    const std::vector<std::uint32_t> codewords = PocsagCodewords(sent);
    ScopedWorkDirectory directory;
    const std::filesystem::path raw = directory.Path() / "signal.raw";
    for (const int bitRate : air::kPocsagBitRates) {
        for (const bool inverted : {false, true}) {
            SCOPED_TRACE(std::to_string(bitRate) + (inverted ? " inverted" : ""));
            const auto samples =
                samples::RenderPocsagBaseband(codewords, {bitRate, 44100, inverted});
            ASSERT_TRUE(samples);
            WriteMultimonRaw(*samples, raw);
            // The text mode holds for a whole run, while a transmission may mix types, so each
            // recording is decoded twice and every call is compared with the run that suits it.
            // Tone-only calls are taken from the alpha run.
            const std::vector<HeardCall> alpha = Multimon(raw, inverted, "alpha");
            const std::vector<HeardCall> numeric = Multimon(raw, inverted, "numeric");
            // These stop the test on a mismatch, because the loop below indexes both lists by the
            // calls sent.
            ASSERT_EQ(alpha.size(), sent.size());
            ASSERT_EQ(numeric.size(), sent.size());
            for (std::size_t i = 0; i < sent.size(); ++i) {
                const HeardCall& heard = sent[i].type == Type::kNumeric ? numeric[i] : alpha[i];
                EXPECT_EQ(heard.bitRate, bitRate) << i;
                EXPECT_EQ(heard.ric, sent[i].ric) << i;
                EXPECT_EQ(heard.function, sent[i].function) << i;
                EXPECT_EQ(heard.text, sent[i].text) << i;
            }
        }
    }
}

// Length counts characters, not bytes. The pattern has 56 characters and repeats, so Text(57) is
// the whole pattern plus a "B".
std::string Text(std::size_t length) {
    const std::string pattern =
        "Brand 3, Sch\xC3\xBCtzenstra\xC3\x9F"
        "e 7 (\xC3\x84rztehaus) - GR\xC3\x96\xC3\x9F"
        "ER EINSATZ?!";
    std::string text;
    std::size_t characters = 0;
    for (std::size_t i = 0; characters < length; ++i) {
        const auto byte = static_cast<unsigned char>(pattern[i % pattern.size()]);
        text += pattern[i % pattern.size()];
        // ASCII bytes are counted here and the lead byte of a two-byte character below;
        // continuation bytes count in neither, so an umlaut is one character.
        if ((byte & 0xC0) != 0x80 && (byte & 0xE0) != 0xC0) ++characters;
        if ((byte & 0xE0) == 0xC0) ++characters;
    }
    return text;
}

// The lengths sit at codeword edges: at 7 bits a character and 20 a codeword, 20 characters fill
// seven codewords exactly, while 19 and 39 leave 7 bits over and 57 leaves one. Eleven digits,
// five to a codeword, run into a third. RICs 1000000 to 1000007 have the low three bits 0 to 7,
// one for each frame.
INSTANTIATE_TEST_SUITE_P(
    Table, MultimonDecodes,
    testing::Values(
        Transmission{"LowestRicEmptyText", {{0, 0, Type::kAlphanumeric, ""}}},
        Transmission{"HighestRicLongestText", {{2097151, 3, Type::kAlphanumeric, Text(80)}}},
        Transmission{"ToneOnly", {{1234567, 1, Type::kToneOnly, ""}}},
        Transmission{"NumericSpecials", {{1234566, 2, Type::kNumeric, "0123456789 U-()"}}},
        // Every frame, every sub-address, every type and texts across codeword and batch
        // ends, as a control centre sends an alarm to several pagers.
        Transmission{"EveryFrame",
                     {{1000000, 0, Type::kAlphanumeric, Text(1)},
                      {1000001, 1, Type::kNumeric, "112"},
                      {1000002, 2, Type::kToneOnly, ""},
                      {1000003, 3, Type::kAlphanumeric, Text(19)},
                      {1000004, 0, Type::kAlphanumeric, Text(20)},
                      {1000005, 1, Type::kNumeric, ""},
                      {1000006, 2, Type::kAlphanumeric, Text(39)},
                      {1000007, 3, Type::kNumeric, "12345678901"},
                      {1000007, 0, Type::kToneOnly, ""},
                      {1000000, 3, Type::kAlphanumeric, Text(57)}}}),
    CaseName{});

}  // namespace

}  // namespace quorvel
