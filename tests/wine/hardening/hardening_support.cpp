/*
 * Runs outside programs for the hardening tests and turns their results into values the tests can
 * compare. Fault chores and the start of a sound server both go through RunFaultHelper, which
 * passes a fresh status file along and reads the verdict from its first line. After that, a sound
 * server is steered by marker files in its directory: one is written here to end it, the other is
 * awaited as proof that it has gone. CliWrites produces the reference WAVE bytes, and
 * HeardOnlyOnce matches a recording against such bytes piece by piece.
 */
#include "tests/wine/hardening/hardening_support.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "tests/wine/driver/polling.h"
#include "tests/wine/driver/signal_files.h"
#include "tests/wine/driver/test_paths.h"
#include "tests/wine/driver/unix_helper.h"
#include "tests/wine/driver/wine_paths.h"

namespace quorvel {

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A file that cannot be opened gives an empty line, which RunFaultHelper counts as neither done
// nor skipped.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A status file of its own for each chore, outside every directory a test mounts over.
std::string NextStatusFile() {
    // The process id keeps concurrent test programs apart and the counter keeps the chores of one
    // program apart, so no chore reads the verdict of another.
    static std::atomic<int> counter{0};
    const std::filesystem::path directory = std::filesystem::path(kWorkRoot) / "fault-helper";
    std::filesystem::create_directories(directory);
    return (directory /
            ("chore-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)))
        .string();
}

// The rules by which the program's start-up splits its command line: a run of backslashes
// is literal unless a quote follows, where each pair gives one backslash.
std::wstring QuotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows their meaning. One backslash
        // before a quote becomes 2 * 1 + 1 = 3, the last of which escapes the quote; before a
        // letter it stays one.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows here, so trailing backslashes are doubled; otherwise the last one
    // would escape that quote and the next argument would run into this one.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

}  // namespace

std::string UnixPath(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

HelperResult RunFaultHelper(const std::vector<std::string>& arguments) {
    const std::string status = UnixPath(NextStatusFile());
    std::vector<std::string> withStatus;
    for (const std::string& argument : arguments) withStatus.push_back(UnixPath(argument));
    // The status file goes second, after the chore's name: {"unmount", path} becomes {"unmount",
    // status, path}. The caller must therefore pass at least the name.
    withStatus.insert(withStatus.begin() + 1, status);
    HelperResult result;
    // On this path both flags stay false, so a helper that hangs fails the test instead of
    // skipping it.
    if (!RunUnixHelper(withStatus, status)) {
        result.message = "the fault helper did not finish: " + arguments.front();
        return result;
    }
    result.message = ReadLine(status);
    result.ok = result.message == "ok";
    result.skipped = result.message.rfind("skip", 0) == 0;
    return result;
}

std::string OwnSoundServerSocket() {
    char address[512] = {};
    const DWORD length = GetEnvironmentVariableA("PULSE_SERVER", address, sizeof address);
    // The call returns 0 for an unset variable and the needed size for a value that does not fit;
    // both end as an empty string here.
    const std::string value(address, length < sizeof address ? length : 0);
    const std::string scheme = "unix:";
    return value.rfind(scheme, 0) == 0 ? value.substr(scheme.size()) : std::string();
}

OwnSoundServer::OwnSoundServer(const std::string& directory, std::chrono::seconds lifetime,
                               bool vanishOnPlayback)
    : m_directory(UnixPath(directory)) {
    std::filesystem::create_directories(directory);
    std::vector<std::string> arguments = {"pulse", directory, OwnSoundServerSocket(),
                                          std::to_string(lifetime.count())};
    if (vanishOnPlayback) arguments.push_back("vanish");
    // Without a socket address the helper is not run at all. A skipped chore also leaves the
    // server not started.
    m_started = !OwnSoundServerSocket().empty() && RunFaultHelper(arguments).ok;
}

OwnSoundServer::~OwnSoundServer() {
    if (m_started) Stop();
}

bool OwnSoundServer::Stop() {
    // The temporary stream closes at the end of this statement, so the stop file is complete
    // before the wait begins.
    std::ofstream(m_directory + "/stop").put('\n');
    return WaitUntilGone();
}

bool OwnSoundServer::WaitUntilGone() const {
    return WaitUntil([&] { return Exists(m_directory + "/vanished"); });
}

std::vector<std::uint8_t> CliWrites(std::vector<std::string> arguments,
                                    const std::string& outFile) {
    arguments.insert(arguments.end(), {"-o", outFile});
    std::wstring commandLine = QuotedArgument(WindowsPath(kCliExe));
    for (const std::string& argument : arguments)
        commandLine += L" " + QuotedArgument(Widen(argument));
    // Callers reuse output names, so an older file is removed first and cannot pass for this run's
    // result.
    std::error_code ignored;
    std::filesystem::remove(outFile, ignored);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return {};
    }
    // Starting from 1 makes a run that outlasts the 60 seconds count as failed.
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode == 0 ? ReadFileBytes(outFile) : std::vector<std::uint8_t>{};
}

std::string HeardOnlyOnce(const std::vector<short>& recording,
                          const std::vector<std::uint8_t>& waveFile) {
    // The telegrams hold no run of silence this long; the sink's gaps, and the player's
    // fill where it fell behind or after the end, are longer.
    constexpr std::size_t kGapSamples = 16;
    const std::vector<short> expected = ExpectedMonitorSamples(waveFile);

    std::size_t heard = 0, nextOffset = 0;
    for (std::size_t start = NextSound(recording, 0); start < recording.size();) {
        std::size_t end = start, quiet = 0;
        while (end < recording.size() && quiet < kGapSamples) {
            quiet = IsSilenceOrFill(recording[end]) ? quiet + 1 : 0;
            ++end;
        }
        // The piece ends at its last sounding sample: 100 samples of sound and 16 quiet ones stop
        // the scan at start + 116, and this takes it back to start + 100. Shorter quiet runs stay
        // inside the piece and must match the file too.
        end -= quiet;
        const std::size_t length = end - start;
        // Where in the file this piece was played from: after the pieces before it.
        std::size_t offset = nextOffset;
        // The search only moves forward, and file samples it passes over count as lost. If a piece
        // of 1000 samples matches at offset 40, the next may match from 1040 on, so a repeat of
        // the same sound finds no place. Running out of offsets leaves offset + length beyond the
        // file's end, which the check below reports.
        for (; offset + length <= expected.size(); ++offset) {
            if (std::equal(recording.begin() + static_cast<std::ptrdiff_t>(start),
                           recording.begin() + static_cast<std::ptrdiff_t>(end),
                           expected.begin() + static_cast<std::ptrdiff_t>(offset))) {
                break;
            }
        }
        if (offset + length > expected.size()) {
            return "a sound of " + std::to_string(length) + " samples at sample " +
                   std::to_string(start) + " is no part of the file after what was heard before";
        }
        heard += length;
        nextOffset = offset + length;
        start = NextSound(recording, end);
    }
    // The start of a stream and its last period may be lost, but most of it is heard.
    if (2 * heard < expected.size()) {
        return "only " + std::to_string(heard) + " of " + std::to_string(expected.size()) +
               " samples were heard";
    }
    return {};
}

wchar_t Cp1252Character(unsigned char code) {
    // Stays 0 if the conversion fails. Byte 0x80, for example, gives the euro sign, U+20AC.
    wchar_t character = 0;
    MultiByteToWideChar(1252, 0, reinterpret_cast<const char*>(&code), 1, &character, 1);
    return character;
}

void PostClick(HWND panel, int controlId) {
    // Carries what a real button sends to its parent: the control's id in the low word, the
    // notification in the high word and the button's own handle.
    PostMessageW(panel, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(panel, controlId)));
}

}  // namespace quorvel
