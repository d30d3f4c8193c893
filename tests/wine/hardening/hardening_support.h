#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// What the hardening tests need beyond the panel driver: the fault helper on the Unix side,
// a sound server of their own, exact command lines for quorvel-cli, and keys pressed without
// waiting for them.

// A path of the build as the Unix side needs it: paths joined by this runtime library
// carry backslashes.
std::string UnixPath(std::string path);

// The outcome of a chore of fault-helper.sh.
struct HelperResult {
    bool ok = false;
    bool skipped = false;
    std::string message;
};
HelperResult RunFaultHelper(const std::vector<std::string>& arguments);

// The sound server that the panels of this test program play to: the program runs with
// PULSE_SERVER pointing at a socket where at first no server answers (no sound device).
// Wine hands a program's Unix environment on to the programs it starts, not the Windows
// one, so the address cannot be changed from here for one panel; the server can be
// started and taken away, though.
std::string OwnSoundServerSocket();

// A PulseAudio server with one null sink on OwnSoundServerSocket(), run by the fault
// helper in the directory.
class OwnSoundServer {
public:
    // The server ends when Stop is called, after `lifetime` at the latest (in case the
    // driver dies), and with vanishOnPlayback as soon as a stream plays into it.
    OwnSoundServer(const std::string& directory, std::chrono::seconds lifetime,
                   bool vanishOnPlayback = false);
    ~OwnSoundServer();
    OwnSoundServer(const OwnSoundServer&) = delete;
    OwnSoundServer& operator=(const OwnSoundServer&) = delete;

    bool Started() const { return m_started; }
    // Ends the server (if it still runs) and returns once it has gone.
    bool Stop();
    bool WaitUntilGone() const;

private:
    std::string m_directory;
    bool m_started = false;
};

// Runs quorvel-cli with the arguments (UTF-8), quoted so that every character reaches it
// as given, and returns what it wrote to `outFile`, or nothing when it failed.
std::vector<std::uint8_t> CliWrites(std::vector<std::string> arguments, const std::string& outFile);

// Checks that a recording of the null sink's monitor holds the WAVE file's sound once and
// nothing else: every piece of sound in it is the next part of the file. The sink loses a
// few milliseconds at the start of a stream and may deliver the end of it after a gap, so
// pieces may be missing (half of the file at most) and gaps may lie between them; the
// player's fill (IsSilenceOrFill) is no sound of the file.
// Returns an empty string when so, else what was heard instead.
std::string HeardOnlyOnce(const std::vector<short>& recording,
                          const std::vector<std::uint8_t>& waveFile);

// Samples of the recording beyond the sound's end that `HeardOnlyOnce` needs.
inline constexpr std::size_t kRecordingTailSamples = 4410;

// The character that a code page 1252 byte stands for.
wchar_t Cp1252Character(unsigned char code);

// Posts the key's click and returns at once; the panel runs the command afterwards.
void PostClick(HWND panel, int controlId);

}  // namespace quorvel
