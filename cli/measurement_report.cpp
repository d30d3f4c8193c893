#include "measurement_report.h"

#include <cstdio>
#include <utility>

#include "alarm_call_timing.h"

namespace {

// `format` must take exactly one double. The results also serve as JSON numbers, which need a
// decimal point, so the C locale's numeric category has to stay one that prints a point.
std::string Format(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const char* PassText(bool pass) { return pass ? "pass" : "FAIL"; }
const char* JsonBool(bool value) { return value ? "true" : "false"; }

double Milliseconds(double seconds) { return 1000.0 * seconds; }

// Relative error of the bit rate: a rate 0.01 % above nominal gives +100 ppm, one below it a
// negative figure.
double PartsPerMillion(double bitsPerSecond) {
    return (bitsPerSecond / kFmsBitsPerSecond - 1.0) * 1e6;
}

double DeviationPercent(const FiveToneCall& call, std::size_t i) {
    const double nominal = call.standard->toneHertz[static_cast<std::size_t>(call.tones[i])];
    return (call.measurement.tones[i].hertz / nominal - 1.0) * 100.0;
}

// One figure of the call's timing against its limit.
std::string TimingText(const char* name, double seconds, const CallTimingLimit& limit) {
    // The limit is tested on the unrounded seconds, so a figure that prints like the limit itself
    // may still fall on either side of it.
    return std::string("; ") + name + " " + Format("%.1f", Milliseconds(seconds)) + " ms " +
           PassText(limit.Holds(seconds));
}
std::string TimingJson(const char* name, double seconds, const CallTimingLimit& limit) {
    // One name yields two members: "pause" becomes pause_ms with the figure and pause_pass with
    // the verdict. The leading comma requires a member before it.
    return std::string(",\"") + name + "_ms\":" + Format("%.1f", Milliseconds(seconds)) + ",\"" +
           name + "_pass\":" + JsonBool(limit.Holds(seconds));
}

// Adds the measurement's text or JSON member to lines that end in a line break.
std::string AddToLines(DecodeFormat format, std::string lines, const std::string& text,
                       const std::string& member) {
    // An empty text has no line to extend, and the position arithmetic below would wrap around on
    // it.
    if (lines.empty()) return lines;
    switch (format) {
        // The object ends in a brace and a line break, so size() - 2 is the position of the brace:
        // in {"a":1} plus its break, 8 characters, the member goes in at 6.
        case DecodeFormat::kJson: lines.insert(lines.size() - 2, "," + member); return lines;
        // The text starts with two spaces meant to separate it from a preceding line; on a line of
        // its own they are dropped.
        case DecodeFormat::kMultimon: return lines + "Quorvel: " + text.substr(2) + "\n";
        case DecodeFormat::kText: break;
    }
    // Goes in before the final line break, so the message remains one line.
    lines.insert(lines.size() - 1, text);
    return lines;
}

}  // namespace

std::string DescribeMeasurement(const FmsMeasurement& m) {
    return "  measured: " + Format("%.1f", m.bitsPerSecond) + " Bd (" +
           Format("%+.0f", PartsPerMillion(m.bitsPerSecond)) + " ppm), tones " +
           Format("%.1f", m.markHertz) + " Hz and " + Format("%.1f", m.spaceHertz) + " Hz, twist " +
           Format("%+.1f", m.twistDb) + " dB, level " + Format("%.1f", m.levelDbfs) +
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
           ",\"bit_sync_ones\":" + std::to_string(m.bitSyncOnes) + "}";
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
                TimingText("repeat", m.sequenceSeconds, kCallRepeatLimit);
    } else {
        text += TimingText("sequence", m.sequenceSeconds, kCallSequenceLimit);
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
                TimingJson("repeat", m.sequenceSeconds, kCallRepeatLimit);
    } else {
        json += TimingJson("sequence", m.sequenceSeconds, kCallSequenceLimit);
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
