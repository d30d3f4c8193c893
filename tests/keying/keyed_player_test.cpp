// Keying at the seam: the modem-line calls a serial key makes, and the order of keying,
// playing and releasing, on every way a playback can end.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keying/keyed_player.h"
#include "keying/serial_key.h"

namespace quorvel {

namespace {

using Clock = std::chrono::steady_clock;

// Every call goes into one shared journal, in order, from whichever thread makes it.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<Clock::time_point> times;
    void Add(std::string call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
        times.push_back(Clock::now());
    }
};

class RecordedLines final : public ModemLines {
public:
    explicit RecordedLines(Journal& journal) : m_journal(journal) {}
    Result<void> Set(Line line, bool on) override {
        m_journal.Add(std::string(line == Line::kRts ? "RTS" : "DTR") + (on ? " on" : " off"));
        return {};
    }
    void SetInHaste(Line line, bool on) noexcept override {
        m_journal.Add(std::string("hasty ") + (line == Line::kRts ? "RTS" : "DTR") +
                      (on ? " on" : " off"));
    }

private:
    Journal& m_journal;
};

class RecordedKey final : public TransmitterKey {
public:
    RecordedKey(Journal& journal, std::string failOn = "") : m_journal(journal), m_failOn(failOn) {}
    Result<void> Set(bool keyed) override {
        const std::string call = keyed ? "key" : "release";
        m_journal.Add(call);
        if (call == m_failOn) return Error{"device gone"};
        return {};
    }
    void ReleaseInHaste() noexcept override { m_journal.Add("hasty release"); }
    std::string Name() const override { return "test port"; }

private:
    Journal& m_journal;
    std::string m_failOn;
};

// Plays for `seconds`, or until aborted.
class RecordedPlayer final : public sound::SoundPlayer {
public:
    RecordedPlayer(Journal& journal, sound::PlaybackResult result, double seconds = 0.0)
        : m_journal(journal), m_result(std::move(result)), m_seconds(seconds) {}
    sound::PlaybackResult Play(const std::vector<std::uint8_t>&) override {
        m_journal.Add("play");
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_changed.wait_for(lock, std::chrono::duration<double>(m_seconds),
                               [this] { return m_aborted; })) {
            m_aborted = false;
            m_journal.Add("aborted");
            return sound::PlaybackResult::Failed("cut short");
        }
        m_journal.Add("played");
        return m_result;
    }
    void Abort() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aborted = true;
        m_changed.notify_all();
    }

private:
    Journal& m_journal;
    sound::PlaybackResult m_result;
    double m_seconds;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_aborted = false;
};

double SecondsBetween(const Journal& journal, std::size_t from, std::size_t to) {
    return std::chrono::duration<double>(journal.times[to] - journal.times[from]).count();
}

TEST(SerialKey, DrivesTheLineItNames) {
    struct Case {
        ModemLines::Line line;
        bool inverted;
        const char* name;
        std::vector<std::string> calls;  // key, release, hasty release
    };
    const Case cases[] = {
        {ModemLines::Line::kRts,
         false,
         "serial /dev/ttyUSB0 RTS",
         {"RTS on", "RTS off", "hasty RTS off"}},
        {ModemLines::Line::kDtr,
         false,
         "serial /dev/ttyUSB0 DTR",
         {"DTR on", "DTR off", "hasty DTR off"}},
        {ModemLines::Line::kRts,
         true,
         "serial /dev/ttyUSB0 RTS inverted",
         {"RTS off", "RTS on", "hasty RTS on"}},
        {ModemLines::Line::kDtr,
         true,
         "serial /dev/ttyUSB0 DTR inverted",
         {"DTR off", "DTR on", "hasty DTR on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        SerialKey key(std::make_unique<RecordedLines>(journal), "/dev/ttyUSB0", c.line, c.inverted);
        EXPECT_TRUE(key.Set(true));
        EXPECT_TRUE(key.Set(false));
        key.ReleaseInHaste();
        EXPECT_EQ(journal.calls, c.calls);
        EXPECT_EQ(key.Name(), c.name);
    }
}

TEST(TransmitterKeySetting, ReadsEveryFormAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool valid;
        TransmitterKeySetting::Kind kind = TransmitterKeySetting::Kind::kNone;
        const char* port = "";
        const char* host = "";
        bool dtr = false;
        bool inverted = false;
    };
    using Kind = TransmitterKeySetting::Kind;
    const Case cases[] = {
        {"none", true, Kind::kNone, "", "", false, false},
        {"serial:/dev/ttyUSB0", true, Kind::kSerial, "/dev/ttyUSB0", "", false, false},
        {"serial:COM7:dtr", true, Kind::kSerial, "COM7", "", true, false},
        {"serial:COM7:rts:invert", true, Kind::kSerial, "COM7", "", false, true},
        {"serial:COM7:invert", true, Kind::kSerial, "COM7", "", false, true},
        {"rigctld", true, Kind::kRigctld, "4532", "127.0.0.1", false, false},
        {"rigctld:radio.local", true, Kind::kRigctld, "4532", "radio.local", false, false},
        {"rigctld:10.0.0.2:4600", true, Kind::kRigctld, "4600", "10.0.0.2", false, false},
        {"", false},
        {"none:x", false},
        {"serial", false},
        {"serial:", false},
        {"serial:COM1:cts", false},
        {"serial:COM1:invert:rts", false},
        {"serial:COM1:rts:dtr", false},
        {"rigctld:a:1:2", false},
        {"vox", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<TransmitterKeySetting> parsed = ParseTransmitterKeySetting(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (!c.valid) {
            EXPECT_FALSE(parsed.error().empty());
            continue;
        }
        const TransmitterKeySetting& setting = *parsed;
        EXPECT_EQ(setting.kind, c.kind);
        EXPECT_EQ(setting.port, c.port);
        EXPECT_EQ(setting.host, c.host);
        EXPECT_EQ(setting.dtr, c.dtr);
        EXPECT_EQ(setting.inverted, c.inverted);
    }
}

TEST(KeyedPlayer, KeysBeforeAndReleasesAfterEveryPlayback) {
    struct Case {
        const char* name;
        sound::PlaybackResult::Outcome played;
        const char* playReason;
        const char* keyFailsOn;
        std::vector<std::string> calls;
        sound::PlaybackResult::Outcome outcome;
        const char* reason;  // a part of it
    };
    using Outcome = sound::PlaybackResult::Outcome;
    const std::vector<std::string> played = {"key", "play", "played", "release"};
    const Case cases[] = {
        {"played", Outcome::kPlayed, "", "", played, Outcome::kPlayed, ""},
        {"playback failed", Outcome::kFailed, "device busy", "", played, Outcome::kFailed,
         "device busy"},
        {"timed out", Outcome::kTimedOut, "no end", "", played, Outcome::kTimedOut, "no end"},
        // Nothing goes on the air unkeyed, and a half-done key is released all the same.
        {"cannot key",
         Outcome::kPlayed,
         "",
         "key",
         {"key", "release"},
         Outcome::kFailed,
         "cannot key the transmitter through test port: device gone"},
        {"cannot release", Outcome::kPlayed, "", "release", played, Outcome::kFailed,
         "the transmitter keyed through test port could not be released: device gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        RecordedPlayer player(journal, sound::PlaybackResult{c.played, c.playReason});
        KeyedPlayer keyed(player, std::make_unique<RecordedKey>(journal, c.keyFailsOn),
                          {0.05, 0.03, 30.0});
        const sound::PlaybackResult result = keyed.Play({});
        EXPECT_EQ(journal.calls, c.calls);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        if (c.calls.size() == 4) {
            // The lead and the tail are the least the transmitter is keyed around the sound.
            EXPECT_GE(SecondsBetween(journal, 0, 1), 0.05);
            EXPECT_GE(SecondsBetween(journal, 2, 3), 0.03);
        }
    }
}

// The limit releases the transmitter and cuts the sound short: the command ends with the
// error then, not when the sound would have ended.
TEST(KeyedPlayer, TheKeyDownLimitReleasesDuringThePlayback) {
    Journal journal;
    RecordedPlayer player(journal, {}, 30.0);
    KeyedPlayer keyed(player, std::make_unique<RecordedKey>(journal), {0.0, 0.0, 0.1});
    const sound::PlaybackResult result = keyed.Play({});
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"key", "play", "release", "aborted"}));
    EXPECT_EQ(result.outcome, sound::PlaybackResult::Outcome::kFailed);
    EXPECT_EQ(result.reason, "the transmitter was keyed for --ptt-max 0.1 s and released");
    EXPECT_GE(SecondsBetween(journal, 0, 2), 0.1);

    // Reached during the lead: nothing is played.
    Journal early;
    RecordedPlayer unplayed(early, {});
    KeyedPlayer keyedLong(unplayed, std::make_unique<RecordedKey>(early), {5.0, 0.0, 0.1});
    EXPECT_FALSE(keyedLong.Play({}).Played());
    EXPECT_EQ(early.calls, (std::vector<std::string>{"key", "release"}));
}

TEST(KeyedPlayer, AHastyReleaseReachesTheKeyOnlyWhileKeyed) {
    Journal journal;
    class HastyPlayer final : public sound::SoundPlayer {
    public:
        explicit HastyPlayer(Journal& journal) : m_journal(journal) {}
        sound::PlaybackResult Play(const std::vector<std::uint8_t>&) override {
            m_journal.Add("play");
            ReleaseKeyedTransmitterInHaste();  // a signal arriving while the sound plays
            return {};
        }

    private:
        Journal& m_journal;
    } player(journal);
    KeyedPlayer keyed(player, std::make_unique<RecordedKey>(journal), {0.0, 0.0, 30.0});
    keyed.Play({});
    ReleaseKeyedTransmitterInHaste();  // after the end: nothing is keyed
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"key", "play", "hasty release", "release"}));
}

}  // namespace

}  // namespace quorvel
