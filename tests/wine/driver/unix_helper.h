#pragma once

#include <string>
#include <vector>

namespace quorvel {

// Runs tests/wine/unix-helper.sh (a Unix program, which Wine starts natively) and waits
// until it reports OUT.done. Returns whether OUT exists then.
bool RunUnixHelper(const std::vector<std::string>& arguments, const std::string& out);

// A recording of everything played into the null sink, from the moment the constructor
// returns until Stop.
class MonitorRecording {
public:
    explicit MonitorRecording(std::string path);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    bool Started() const { return m_started; }
    // Samples recorded so far: their number, and the samples themselves.
    std::size_t SampleCount() const;
    std::vector<short> Snapshot() const;
    // Waits until `count` samples are in; false at the deadline or when the recorder ended.
    bool WaitForSamples(std::size_t count) const;
    // What the recorder and the sound server are doing now, for a failure message.
    std::string State() const;
    // Ends the recording and returns its samples (16-bit signed, mono, 44.1 kHz).
    std::vector<short> Stop();

private:
    std::string m_path;
    bool m_started = false;
    bool m_stopped = false;
};

}  // namespace quorvel
