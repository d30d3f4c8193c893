#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "panel_values.h"
#include "sound_output_options.h"

// The commands status, text and alarm: the panel's keys, with the panel's fields as options.
class SignalCommands {
public:
    explicit SignalCommands(CLI::App& app);

    // True when one of these commands was given on the command line.
    bool Parsed() const;

    // Checks the entries as the panel's fields would hold them, makes the signal, writes it
    // and plays it as the options say; returns the exit code.
    int Run();

private:
    // The vehicle number as one entry: the panel's two fields of two characters each.
    static std::string DefaultVehicle();
    void AddPanelOptions(CLI::App* command);
    CLI::App* ParsedCommand() const;
    bool FillPanelValues(PanelValues& values, std::string& error) const;

    CLI::App* m_statusCommand = nullptr;
    CLI::App* m_textCommand = nullptr;
    CLI::App* m_alarmCommand = nullptr;

    std::string m_statusKey;
    std::string m_text;
    std::string m_alarmNumber;
    bool m_standard = false;

    // The panel's start-up entries.
    std::string m_location = PanelValues{}.m_strOrt;
    std::string m_vehicle = DefaultVehicle();
    bool m_toVehicle = false;
    bool m_noBk = false;
    bool m_noTki1 = false;
    bool m_noTki2 = false;
    std::string m_followUpCode;

    SoundOutputOptions m_soundOutput;
};
