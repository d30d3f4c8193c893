#include "keying/keyed_player.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quorvel {

namespace {

// The key of the transmission on the air, for the handlers that end the process.
std::atomic<TransmitterKey*> g_keyOnAir{nullptr};

std::chrono::steady_clock::duration Duration(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

void ReleaseKeyedTransmitterInHaste() noexcept {
    if (TransmitterKey* key = g_keyOnAir.load()) key->ReleaseInHaste();
}

KeyedPlayer::KeyedPlayer(sound::SoundPlayer& player, TransmitterKeySetting setting,
                         KeyingTimes times)
    : m_player(player), m_setting(std::move(setting)), m_times(times) {}

KeyedPlayer::KeyedPlayer(sound::SoundPlayer& player, std::unique_ptr<TransmitterKey> key,
                         KeyingTimes times)
    : m_player(player), m_key(std::move(key)), m_times(times) {}

bool KeyedPlayer::Hold(std::unique_lock<std::mutex>& lock, double seconds) {
    m_changed.wait_for(lock, Duration(seconds), [&] { return m_limitReached; });
    return !m_limitReached;
}

Result<void> KeyedPlayer::ReleaseOnce() {
    if (!m_keyed) return {};
    m_keyed = false;
    g_keyOnAir.store(nullptr);
    return m_key->Set(false);
}

sound::PlaybackResult KeyedPlayer::Play(const std::vector<std::uint8_t>& waveFile) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_limitReached = false;
    m_release = {};
    if (!m_key) {
        Result<std::unique_ptr<TransmitterKey>> opened = OpenTransmitterKey(m_setting);
        if (!opened)
            return sound::PlaybackResult::Failed("cannot key the transmitter: " + opened.error());
        m_key = std::move(*opened);
    }
    if (const Result<void> keyed = m_key->Set(true); !keyed) {
        // A key that failed half way may still hold the line: release it all the same.
        (void)m_key->Set(false);
        return sound::PlaybackResult::Failed("cannot key the transmitter through " + m_key->Name() +
                                             ": " + keyed.error());
    }
    m_keyed = true;
    g_keyOnAir.store(m_key.get());

    // The key-down limit is watched beside the playback: it releases the transmitter and
    // cuts the sound short, so that the command ends with the error at once.
    bool done = false;
    bool playing = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> watchLock(m_mutex);
        if (!m_changed.wait_for(watchLock, Duration(m_times.maxSeconds), [&] { return done; })) {
            m_limitReached = true;
            m_release = ReleaseOnce();
            if (playing) m_player.Abort();
            m_changed.notify_all();
        }
    });

    sound::PlaybackResult result;
    if (Hold(lock, m_times.leadSeconds)) {
        playing = true;
        lock.unlock();
        result = m_player.Play(waveFile);
        lock.lock();
        playing = false;
        Hold(lock, m_times.tailSeconds);
    }
    if (m_keyed) m_release = ReleaseOnce();
    done = true;
    m_changed.notify_all();
    lock.unlock();
    watch.join();
    lock.lock();

    if (!m_release) {
        return sound::PlaybackResult::Failed("the transmitter keyed through " + m_key->Name() +
                                             " could not be released: " + m_release.error());
    }
    if (m_limitReached) {
        return sound::PlaybackResult::Failed("the transmitter was keyed for --ptt-max " +
                                             Seconds(m_times.maxSeconds) + " s and released");
    }
    return result;
}

}  // namespace quorvel
