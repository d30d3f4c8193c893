#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "base/result.h"
#include "cli/keying_options.h"
#include "sound/sound_output.h"

namespace quorvel::cli {

// The options -o and --play that every command making a signal has, the keying of a
// transmitter while it plays, and the report of how writing and playing went.
class SoundOutputOptions {
public:
    // Adds -o FILE, --play and the keying options to `command`; several commands may share
    // one set.
    void AddTo(CLI::App* command);

    // Sets up `output` as the options given to `command` say: TEMP.WAV and played by
    // default, or FILE and played only with --play. Fails for an empty name, --play with
    // standard output, --play without -o, a --play-device that cannot be had or a --ptt
    // that names no key.
    Result<void> Fill(const CLI::App* command, sound::SoundOutput& output);

    // For a command that listens while it plays: a player on the --play-device (or the
    // default) that plays in this process, keyed as the options say. Fails when it cannot
    // be opened.
    Result<sound::SoundPlayer*> PlayerBesideCapture();
    double LeadSeconds() const { return m_keying.LeadSeconds(); }

private:
    std::string m_playDevice;
    std::unique_ptr<sound::SoundPlayer> m_devicePlayer;
    KeyingOptions m_keying;
    std::string m_outputFile;
    bool m_play = false;
};

// Reports a failed write or playback of the signal sent to `output`; returns the exit code.
int ReportSoundOutcome(const sound::SoundOutput& output, const sound::SoundResult& result);

}  // namespace quorvel::cli
