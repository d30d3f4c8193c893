#include "report/measurement_report.h"

#include <cmath>

#include "air/alarm_call_timing.h"
#include "air/fms_air_format.h"
#include "air/siren_tones.h"
#include "report/figure_text.h"

namespace quorvel::report {

namespace {

const char* PassText(bool pass) { return pass ? "pass" : "FAIL"; }

double Milliseconds(double seconds) { return 1000.0 * seconds; }

double PartsPerMillion(double bitsPerSecond) {
    return (bitsPerSecond / air::kFmsBitsPerSecond - 1.0) * 1e6;
}

double DeviationPercent(const messages::FiveToneCall& call, std::size_t i) {
    const double nominal = call.standard->toneHertz[static_cast<std::size_t>(call.tones[i])];
    return (call.measurement.tones[i].hertz / nominal - 1.0) * 100.0;
}

// One figure of the call's timing against its limit.
std::string TimingText(const char* name, double seconds, const air::CallTimingLimit& limit) {
    return std::string("; ") + name + " " + FixedFigure("%.1f", Milliseconds(seconds)) + " ms " +
           PassText(limit.Holds(seconds));
}
void AddTimingJson(JsonObject& json, const std::string& name, double seconds,
                   const air::CallTimingLimit& limit) {
    json[name + "_ms"] = Rounded(Milliseconds(seconds), 1);
    json[name + "_pass"] = limit.Holds(seconds);
}

// A judged figure's verdict for people: nothing when it holds, so that a good line stays short.
std::string FailText(const air::ToleranceBand& band, double measured) {
    return band.Holds(measured) ? "" : " FAIL";
}

}  // namespace

std::string DescribeMeasurement(const messages::FmsMeasurement& m) {
    return "  measured: " + FixedFigure("%.1f", m.bitsPerSecond) + " Bd (" +
           FixedFigure("%+.0f", PartsPerMillion(m.bitsPerSecond)) + " ppm)" +
           FailText(air::kFmsBitRateBand, m.bitsPerSecond) + ", tones " +
           FixedFigure("%.1f", m.markHertz) + " Hz" + FailText(air::kFmsMarkBand, m.markHertz) +
           " and " + FixedFigure("%.1f", m.spaceHertz) + " Hz" +
           FailText(air::kFmsSpaceBand, m.spaceHertz) + ", twist " +
           FixedFigure("%+.1f", m.twistDb) + " dB" + FailText(air::kFmsTwistBand, m.twistDb) +
           ", level " + FixedFigure("%.1f", m.levelDbfs) + " dBFS, SNR " +
           FixedFigure("%.1f", m.snrDb) + " dB, bit sync " + Counted(m.bitSyncOnes, "one", "ones");
}

JsonObject MeasurementJson(const messages::FmsMeasurement& m) {
    return {{"bit_rate", Rounded(m.bitsPerSecond, 2)},
            {"bit_rate_ppm", std::llround(Rounded(PartsPerMillion(m.bitsPerSecond), 0))},
            {"mark_hz", Rounded(m.markHertz, 2)},
            {"space_hz", Rounded(m.spaceHertz, 2)},
            {"twist_db", Rounded(m.twistDb, 2)},
            {"level_dbfs", Rounded(m.levelDbfs, 2)},
            {"snr_db", Rounded(m.snrDb, 1)},
            {"bit_sync_ones", m.bitSyncOnes},
            {"bit_rate_pass", air::kFmsBitRateBand.Holds(m.bitsPerSecond)},
            {"mark_pass", air::kFmsMarkBand.Holds(m.markHertz)},
            {"space_pass", air::kFmsSpaceBand.Holds(m.spaceHertz)},
            {"twist_pass", air::kFmsTwistBand.Holds(m.twistDb)}};
}

std::string DescribeMeasurement(const messages::FiveToneCall& call) {
    const messages::FiveToneMeasurement& m = call.measurement;
    std::string text = "  measured: tones";
    for (std::size_t i = 0; i < m.tones.size(); ++i) {
        text += std::string(i ? ", " : " ") + FixedFigure("%.1f", m.tones[i].hertz) + " Hz (" +
                FixedFigure("%+.2f", DeviationPercent(call, i)) + " %) " +
                FixedFigure("%.1f", Milliseconds(m.tones[i].seconds)) + " ms";
    }
    if (m.repeat) {
        text += TimingText("pause", m.pauseSeconds, air::kCallPauseLimit) +
                TimingText("repeat", m.sequenceSeconds, air::CallSequenceLimit(*call.standard));
    } else {
        text += TimingText("sequence", m.sequenceSeconds, air::CallSequenceLimit(*call.standard));
    }
    return text;
}

JsonObject MeasurementJson(const messages::FiveToneCall& call) {
    const messages::FiveToneMeasurement& m = call.measurement;
    JsonObject json;
    JsonObject& tones = json["tones"] = JsonObject::array();
    for (std::size_t i = 0; i < m.tones.size(); ++i) {
        tones.push_back({{"hz", Rounded(m.tones[i].hertz, 2)},
                         {"deviation_percent", Rounded(DeviationPercent(call, i), 3)},
                         {"ms", Rounded(Milliseconds(m.tones[i].seconds), 1)}});
    }
    if (m.repeat) {
        AddTimingJson(json, "pause", m.pauseSeconds, air::kCallPauseLimit);
        AddTimingJson(json, "repeat", m.sequenceSeconds, air::CallSequenceLimit(*call.standard));
    } else {
        AddTimingJson(json, "sequence", m.sequenceSeconds, air::CallSequenceLimit(*call.standard));
    }
    return json;
}

namespace {

// A double tone's figures against what a generator must hold.
bool BasePasses(const messages::SirenTone& tone) {
    return std::fabs(tone.base.hertz - air::kSirenBaseHertz) <=
           air::kSirenBaseGeneratorToleranceHertz;
}
bool UpperPasses(const messages::SirenTone& tone) {
    return std::fabs(tone.upper.hertz - tone.kind->upperHertz) <=
           tone.kind->upperGeneratorToleranceHertz;
}
bool DurationPasses(const messages::SirenTone& tone) {
    return std::fabs(tone.durationSeconds - air::kSirenToneSeconds) <=
           air::kSirenToneToleranceSeconds;
}

std::string ToneText(const messages::SirenToneFigures& figures, bool pass) {
    return FixedFigure("%.1f", figures.hertz) + " Hz " + PassText(pass) + " at " +
           FixedFigure("%.1f", figures.levelDbfs) + " dBFS";
}

}  // namespace

std::string DescribeMeasurement(const messages::SirenTone& tone) {
    std::string text = "  measured: " + ToneText(tone.base, BasePasses(tone)) + ", " +
                       ToneText(tone.upper, UpperPasses(tone)) + ", twist " +
                       FixedFigure("%+.1f", tone.TwistDb()) + " dB; duration " +
                       FixedFigure("%.3f", tone.durationSeconds) + " s " +
                       PassText(DurationPasses(tone));
    if (tone.afterCall)
        text +=
            "; " + FixedFigure("%.1f", Milliseconds(tone.afterCallSeconds)) + " ms after the call";
    return text;
}

JsonObject MeasurementJson(const messages::SirenTone& tone) {
    JsonObject json = {{"base_hz", Rounded(tone.base.hertz, 2)},
                       {"base_pass", BasePasses(tone)},
                       {"base_level_dbfs", Rounded(tone.base.levelDbfs, 2)},
                       {"upper_hz", Rounded(tone.upper.hertz, 2)},
                       {"upper_pass", UpperPasses(tone)},
                       {"upper_level_dbfs", Rounded(tone.upper.levelDbfs, 2)},
                       {"twist_db", Rounded(tone.TwistDb(), 2)},
                       {"duration_ms", Rounded(Milliseconds(tone.durationSeconds), 1)},
                       {"duration_pass", DurationPasses(tone)}};
    if (tone.afterCall) json["after_call_ms"] = Rounded(Milliseconds(tone.afterCallSeconds), 1);
    return json;
}

}  // namespace quorvel::report
