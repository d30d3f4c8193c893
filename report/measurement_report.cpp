/*
 * Turns the measured figures of an FMS telegram, a five-tone call or a siren double tone into a
 * text for people and a JSON object. Both forms use the same unit conversions and the same limits,
 * so a verdict in the text agrees with its _pass key. Verdicts are taken on the unrounded value;
 * the uncertainty is printed beside a figure but does not widen or narrow its limit. No state is
 * kept: a call reads one measurement and builds a new result.
 */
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

// Relative departure from the nominal rate, positive when the sender runs fast: a rate 0.01 % too
// high gives a ratio of 1.0001 and so 100.
double PartsPerMillion(double bitsPerSecond) {
    return (bitsPerSecond / air::kFmsBitsPerSecond - 1.0) * 1e6;
}

// The nominal pitch is looked up by the tone's value in the call's own standard, so call.tones and
// measurement.tones must run in parallel and i must be within both. A nominal 1000 Hz heard at
// 1010 Hz gives (1.01 - 1) * 100 = 1 %.
double DeviationPercent(const messages::FiveToneCall& call, std::size_t i) {
    const double nominal = call.standard->toneHertz[static_cast<std::size_t>(call.tones[i])];
    return (call.measurement.tones[i].hertz / nominal - 1.0) * 100.0;
}

// One figure of the call's timing against its limit.
std::string TimingText(const char* name, double seconds, double uncertainty,
                       const air::CallTimingLimit& limit) {
    // Opens with its own separator, so that several figures can be appended one after another. The
    // limit works in seconds and gets the figure before its conversion to milliseconds.
    return std::string("; ") + name + " " +
           WithUncertainty("%.1f", Milliseconds(seconds), Milliseconds(uncertainty)) + " ms " +
           PassText(limit.Holds(seconds));
}

// A figure in JSON to `decimals` places, with its expanded uncertainty beside it: the
// figure's key with "_uncertainty", to as many places, rounded up.
void AddFigure(JsonObject& json, const std::string& key, double value, double uncertainty,
               int decimals) {
    // With two places an uncertainty of 0.031 becomes 0.04: rounding it up keeps the stated
    // interval from being narrower than the computed one.
    json[key] = Rounded(value, decimals);
    json[key + "_uncertainty"] = RoundedUp(uncertainty, decimals);
}

// The name is the stem of three keys: "pause" gives pause_ms, pause_ms_uncertainty and pause_pass.
void AddTimingJson(JsonObject& json, const std::string& name, double seconds, double uncertainty,
                   const air::CallTimingLimit& limit) {
    AddFigure(json, name + "_ms", Milliseconds(seconds), Milliseconds(uncertainty), 1);
    json[name + "_pass"] = limit.Holds(seconds);
}

// A judged figure's verdict for people: nothing when it holds, so that a good line stays short.
std::string FailText(const air::ToleranceBand& band, double measured) {
    // The leading space lets the verdict follow a unit directly, and the empty text leaves no gap
    // behind.
    return band.Holds(measured) ? "" : " FAIL";
}

}  // namespace

// Bit rate, both tones and twist are judged here; level, SNR and the bit sync count are given for
// information and carry no verdict.
std::string DescribeMeasurement(const messages::FmsMeasurement& m) {
    const messages::FmsUncertainty& u = m.uncertainty;
    return "  measured: " + WithUncertainty("%.1f", m.bitsPerSecond, u.bitsPerSecond) + " Bd (" +
           FixedFigure("%+.0f", PartsPerMillion(m.bitsPerSecond)) + " ppm)" +
           FailText(air::kFmsBitRateBand, m.bitsPerSecond) + ", tones " +
           WithUncertainty("%.1f", m.markHertz, u.markHertz) + " Hz" +
           FailText(air::kFmsMarkBand, m.markHertz) + " and " +
           WithUncertainty("%.1f", m.spaceHertz, u.spaceHertz) + " Hz" +
           FailText(air::kFmsSpaceBand, m.spaceHertz) + ", twist " +
           WithUncertainty("%+.1f", m.twistDb, u.twistDb) + " dB" +
           FailText(air::kFmsTwistBand, m.twistDb) + ", level " +
           WithUncertainty("%.1f", m.levelDbfs, u.levelDbfs) + " dBFS, SNR " +
           WithUncertainty("%.1f", m.snrDb, u.snrDb) + " dB, bit sync " +
           Counted(m.bitSyncOnes, "one", "ones");
}

JsonObject MeasurementJson(const messages::FmsMeasurement& m) {
    const messages::FmsUncertainty& u = m.uncertainty;
    JsonObject json;
    AddFigure(json, "bit_rate", m.bitsPerSecond, u.bitsPerSecond, 2);
    // The figure is turned into an integer, so the JSON holds a whole number of ppm without a
    // decimal point.
    json["bit_rate_ppm"] = std::llround(Rounded(PartsPerMillion(m.bitsPerSecond), 0));
    AddFigure(json, "mark_hz", m.markHertz, u.markHertz, 2);
    AddFigure(json, "space_hz", m.spaceHertz, u.spaceHertz, 2);
    AddFigure(json, "twist_db", m.twistDb, u.twistDb, 2);
    AddFigure(json, "level_dbfs", m.levelDbfs, u.levelDbfs, 2);
    AddFigure(json, "snr_db", m.snrDb, u.snrDb, 1);
    json["bit_sync_ones"] = m.bitSyncOnes;
    // The bands get the measured values, not the rounded ones stored above. A figure just past a
    // limit can therefore be shown on the limit and still be false here.
    json["bit_rate_pass"] = air::kFmsBitRateBand.Holds(m.bitsPerSecond);
    json["mark_pass"] = air::kFmsMarkBand.Holds(m.markHertz);
    json["space_pass"] = air::kFmsSpaceBand.Holds(m.spaceHertz);
    json["twist_pass"] = air::kFmsTwistBand.Holds(m.twistDb);
    return json;
}

std::string DescribeMeasurement(const messages::FiveToneCall& call) {
    const messages::FiveToneMeasurement& m = call.measurement;
    std::string text = "  measured: tones";
    // The index also selects the digit in call.tones by way of DeviationPercent, which is why this
    // is not a range loop.
    for (std::size_t i = 0; i < m.tones.size(); ++i) {
        const messages::CallToneMeasurement& tone = m.tones[i];
        // A space sets off the first tone from the word before it; later ones are separated by
        // commas.
        text += std::string(i ? ", " : " ") +
                WithUncertainty("%.1f", tone.hertz, tone.hertzUncertainty) + " Hz (" +
                FixedFigure("%+.2f", DeviationPercent(call, i)) + " %) " +
                WithUncertainty("%.1f", Milliseconds(tone.seconds),
                                Milliseconds(tone.secondsUncertainty)) +
                " ms";
    }
    // The permitted length depends on the call's standard, whose pointer must be set.
    const air::CallTimingLimit sequence = air::CallSequenceLimit(*call.standard);
    // sequenceSeconds is the length of the repeated sequence when there was a repeat and is then
    // named so; the pause has a meaning only in that case. The JSON form below makes the same
    // choice.
    if (m.repeat) {
        text +=
            TimingText("pause", m.pauseSeconds, m.pauseUncertaintySeconds, air::kCallPauseLimit) +
            TimingText("repeat", m.sequenceSeconds, m.sequenceUncertaintySeconds, sequence);
    } else {
        text += TimingText("sequence", m.sequenceSeconds, m.sequenceUncertaintySeconds, sequence);
    }
    return text;
}

JsonObject MeasurementJson(const messages::FiveToneCall& call) {
    const messages::FiveToneMeasurement& m = call.measurement;
    JsonObject json;
    // The reference points into json, so the array is filled before further keys are added, which
    // might move the object's members.
    JsonObject& tones = json["tones"] = JsonObject::array();
    for (std::size_t i = 0; i < m.tones.size(); ++i) {
        const messages::CallToneMeasurement& tone = m.tones[i];
        JsonObject figures;
        AddFigure(figures, "hz", tone.hertz, tone.hertzUncertainty, 2);
        // Three places here against two in the text, for programs that compute further with the
        // figure.
        figures["deviation_percent"] = Rounded(DeviationPercent(call, i), 3);
        AddFigure(figures, "ms", Milliseconds(tone.seconds), Milliseconds(tone.secondsUncertainty),
                  1);
        // The object can be moved away because each pass of the loop starts with a new one.
        tones.push_back(std::move(figures));
    }
    const air::CallTimingLimit sequence = air::CallSequenceLimit(*call.standard);
    if (m.repeat) {
        AddTimingJson(json, "pause", m.pauseSeconds, m.pauseUncertaintySeconds,
                      air::kCallPauseLimit);
        AddTimingJson(json, "repeat", m.sequenceSeconds, m.sequenceUncertaintySeconds, sequence);
    } else {
        // Readers tell a call without a repeat by this key stem: "sequence" takes the place of
        // "pause" and "repeat".
        AddTimingJson(json, "sequence", m.sequenceSeconds, m.sequenceUncertaintySeconds, sequence);
    }
    return json;
}

namespace {

// A double tone's figures against what a generator must hold.
bool BasePasses(const messages::SirenTone& tone) {
    // The limit itself still passes. This tolerance is a separate constant from the one named in
    // the message report's INVALID line, so the two verdicts answer different questions.
    return std::fabs(tone.base.hertz - air::kSirenBaseHertz) <=
           air::kSirenBaseGeneratorToleranceHertz;
}
// Pitch and tolerance both come from the kind of siren tone, so tone.kind must be set.
bool UpperPasses(const messages::SirenTone& tone) {
    return std::fabs(tone.upper.hertz - tone.kind->upperHertz) <=
           tone.kind->upperGeneratorToleranceHertz;
}
// Works in both directions: a tone that lasts too long fails just as one that is too short.
bool DurationPasses(const messages::SirenTone& tone) {
    return std::fabs(tone.durationSeconds - air::kSirenToneSeconds) <=
           air::kSirenToneToleranceSeconds;
}

// The verdict stands directly after the pitch because it covers the pitch alone; the level is not
// judged.
std::string ToneText(const messages::SirenToneFigures& figures, bool pass) {
    return WithUncertainty("%.1f", figures.hertz, figures.hertzUncertainty) + " Hz " +
           PassText(pass) + " at " +
           WithUncertainty("%.1f", figures.levelDbfs, figures.levelUncertaintyDb) + " dBFS";
}

}  // namespace

std::string DescribeMeasurement(const messages::SirenTone& tone) {
    std::string text =
        "  measured: " + ToneText(tone.base, BasePasses(tone)) + ", " +
        ToneText(tone.upper, UpperPasses(tone)) + ", twist " +
        WithUncertainty("%+.1f", tone.TwistDb(), tone.TwistUncertaintyDb()) + " dB; duration " +
        WithUncertainty("%.3f", tone.durationSeconds, tone.durationUncertaintySeconds) + " s " +
        PassText(DurationPasses(tone));
    // The gap is read only when the tone followed a call, and it is reported without a verdict.
    if (tone.afterCall)
        text += "; " +
                WithUncertainty("%.1f", Milliseconds(tone.afterCallSeconds),
                                Milliseconds(tone.afterCallUncertaintySeconds)) +
                " ms after the call";
    return text;
}

JsonObject MeasurementJson(const messages::SirenTone& tone) {
    JsonObject json;
    AddFigure(json, "base_hz", tone.base.hertz, tone.base.hertzUncertainty, 2);
    json["base_pass"] = BasePasses(tone);
    AddFigure(json, "base_level_dbfs", tone.base.levelDbfs, tone.base.levelUncertaintyDb, 2);
    AddFigure(json, "upper_hz", tone.upper.hertz, tone.upper.hertzUncertainty, 2);
    json["upper_pass"] = UpperPasses(tone);
    AddFigure(json, "upper_level_dbfs", tone.upper.levelDbfs, tone.upper.levelUncertaintyDb, 2);
    AddFigure(json, "twist_db", tone.TwistDb(), tone.TwistUncertaintyDb(), 2);
    // Milliseconds here, but seconds in the text: 3.0004 s is stored as 3000.4.
    AddFigure(json, "duration_ms", Milliseconds(tone.durationSeconds),
              Milliseconds(tone.durationUncertaintySeconds), 1);
    json["duration_pass"] = DurationPasses(tone);
    // Without a preceding call the keys are left out, not set to null or zero.
    if (tone.afterCall) {
        AddFigure(json, "after_call_ms", Milliseconds(tone.afterCallSeconds),
                  Milliseconds(tone.afterCallUncertaintySeconds), 1);
    }
    return json;
}

}  // namespace quorvel::report
