#include "cli/sound_output_options.h"

#include <cstring>

#include "cli/command_line.h"
#include "cli/error_report.h"
#include "cli/terminal.h"
#include "sound/replacing_file.h"

namespace quorvel::cli {

namespace {

constexpr char kStandardOutput[] = "-";

}  // namespace

void SoundOutputOptions::AddTo(CLI::App* command) {
    command->add_option(
        "-o,--output", m_outputFile,
        "Write FILE instead of TEMP.WAV and play nothing unless --play is given; - writes the "
        "WAVE bytes to standard output.");
    command->add_flag("--play", m_play, "Play the file given with -o as well.");
    command
        ->add_option("--play-device", m_playDevice,
                     "Play on this device: an ALSA device name on Linux (default \"default\"); "
                     "on Windows the first wave-out device whose name starts with NAME (see "
                     "--list-devices).")
        ->type_name("NAME");
    m_keying.AddTo(command);
}

Result<void> SoundOutputOptions::Fill(const CLI::App* command, sound::SoundOutput& output) {
    if (command->count("--output") > 0) {
        if (m_outputFile.empty()) return Error{"-o needs a file name"};
        if (m_outputFile == kStandardOutput && m_play)
            return Error{"--play cannot play standard output"};
        if (m_outputFile == kStandardOutput && IsTerminal(1)) {
            return Error{
                "-o - writes WAVE bytes, not for a terminal: send standard output into a "
                "file or a pipe (-o - > x.wav, -o - | aplay), or give -o FILE"};
        }
        output.fileName = m_outputFile;
        if (!m_play) output.player = nullptr;
    } else if (m_play) {
        return Error{"--play goes with -o"};
    }
    if (output.player && command->count("--play-device") > 0) {
        Result<std::unique_ptr<sound::SoundPlayer>> opened = sound::OpenSoundPlayer(m_playDevice);
        if (!opened) return Error{opened.error()};
        m_devicePlayer = std::move(*opened);
        output.player = m_devicePlayer.get();
    }
    if (output.player) {
        const Result<sound::SoundPlayer*> keyed = m_keying.Wrap(*output.player);
        if (!keyed) return Error{keyed.error()};
        output.player = *keyed;
    }
    return {};
}

Result<sound::SoundPlayer*> SoundOutputOptions::PlayerBesideCapture() {
    Result<std::unique_ptr<sound::SoundPlayer>> opened =
        sound::OpenSoundPlayerBesideCapture(m_playDevice.empty() ? "default" : m_playDevice);
    if (!opened) return Error{opened.error()};
    m_devicePlayer = std::move(*opened);
    return m_keying.Wrap(*m_devicePlayer);
}

int ReportSoundOutcome(const sound::SoundOutput& output, const sound::SoundResult& result) {
    if (result.fileError != 0) {
        ReportError("cannot write " + output.fileName + ": " +
                    sound::FileErrorText(result.fileError));
        return kExitFailure;
    }
    if (result.playback.outcome == sound::PlaybackResult::Outcome::kTimedOut) {
        ReportError("playback of " + output.fileName + " timed out: " + result.playback.reason);
        return kExitFailure;
    }
    if (!result.playback.Played()) {
        ReportError("playback of " + output.fileName + " failed: " + result.playback.reason);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace quorvel::cli
