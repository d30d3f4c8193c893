#include "cli/signal_commands.h"

#include <cctype>
#include <iostream>
#include <optional>

#include "air/sample_format.h"
#include "cli/command_line.h"
#include "cli/error_report.h"
#include "cli/option_values.h"
#include "panel/alarm_commands.h"
#include "panel/detached_panel.h"
#include "panel/parse_hex_field.h"
#include "panel/telegram_builders.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kVehicleMaxChars = 2 * panel::kKfzHalfMaxChars;

// A key is one hex digit, read as the panel reads its hex fields.
std::optional<int> HexKeyValue(const std::string& key) {
    if (key.size() != 1 || !std::isxdigit(static_cast<unsigned char>(key[0]))) return std::nullopt;
    return static_cast<int>(panel::ParseHexField(key));
}

}  // namespace

std::string SignalCommands::DefaultVehicle() {
    const panel::PanelValues defaults;
    return defaults.m_strKfzHigh + defaults.m_strKfzLow;
}

bool SignalCommands::Given(const CLI::App* command) { return command && command->parsed(); }

SignalCommands::SignalCommands(CLI::App& app, const std::string& only) {
    if (only.empty() || only == "status") AddStatusCommand(app);
    if (only.empty() || only == "text") AddTextCommand(app);
    if (only.empty() || only == "alarm") AddAlarmCommand(app);
}

void SignalCommands::AddStatusCommand(CLI::App& app) {
    m_statusCommand = app.add_subcommand("status", "Send the FMS status telegram of a status key.");
    m_statusCommand->add_option("KEY", m_statusKey, "The status key pressed: one hex digit 0 to F.")
        ->required();
    AddAddressOptions(m_statusCommand, true);
    AddOutputOptions(m_statusCommand);
    m_statusCommand
        ->add_option("--follow-up", m_followUpCode,
                     "Send a location follow-up (\"Ortstaste\"), with the location key code "
                     "CODE, 1 or 2 hex digits (default empty).")
        ->expected(0, 1)
        ->type_name("[CODE]");
    m_statusCommand->add_flag(
        "--await-ack", m_awaitAck,
        "Listen while sending, as a vehicle does: repeat the status until the control centre "
        "acknowledges it; exit 0 when acknowledged, 1 when not.");
    m_statusCommand->add_option("--device", m_captureDevice,
                                "With --await-ack: the capture device to listen on (default "
                                "\"default\").");
    AddRetryOptions(m_statusCommand, m_retry);
}

void SignalCommands::AddTextCommand(CLI::App& app) {
    m_textCommand = app.add_subcommand(
        "text",
        "Send an FMS short text (\"!\"). A short text always goes towards the vehicle (\"zum "
        "Fahrzeug\") with TKI1 and TKI2 set, as the panel sends it.");
    m_textCommand->add_option("TEXT", m_text, "The short text, at most 99 characters.")->required();
    AddAddressOptions(m_textCommand, false);
    AddOutputOptions(m_textCommand);
}

void SignalCommands::AddAlarmCommand(CLI::App& app) {
    m_alarmCommand =
        app.add_subcommand("alarm",
                           "Send the five-tone call 7 1 NUMBER (ZVEI1 or another standard), with "
                           "--siren followed by a siren double tone.");
    m_alarmCommand->add_option(
        "NUMBER", m_alarmNumber,
        "The alarm number, 0 to 3 digits (default empty), or five digits for the whole call. "
        "As on the panel a shorter number is filled with zeros on the right: 7 sends "
        "7 1 7 0 0, 12 sends 7 1 1 2 0, 007 sends 7 1 0 0 7.");
    m_alarmCommand->add_flag("--standard", m_standard,
                             "Play twice (\"Standard\"); without it played once (\"Kurz\").");
    m_alarm.AddTo(m_alarmCommand);
    AddOutputOptions(m_alarmCommand);
}

void SignalCommands::AddAddressOptions(CLI::App* command, bool statusFlags) {
    command->add_option(
        "--location", m_location,
        "Location code, 1 or 2 hex digits (default " + panel::PanelValues{}.m_strOrt + ").");
    command->add_option("--vehicle", m_vehicle,
                        "Vehicle number, 1 to 4 hex digits (default " + DefaultVehicle() + ").");
    if (statusFlags) {
        command->add_flag("--to-vehicle", m_toVehicle,
                          "Direction \"zum Fahrzeug\" (default \"zur Leitstelle\").");
    }
    command->add_flag("--no-bk", m_noBk, "Clear the flag BK.");
    if (statusFlags) {
        command->add_flag("--no-tki1", m_noTki1, "Clear the flag TKI1.");
        command->add_flag("--no-tki2", m_noTki2, "Clear the flag TKI2.");
    }
    command->add_option("--bos", m_bos,
                        "BOS code, one hex digit (default " + panel::PanelValues{}.m_strBos + ").");
    command->add_option("--country", m_country,
                        "Country code, one hex digit (default " + panel::PanelValues{}.m_strLand +
                            "); a location follow-up carries it too.");
}

void SignalCommands::AddOutputOptions(CLI::App* command) {
    m_soundOutput.AddTo(command);
    m_stress.AddTo(command);
    m_sweep.AddTo(command);
}

panel::TelegramPlan SignalCommands::BuildFmsTelegrams(panel::PanelOwner& owner,
                                                      std::optional<int> status) const {
    owner.RefreshPanelValues();
    const panel::TelegramPlan plan =
        status ? panel::BuildStatusKeyTelegrams(owner, *status) : panel::BuildShortTextChain(owner);
    panel::StoreAddressCodes(owner);
    return plan;
}

CLI::App* SignalCommands::ParsedCommand() const {
    for (CLI::App* command : {m_statusCommand, m_textCommand, m_alarmCommand}) {
        if (Given(command)) return command;
    }
    return nullptr;
}

bool SignalCommands::Parsed() const { return ParsedCommand() != nullptr; }

Result<void> SignalCommands::FillPanelValues(panel::PanelValues& values) const {
    std::string vehicle;
    // In the order the operator reads the options: the first that does not convert is reported.
    const Result<void> stored[] = {
        StoreField(ToHexNumberField(m_bos, panel::kBosMaxChars, false, "--bos"), values.m_strBos),
        StoreField(ToHexNumberField(m_country, panel::kLandMaxChars, false, "--country"),
                   values.m_strLand),
        StoreField(ToHexNumberField(m_location, panel::kOrtMaxChars, false, "--location"),
                   values.m_strOrt),
        StoreField(ToHexNumberField(m_vehicle, kVehicleMaxChars, false, "--vehicle"), vehicle),
        StoreField(
            ToHexNumberField(m_followUpCode, panel::kOrtstasteCodeMaxChars, true, "--follow-up"),
            values.m_strOrtstasteCode),
        AlarmOptions::WholeCallDigits(m_alarmNumber)
            ? Result<void>()
            : StoreField(ToDecimalDigitsField(m_alarmNumber, panel::kAlarmNumberMaxChars,
                                              "the alarm number", "five digits for a whole call"),
                         values.m_strAlarmNumber),
        StoreField(ToFieldText(m_text, panel::kKurztextMaxChars, "the short text"),
                   values.m_strKurztext)};
    for (const Result<void>& field : stored) {
        if (!field) return field;
    }
    // The panel shows the vehicle number as two fields of two characters each.
    values.m_strKfzHigh = vehicle.substr(0, panel::kKfzHalfMaxChars);
    values.m_strKfzLow =
        vehicle.size() > panel::kKfzHalfMaxChars ? vehicle.substr(panel::kKfzHalfMaxChars) : "";
    values.m_bOrtstaste =
        Given(m_statusCommand) && m_statusCommand->count("--follow-up") > 0 ? 1 : 0;
    values.m_bBK = m_noBk ? 0 : 1;
    values.m_bTKI1 = m_noTki1 ? 0 : 1;
    values.m_bTKI2 = m_noTki2 ? 0 : 1;
    return {};
}

int SignalCommands::SendAwaitingAck(panel::PanelOwner& owner, int status) {
    const std::string command = m_statusCommand->get_name();
    for (const char* alone : {"--output", "--play", "--follow-up", "--to-vehicle"}) {
        if (m_statusCommand->count(alone) > 0)
            return ReportUsageError(std::string("--await-ack cannot go with ") + alone, command);
    }
    if (Synthesized()) return ReportUsageError("--await-ack sends the plain telegram", command);
    BuildFmsTelegrams(owner, status);
    telegram::FrameNibbles frame{};
    std::copy_n(owner.m_telegrams.begin(), frame.size(), frame.begin());
    const Result<sound::SoundPlayer*> player = m_soundOutput.PlayerBesideCapture();
    if (!player) return ReportUsageError(player.error(), command);
    return SendAwaitingAcknowledgement(frame, m_captureDevice, *player, m_soundOutput.LeadSeconds(),
                                       m_retry);
}

int SignalCommands::Run() {
    const std::string command = ParsedCommand()->get_name();
    panel::DetachedPanel owner;
    owner.m_bToVehicle = m_toVehicle ? 1 : 0;
    if (const Result<void> filled = FillPanelValues(owner.m_values); !filled)
        return ReportUsageError(filled.error(), command);

    std::optional<int> status;
    if (Given(m_statusCommand)) {
        status = HexKeyValue(m_statusKey);
        if (!status) {
            return ReportUsageError(
                "KEY must be one hex digit 0 to F, not " + QuoteInput(m_statusKey), command);
        }
    }

    if (status && m_awaitAck) return SendAwaitingAck(owner, *status);
    for (const char* listening : {"--device", "--ack-timeout", "--retries", "--retry-interval"}) {
        if (status && m_statusCommand->count(listening) > 0)
            return ReportUsageError(std::string(listening) + " goes with --await-ack", command);
    }

    sound::SoundOutput output;
    if (const Result<void> filled = m_soundOutput.Fill(ParsedCommand(), output); !filled)
        return ReportUsageError(filled.error(), command);

    sound::SoundResult result;
    if (Synthesized()) {
        Result<sound::SoundResult> synthesized = SendSynthesized(owner, status, output);
        if (!synthesized) return ReportUsageError(synthesized.error(), command);
        result = *synthesized;
    } else if (status || Given(m_textCommand)) {
        result = panel::SendTelegrams(owner, BuildFmsTelegrams(owner, status), output);
    } else if (const std::optional<air::ToneDigits> whole =
                   AlarmOptions::WholeCallDigits(m_alarmNumber)) {
        result = panel::SendToneDigits(*whole, output, m_standard ? 2 : 1);
    } else if (m_standard) {
        result = panel::OnAlarmStandard(owner, output);
    } else {
        result = panel::OnAlarmShort(owner, output);
    }

    return ReportSoundOutcome(output, result);
}

}  // namespace quorvel::cli
