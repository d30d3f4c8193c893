// The files the keys write, pinned by their CRC-32s: every status key in both directions
// and with a location follow-up, and short texts across the frame boundaries up to the
// longest. tools/compare-signal-files.sh compares two builds over many more.
#include <gtest/gtest.h>

#include <string>

#include "panel/detached_panel.h"
#include "panel/panel_commands.h"
#include "tests/support/known_signal_files.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

class SignalFiles : public testing::Test {
protected:
    SignalFiles() { output.player = nullptr; }

    std::vector<std::uint8_t> Written(const sound::SoundResult& result) const {
        EXPECT_EQ(result.fileError, 0);
        return ReadFileBytes(output.fileName);
    }

    ScopedWorkDirectory directory;
    sound::SoundOutput output;
};

TEST_F(SignalFiles, EveryStatusKeyInBothDirectionsAndWithFollowUp) {
    for (const StatusKeyFiles& k : kStatusKeyFiles) {
        SCOPED_TRACE("key " + std::to_string(k.key));
        panel::DetachedPanel panel;
        const std::vector<std::uint8_t> toControlCentre =
            Written(panel::SendStatus(panel, k.key, output));
        panel.m_bToVehicle = 1;
        const std::vector<std::uint8_t> toVehicle =
            Written(panel::SendStatus(panel, k.key, output));
        panel.m_bToVehicle = 0;
        panel.m_values.m_bOrtstaste = 1;
        panel.m_values.m_strOrtstasteCode = "3C";
        const std::vector<std::uint8_t> followUp = Written(panel::SendStatus(panel, k.key, output));

        EXPECT_EQ(toControlCentre.size(), kStatusFileBytes);
        EXPECT_EQ(Crc32(toControlCentre), k.toControlCentre);
        EXPECT_EQ(Crc32(toVehicle), k.toVehicle);
        EXPECT_EQ(followUp.size(), kFollowUpFileBytes);
        EXPECT_EQ(Crc32(followUp), k.followUp3C);
    }
}

TEST_F(SignalFiles, ShortTextsUpToTheLongest) {
    const std::string words =
        "Alle Fahrzeuge: Einsatz Hauptstr. 12, Brand 2. OG! Rueckmeldung an Leitstelle 0123456789";
    struct TextFile {
        std::size_t length;
        std::uintmax_t size;
        std::uint32_t crc;
    };
    // Four characters to a text telegram; the fifth character here is a space, as the fill is.
    for (const TextFile t : {TextFile{0, 4307, 0x187F65FC}, TextFile{1, 4307, 0xB5ECC788},
                             TextFile{3, 4307, 0xB2CBA6FD}, TextFile{4, 6071, 0xF4B798D5},
                             TextFile{5, 6071, 0xF4B798D5}, TextFile{98, 46643, 0xB84B3ED1},
                             TextFile{99, 46643, 0x5F50C1AD}}) {
        SCOPED_TRACE(std::to_string(t.length) + " characters");
        panel::DetachedPanel panel;
        panel.m_values.m_strKurztext = (words + words).substr(0, t.length);
        const std::vector<std::uint8_t> file = Written(panel::SendShortText(panel, output));
        EXPECT_EQ(file.size(), t.size);
        EXPECT_EQ(Crc32(file), t.crc);
    }
    // Code page 1252 umlauts, in either direction: a short text always goes to the vehicle.
    for (const int toVehicle : {0, 1}) {
        panel::DetachedPanel panel;
        panel.m_bToVehicle = toVehicle;
        panel.m_values.m_strKurztext =
            "\xDC"
            "bung: Stra\xDF"
            "e gesperrt";
        const std::vector<std::uint8_t> file = Written(panel::SendShortText(panel, output));
        EXPECT_EQ(file.size(), 13127u);
        EXPECT_EQ(Crc32(file), 0x062AEA90u);
    }
}

}  // namespace

}  // namespace quorvel
