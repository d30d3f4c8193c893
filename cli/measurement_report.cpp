#include "measurement_report.h"

#include <cstdio>
#include <utility>

#include "alarm_call_timing.h"
#include "fms_air_format.h"

namespace {

std::string Format(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const char* PassText(bool pass) { return pass ? "pass" : "FAIL"; }
const char* JsonBool(bool value) { return value ? "true" : "false"; }

double Milliseconds(double seconds) { return 1000.0 * seconds; }

double PartsPerMillion(double bitsPerSecond) {
    return (bitsPerSecond / kFmsBitsPerSecond - 1.0) * 1e6;
}

double DeviationPercent(const FiveToneCall& call, std::size_t i) {
    const double nominal = call.standard->toneHertz[static_cast<std::size_t>(call.tones[i])];
    return (call.measurement.tones[i].hertz / nominal - 1.0) * 100.0;
}

// One figure of the call's timing against its limit.
std::string TimingText(const char* name, double seconds, const CallTimingLimit& limit) {
    return std::string("; ") + name + " " + Format("%.1f", Milliseconds(seconds)) + " ms " +
           PassText(limit.Holds(seconds));
}
std::string TimingJson(const char* name, double seconds, const CallTimingLimit& limit) {
    return std::string(",\"") + name + "_ms\":" + Format("%.1f", Milliseconds(seconds)) + ",\"" +
           name + "_pass\":" + JsonBool(limit.Holds(seconds));
}

// Adds the measurement's text or JSON member to lines that end in a line break.
std::string AddToLines(DecodeFormat format, std::string lines, const std::string& text,
                       const std::string& member) {
    if (lines.empty()) return lines;
    switch (format) {
        case DecodeFormat::kJson: lines.insert(lines.size() - 2, "," + member); return lines;
        case DecodeFormat::kMultimon: return lines + "Quorvel: " + text.substr(2) + "\n";
        case DecodeFormat::kText: break;
    }
    lines.insert(lines.size() - 1, text);
    return lines;
}

}  // namespace

// A judged figure's verdict for people: nothing when it holds, so that a good line stays short.
std::string FailText(const ToleranceBand& band, double measured) {
    return band.Holds(measured) ? "" : " FAIL";
}

std::string DescribeMeasurement(const FmsMeasurement& m) {
    return "  measured: " + Format("%.1f", m.bitsPerSecond) + " Bd (" +
           Format("%+.0f", PartsPerMillion(m.bitsPerSecond)) + " ppm)" +
           FailText(kFmsBitRateBand, m.bitsPerSecond) + ", tones " + Format("%.1f", m.markHertz) +
           " Hz" + FailText(kFmsMarkBand, m.markHertz) + " and " + Format("%.1f", m.spaceHertz) +
           " Hz" + FailText(kFmsSpaceBand, m.spaceHertz) + ", twist " + Format("%+.1f", m.twistDb) +
           " dB" + FailText(kFmsTwistBand, m.twistDb) + ", level " + Format("%.1f", m.levelDbfs) +
           " dBFS, SNR " + Format("%.1f", m.snrDb) + " dB, bit sync " +
           std::to_string(m.bitSyncOnes) + " ones";
}

std::string MeasurementJson(const FmsMeasurement& m) {
    return "\"measure\":{\"bit_rate\":" + Format("%.2f", m.bitsPerSecond) +
           ",\"bit_rate_ppm\":" + Format("%.0f", PartsPerMillion(m.bitsPerSecond)) +
           ",\"mark_hz\":" + Format("%.2f", m.markHertz) +
           ",\"space_hz\":" + Format("%.2f", m.spaceHertz) +
           ",\"twist_db\":" + Format("%.2f", m.twistDb) +
           ",\"level_dbfs\":" + Format("%.2f", m.levelDbfs) +
           ",\"snr_db\":" + Format("%.1f", m.snrDb) +
           ",\"bit_sync_ones\":" + std::to_string(m.bitSyncOnes) +
           ",\"bit_rate_pass\":" + JsonBool(kFmsBitRateBand.Holds(m.bitsPerSecond)) +
           ",\"mark_pass\":" + JsonBool(kFmsMarkBand.Holds(m.markHertz)) +
           ",\"space_pass\":" + JsonBool(kFmsSpaceBand.Holds(m.spaceHertz)) +
           ",\"twist_pass\":" + JsonBool(kFmsTwistBand.Holds(m.twistDb)) + "}";
}

std::string DescribeMeasurement(const FiveToneCall& call) {
    const FiveToneMeasurement& m = call.measurement;
    std::string text = "  measured: tones";
    for (std::size_t i = 0; i < m.tones.size(); ++i) {
        text += std::string(i ? ", " : " ") + Format("%.1f", m.tones[i].hertz) + " Hz (" +
                Format("%+.2f", DeviationPercent(call, i)) + " %) " +
                Format("%.1f", Milliseconds(m.tones[i].seconds)) + " ms";
    }
    if (m.repeat) {
        text += TimingText("pause", m.pauseSeconds, kCallPauseLimit) +
                TimingText("repeat", m.sequenceSeconds, CallSequenceLimit(*call.standard));
    } else {
        text += TimingText("sequence", m.sequenceSeconds, CallSequenceLimit(*call.standard));
    }
    return text;
}

std::string MeasurementJson(const FiveToneCall& call) {
    const FiveToneMeasurement& m = call.measurement;
    std::string json = "\"measure\":{\"tones\":[";
    for (std::size_t i = 0; i < m.tones.size(); ++i) {
        json += std::string(i ? "," : "") + "{\"hz\":" + Format("%.2f", m.tones[i].hertz) +
                ",\"deviation_percent\":" + Format("%.3f", DeviationPercent(call, i)) +
                ",\"ms\":" + Format("%.1f", Milliseconds(m.tones[i].seconds)) + "}";
    }
    json += "]";
    if (m.repeat) {
        json += TimingJson("pause", m.pauseSeconds, kCallPauseLimit) +
                TimingJson("repeat", m.sequenceSeconds, CallSequenceLimit(*call.standard));
    } else {
        json += TimingJson("sequence", m.sequenceSeconds, CallSequenceLimit(*call.standard));
    }
    return json + "}";
}

std::string WithMeasurement(DecodeFormat format, std::string lines, const FmsMessage& message) {
    return AddToLines(format, std::move(lines), DescribeMeasurement(message.measurement),
                      MeasurementJson(message.measurement));
}

std::string WithMeasurement(DecodeFormat format, std::string lines, const FiveToneCall& call) {
    return AddToLines(format, std::move(lines), DescribeMeasurement(call), MeasurementJson(call));
}

std::string WithMeasurement(DecodeFormat format, std::string lines, const SirenTone& tone) {
    const bool pass = kSirenToneBand.Holds(tone.durationSeconds);
    return AddToLines(
        format, std::move(lines),
        "  measured: duration " + Format("%.2f", tone.durationSeconds) + " s " + PassText(pass),
        "\"measure\":{\"duration_s\":" + Format("%.2f", tone.durationSeconds) +
            ",\"duration_pass\":" + JsonBool(pass) + "}");
}
