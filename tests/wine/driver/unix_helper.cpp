/*
 * Starts the helper script through /bin/sh and follows its progress through marker files beside
 * the output path. A one-off run waits for .done; a recording waits for .started, and Stop later
 * writes .stop and waits for .done. The samples are read from the recording's file, while it grows
 * or after its end.
 */
#include "tests/wine/driver/unix_helper.h"

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "tests/wine/driver/polling.h"
#include "tests/wine/driver/process_start.h"
#include "tests/wine/driver/test_paths.h"

namespace quorvel {

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

bool StartUnixHelper(const std::vector<std::string>& arguments) {
    std::vector<std::string> shellArguments{kUnixHelper};
    shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
    PROCESS_INFORMATION process;
    if (!StartProcess("/bin/sh", shellArguments, process)) return false;
    // A Unix child cannot be waited for through its handle; it reports through files.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

bool RunUnixHelper(const std::vector<std::string>& arguments, const std::string& out) {
    std::error_code ignored;
    // A .done left by an earlier run would end the wait below at once.
    std::filesystem::remove(out + ".done", ignored);
    if (!StartUnixHelper(arguments)) return false;
    return WaitUntil([&] { return Exists(out + ".done"); }) && Exists(out);
}

MonitorRecording::MonitorRecording(std::string path) : m_path(std::move(path)) {
    std::error_code ignored;
    std::filesystem::remove(m_path + ".done", ignored);
    std::filesystem::remove(m_path + ".ended", ignored);
    // Without .started before the deadline m_started stays false, and the destructor then does not
    // call Stop.
    m_started = StartUnixHelper({"record", m_path}) &&
                WaitUntil([&] { return Exists(m_path + ".started"); });
}

MonitorRecording::~MonitorRecording() {
    if (m_started && !m_stopped) Stop();
}

std::size_t MonitorRecording::SampleCount() const {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(m_path, error);
    // Two bytes make a sample; a half-written one at the end is not counted.
    return error ? 0 : static_cast<std::size_t>(bytes / 2);
}

bool MonitorRecording::WaitForSamples(std::size_t count) const {
    // The .ended marker stops the wait early, so the count is checked once more for the result.
    return WaitUntil([&] { return SampleCount() >= count || Exists(m_path + ".ended"); }) &&
           SampleCount() >= count;
}

std::string MonitorRecording::State() const {
    const std::string out = m_path + ".state";
    if (!RunUnixHelper({"recorder-state", out, m_path}, out)) return "no state of the recorder";
    std::ifstream in(out);
    return "\n" + std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<short> MonitorRecording::Stop() {
    // Set first, so that the destructor does not stop the recording a second time.
    m_stopped = true;
    std::ofstream(m_path + ".stop").put('\n');
    // A missed deadline is not reported: the samples in the file by then are returned.
    WaitUntil([&] { return Exists(m_path + ".done"); });
    return Snapshot();
}

std::vector<short> MonitorRecording::Snapshot() const {
    std::ifstream in(m_path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<short> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Low byte first: 0x00, 0x80 give 0x8000, which is -32768 as a short.
        samples[i] = static_cast<short>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

}  // namespace quorvel
