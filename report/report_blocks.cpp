/*
 * Turns a decoded message, or an FMS handshake, and its JSON object of measurements into a report
 * block: an HTML table of figures, SVG charts and the data behind them. BuildReportBlock hands the
 * message to the builder of its family, which collects FigureRows, sets the pass flag, draws the
 * charts and joins table and charts into the body; BuildReportBlock then adds the text line and
 * the time. Figures are read from the JSON with at(), which throws when a key is missing, while
 * the curves come from the message's own plot data. The builders share no state, only the small
 * helpers at the top.
 */
#include "report/report_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "air/alarm_call_timing.h"
#include "air/fms_air_format.h"
#include "air/siren_tones.h"
#include "report/figure_text.h"
#include "report/svg_chart.h"

namespace quorvel::report {

namespace {

using Json = JsonObject;

// One row of a block's table: a figure, what it must be, and its verdict where it is judged.
struct FigureRow {
    std::string name;
    std::string value;
    std::string limit;
    // Has three states: true, false, and empty for a figure that is shown but not judged. An empty
    // verdict gives a blank cell and does not count as a failure.
    std::optional<bool> pass;
};

// A missing key means "not judged", so a verdict the measurement leaves out neither throws nor
// fails the block.
std::optional<bool> VerdictOf(const Json& measure, const char* key) {
    if (!measure.contains(key)) return std::nullopt;
    return measure.at(key).get<bool>();
}

// A figure of the JSON object `m` with its uncertainty, "1799.60 ± 1.20", to `decimals`
// places, scaled by `scale` (ms to s); without the uncertainty where the object has none.
std::string FigureText(const Json& m, const std::string& key, int decimals, double scale = 1.0) {
    std::string text = FixedPlaces(scale * m.at(key).get<double>(), decimals);
    // The uncertainty is found by name, so "twist_db" looks for "twist_db_uncertainty". It takes
    // the same scale and places as the figure, which keeps the two comparable after a change from
    // ms to s.
    const std::string uncertainty = key + "_uncertainty";
    if (m.contains(uncertainty))
        text += " ± " + FixedPlaces(scale * m.at(uncertainty).get<double>(), decimals);
    return text;
}

// Nominal and tolerance share `decimals`, so a tolerance with a fraction needs more than 0 places
// or it is shown rounded.
std::string BandText(const air::ToleranceBand& band, int decimals, const char* unit) {
    return FixedPlaces(band.nominal, decimals) + " ± " + FixedPlaces(band.tolerance, decimals) +
           " " + unit;
}

std::string VerdictCell(std::optional<bool> pass) {
    // An unjudged row still gets its cell, which keeps four columns in the row.
    if (!pass) return "<td></td>";
    return *pass ? "<td class=\"pass\">pass</td>" : "<td class=\"fail\">FAIL</td>";
}

std::string FiguresTable(const std::vector<FigureRow>& rows) {
    std::string html =
        "<table class=\"figures\"><thead><tr><th>Figure</th><th>Measured</th><th>Limit</th>"
        "<th>Verdict</th></tr></thead><tbody>";
    for (const FigureRow& row : rows) {
        // Comparing the optional with false is true only when it holds false. Writing !row.pass
        // instead would also mark the unjudged rows as failed. The three texts are escaped here,
        // whereas VerdictCell returns finished markup and must not be.
        html += std::string("<tr") + (row.pass == false ? " class=\"fail\"" : "") + "><td>" +
                EscapeMarkup(row.name) + "</td><td>" + EscapeMarkup(row.value) + "</td><td>" +
                EscapeMarkup(row.limit) + "</td>" + VerdictCell(row.pass) + "</tr>";
    }
    return html + "</tbody></table>";
}

// Unjudged rows do not count against the result, and an empty list passes.
bool AllPass(const std::vector<FigureRow>& rows) {
    return std::all_of(rows.begin(), rows.end(),
                       [](const FigureRow& row) { return row.pass != false; });
}

// The charts are joined as they are, without escaping, so they must already be finished markup.
std::string Charts(const std::vector<std::string>& charts) {
    std::string html = "<div class=\"charts\">";
    for (const std::string& chart : charts) html += chart;
    return html + "</div>";
}

const char* MarkClass(std::optional<bool> pass) { return pass == false ? "mark fail" : "mark"; }

// A figure against its limit: the limit shaded, the measured value as a needle across it.
// How the call timing and a siren's duration are drawn.
struct Gauge {
    // The measured value and both limits must be in the same unit, because they share one axis.
    std::string name;
    double measured;
    double low;
    double high;
    std::optional<bool> pass;
};
// Also the height of the handshake timeline, which has no y scale of its own either.
constexpr double kGaugeHeight = 120.0;
std::string GaugeChart(const std::string& id, const std::string& unit, int decimals,
                       const Gauge& gauge) {
    // The axis spans the limits and the measured value, so a needle outside its limits still
    // shows. Limits of 900 to 1100 with 1300 measured span 900 to 1300, and the margin of 120
    // widens that to 780 to 1420.
    const double low = std::min(gauge.low, gauge.measured);
    const double high = std::max(gauge.high, gauge.measured);
    // The 1e-6 keeps the axis from having zero width when the limits and the measured value
    // coincide.
    const double margin = 0.3 * (high - low) + 1e-6;
    SvgChart chart(id, gauge.name + " against its limit", unit, "", {low - margin, high + margin},
                   {0.0, 1.0}, kGaugeHeight);
    chart.ShadeX({gauge.low, gauge.high}, gauge.pass == false ? "band-fail" : "band");
    // The y axis is a bare 0 to 1 without meaning; the needle leaves a tenth free at both ends.
    const std::vector<SvgChart::Point> needle = {{gauge.measured, 0.1}, {gauge.measured, 0.9}};
    chart.Polyline(needle, gauge.pass == false ? "needle fail" : "needle");
    chart.Text({gauge.measured, 0.45}, " " + FixedPlaces(gauge.measured, decimals) + " " + unit,
               gauge.pass == false ? "note fail" : "note");
    return chart.Svg();
}

// --- FMS ------------------------------------------------------------------------------------

std::vector<FigureRow> FmsRows(const Json& m) {
    // A missing figure throws here, but a missing verdict only leaves its row unjudged. Level, SNR
    // and the bit-sync ones carry no verdict, so they cannot change the block's pass.
    return {
        {"Bit rate",
         FigureText(m, "bit_rate", 2) + " Bd (" +
             std::to_string(m.at("bit_rate_ppm").get<long long>()) + " ppm)",
         BandText(air::kFmsBitRateBand, 0, "Bd"), VerdictOf(m, "bit_rate_pass")},
        {"1200 Hz tone", FigureText(m, "mark_hz", 2) + " Hz", BandText(air::kFmsMarkBand, 0, "Hz"),
         VerdictOf(m, "mark_pass")},
        {"1800 Hz tone", FigureText(m, "space_hz", 2) + " Hz",
         BandText(air::kFmsSpaceBand, 0, "Hz"), VerdictOf(m, "space_pass")},
        {"Twist (1800 against 1200 Hz)", FigureText(m, "twist_db", 2) + " dB",
         BandText(air::kFmsTwistBand, 0, "dB"), VerdictOf(m, "twist_pass")},
        {"Level", FigureText(m, "level_dbfs", 2) + " dBFS", "", std::nullopt},
        {"SNR", FigureText(m, "snr_db", 1) + " dB", "", std::nullopt},
        {"Bit-sync ones heard", std::to_string(m.at("bit_sync_ones").get<int>()),
         std::to_string(air::kFmsBitSyncOnes) + " sent", std::nullopt},
    };
}

std::string FmsSpectrumChart(const std::string& id, const Json& m, const Json& spectrum) {
    const double first = spectrum.at("first_hz"), step = spectrum.at("step_hz");
    std::vector<SvgChart::Point> points;
    double peak = -200.0;
    for (const Json& dbfs : spectrum.at("dbfs")) {
        // The frequency comes from the value's index, taken as the number of points before this
        // one is added: with a first of 500 Hz and a step of 10 Hz, the third value lies at 520
        // Hz.
        points.push_back({first + step * static_cast<double>(points.size()), dbfs.get<double>()});
        peak = std::max(peak, dbfs.get<double>());
    }
    // Rounds up to a multiple of 10 dB with at least 3 dB above the peak: a peak of -18 dBFS gives
    // -15, then -10 as the top, and the axis runs from -80 to -10.
    const double top = 10.0 * std::ceil((peak + 3.0) / 10.0);
    // With no spectrum values the axis is one step wide, because back() must not be called on an
    // empty vector.
    SvgChart chart(id, "Spectrum with the tones' tolerance", "Hz", "dBFS",
                   {first, points.empty() ? first + step : points.back().x}, {top - 70.0, top});
    chart.ShadeX({air::kFmsMarkBand.Lowest(), air::kFmsMarkBand.Highest()}, "band");
    chart.ShadeX({air::kFmsSpaceBand.Lowest(), air::kFmsSpaceBand.Highest()}, "band");
    chart.Polyline(points, "trace");
    // The twist is a level difference with no place on the frequency axis, so its verdict is shown
    // as a note in the lower left corner, 4 dB above the bottom.
    const std::optional<bool> twistPass = VerdictOf(m, "twist_pass");
    chart.Text(
        {first + 20.0, top - 66.0},
        "twist " + FixedPlaces(m.at("twist_db"), 2) + " dB" + (twistPass == false ? " FAIL" : ""),
        twistPass == false ? "note fail" : "note");
    chart.MarkX(m.at("mark_hz"), FixedPlaces(m.at("mark_hz"), 1) + " Hz",
                MarkClass(VerdictOf(m, "mark_pass")));
    chart.MarkX(m.at("space_hz"), FixedPlaces(m.at("space_hz"), 1) + " Hz",
                MarkClass(VerdictOf(m, "space_pass")));
    return chart.Svg();
}

std::string FmsEyeChart(const std::string& id, const Json& eye) {
    SvgChart chart(id, "Eye of the soft bits", "bit lengths from the bit's centre", "soft bit",
                   {-1.0, 1.0}, {-0.6, 0.6});
    // Maps the index in a trace to -1 to 1 bit lengths. With 33 points, say, half is 16, so index
    // 0 lies at -1, index 16 at the bit's centre and index 32 at 1. A trace needs more than one
    // point, or this divides by zero.
    const double half = (eye.at("points_per_trace").get<double>() - 1.0) / 2.0;
    for (const Json& trace : eye.at("traces")) {
        std::vector<SvgChart::Point> points;
        for (const Json& value : trace) {
            points.push_back(
                {(static_cast<double>(points.size()) - half) / half, value.get<double>()});
        }
        chart.Polyline(points, "eye");
    }
    chart.MarkX(0.0, "", "mark");
    return chart.Svg();
}

std::string FmsTimingChart(const std::string& id, const Json& m, const Json& crossings) {
    std::vector<SvgChart::Point> points;
    // The starting values keep the chart usable without crossings: a reach of 50 gives an axis of
    // ±100 µs, and a last bit of 1 gives the x axis a width.
    double reach = 50.0, last = 1.0;
    for (const Json& crossing : crossings) {
        points.push_back({crossing.at("bit"), crossing.at("offset_us")});
        reach = std::max(reach, std::abs(points.back().y));
        last = std::max(last, points.back().x);
    }
    // The clock the measured bit rate gives, through the crossings' mean as they are placed,
    // and the limits' clocks beside it: how far the bits drift over the transmission.
    auto clockLine = [&](double bitsPerSecond) {
        // Drift in µs per bit against the nominal clock. A faster clock has shorter bits and so a
        // falling line: 1201 Bd against 1200 Bd gives about -0.69 µs per bit, or -69 µs over 100
        // bits.
        const double perBit = 1e6 * (1.0 / bitsPerSecond - 1.0 / air::kFmsBitsPerSecond);
        double mean = 0.0;
        for (const SvgChart::Point& p : points) mean += p.x;
        // The divisor is at least 1, so without crossings the mean is 0 instead of 0/0.
        mean /= static_cast<double>(std::max<std::size_t>(points.size(), 1));
        // The line is zero at the mean bit. With a last bit of 100, a mean of 50 and -0.69 µs per
        // bit it runs from about +35 to -35 µs. Two points are enough for a straight line, and its
        // largest offset is at one of them, which the search for `reach` below relies on.
        const std::vector<SvgChart::Point> line = {{0.0, -mean * perBit},
                                                   {last, (last - mean) * perBit}};
        return line;
    };
    const double bitRate = m.at("bit_rate");
    // The limits' lines and the measured clock's line widen the axis too, so they stay inside it
    // even when the crossings scatter less than the lines drift.
    for (const double edge : {air::kFmsBitRateBand.Lowest(), air::kFmsBitRateBand.Highest()}) {
        for (const SvgChart::Point& p : clockLine(edge)) reach = std::max(reach, std::abs(p.y));
    }
    for (const SvgChart::Point& p : clockLine(bitRate)) reach = std::max(reach, std::abs(p.y));
    // Adds a tenth and rounds up to a multiple of 50 µs: a reach of 130 becomes 143, then 150.
    const double bound = 50.0 * std::ceil(1.1 * reach / 50.0);
    SvgChart chart(id, "Bit timing against a 1200 Bd clock", "bit", "µs", {0.0, last},
                   {-bound, bound});
    chart.Polyline(clockLine(air::kFmsBitRateBand.Lowest()), "limit");
    chart.Polyline(clockLine(air::kFmsBitRateBand.Highest()), "limit");
    chart.Polyline(clockLine(bitRate), VerdictOf(m, "bit_rate_pass") == false ? "fit fail" : "fit");
    chart.Dots(points, "dot");
    return chart.Svg();
}

ReportBlock FmsBlock(const messages::FmsMessage& message, const Json& measured,
                     const std::string& id) {
    ReportBlock block;
    block.family = "FMS";
    const Json& m = measured.at("measure");
    const std::vector<FigureRow> rows = FmsRows(m);
    // Figures within their limits are not enough: an invalid message fails the block as well.
    block.pass = message.Valid() && AllPass(rows);

    const messages::FmsPlotData& data = message.plots;
    Json traces = Json::array();
    // The traces lie end to end in one flat array and are cut into pieces of kEyePoints; an
    // incomplete piece at the end is dropped. Adding to k, rather than subtracting from the
    // unsigned size, avoids a wrap-around when the array is shorter than one trace.
    for (std::size_t k = 0; k + messages::FmsPlotData::kEyePoints <= data.eyeTraces.size();
         k += messages::FmsPlotData::kEyePoints) {
        traces.push_back(std::vector<float>(
            data.eyeTraces.begin() + static_cast<std::ptrdiff_t>(k),
            data.eyeTraces.begin() +
                static_cast<std::ptrdiff_t>(k + messages::FmsPlotData::kEyePoints)));
    }
    Json crossings = Json::array();
    for (const messages::FmsPlotData::Crossing& c : data.crossings) {
        crossings.push_back({{"bit", c.bit}, {"offset_us", c.offsetMicroseconds}});
    }
    // Must be filled before the body, because the spectrum and eye charts are drawn from these
    // entries. With the order turned round, operator[] would insert a null and the charts' at()
    // calls would throw.
    block.plots = {
        {"spectrum",
         {{"first_hz", data.spectrumFirstHertz},
          {"step_hz", data.spectrumStepHertz},
          {"dbfs", data.spectrumDbfs}}},
        {"eye", {{"points_per_trace", messages::FmsPlotData::kEyePoints}, {"traces", traces}}},
        {"bit_timing", crossings}};
    block.body =
        FiguresTable(rows) + Charts({FmsSpectrumChart(id + "-spectrum", m, block.plots["spectrum"]),
                                     FmsEyeChart(id + "-eye", block.plots["eye"]),
                                     FmsTimingChart(id + "-timing", m, crossings)});
    return block;
}

// --- Five-tone ------------------------------------------------------------------------------

const char* kTimingNames[] = {"sequence", "pause", "repeat"};

ReportBlock FiveToneBlock(const messages::FiveToneCall& call, const Json& measured,
                          const std::string& id) {
    ReportBlock block;
    block.family = "Five-tone";
    const Json& m = measured.at("measure");
    std::vector<FigureRow> rows;
    const Json& tones = m.at("tones");
    // The strip: each tone from where the one before it ended, at its measured frequency, over
    // its band.
    double start = 0.0, lowest = 1e9, highest = 0.0;
    // One tone as drawn: start and end in ms from the first tone, then the measured and the
    // nominal frequency.
    struct Strip {
        double from, to, hertz, nominal;
        char digit;
    };
    std::vector<Strip> strip;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        // The measured tones, call.tones and call.digits are read by the same index without a
        // bounds check, so the three must match in order and the measured list must not be the
        // longest. The tone number is itself the index into the standard's frequency table.
        const double nominal = call.standard->toneHertz[static_cast<std::size_t>(call.tones[i])];
        const double hertz = tones[i].at("hz"), ms = tones[i].at("ms");
        // Tones are laid end to end by their measured lengths: 70 ms and 71 ms give 0 to 70 and 70
        // to 141. A repeat tone is labelled R instead of with the digit at its place.
        strip.push_back({start, start + ms, hertz, nominal,
                         call.tones[i] == air::kRepeatTone ? 'R' : call.digits[i]});
        start += ms;
        // Takes in the measured frequency as well as the band's edges, so a tone outside its band
        // still fits on the chart.
        lowest = std::min({lowest, hertz, nominal * (1.0 - air::kFiveToneBandFraction)});
        highest = std::max({highest, hertz, nominal * (1.0 + air::kFiveToneBandFraction)});
        // The band is shown as the limit but no verdict is given, so a tone's row does not affect
        // the block's pass.
        rows.push_back(
            {std::string("Tone ") + std::to_string(i + 1) + " (" + strip.back().digit + ")",
             FigureText(tones[i], "hz", 2) + " Hz (" +
                 FixedPlaces(tones[i].at("deviation_percent"), 3) + " %), " +
                 FigureText(tones[i], "ms", 1) + " ms",
             FixedPlaces(nominal, 0) + " Hz ± " +
                 FixedPlaces(100.0 * air::kFiveToneBandFraction, 1) + " %",
             std::nullopt});
    }
    const double toneMs = 1000.0 * call.standard->toneSeconds;
    std::vector<std::string> charts;
    Json timing = Json::array();
    // The name is the stem of the JSON keys and of the chart's id: "pause" reads pause_ms and
    // pause_pass. A timing the call does not have is skipped, with no row and no gauge.
    for (const char* name : kTimingNames) {
        const std::string key = std::string(name) + "_ms";
        if (!m.contains(key)) continue;
        // The name is turned into a string because == on two char pointers would compare
        // addresses. Sequence and repeat share the limit that follows from the call's standard.
        const air::CallTimingLimit limit = std::string(name) == "pause"
                                               ? air::kCallPauseLimit
                                               : air::CallSequenceLimit(*call.standard);
        const double nominal = 1000.0 * limit.seconds, tolerance = 1000.0 * limit.toleranceSeconds;
        const std::optional<bool> pass = VerdictOf(m, (std::string(name) + "_pass").c_str());
        // Capitalises the first letter and appends the rest, so "sequence" becomes "Sequence".
        rows.push_back({std::string(1, static_cast<char>(std::toupper(name[0]))) + (name + 1),
                        FigureText(m, key, 1) + " ms",
                        FixedPlaces(nominal, 0) + " ± " + FixedPlaces(tolerance, 0) + " ms", pass});
        const Gauge gauge{rows.back().name, m.at(key), nominal - tolerance, nominal + tolerance,
                          pass};
        charts.push_back(GaugeChart(id + "-" + name, "ms", 1, gauge));
        timing.push_back({{"name", name},
                          {"ms", gauge.measured},
                          {"low_ms", gauge.low},
                          {"high_ms", gauge.high}});
    }
    // Must follow the loop above, since the timing rows are the ones here that can carry a
    // verdict.
    block.pass = call.Valid() && AllPass(rows);

    // 4 % of the span plus 10 Hz: tones between 1000 and 2600 Hz get 74 Hz above and below.
    const double margin = 0.04 * (highest - lowest) + 10.0;
    // The time axis is at least five nominal tone lengths long, 350 ms for tones of 70 ms, so a
    // short call is not stretched to the full width.
    SvgChart chart(id + "-strip", "Tones over time, each in its band", "ms", "Hz",
                   {0.0, std::max(start, 5.0 * toneMs)}, {lowest - margin, highest + margin});
    Json stripData = Json::array();
    for (const Strip& s : strip) {
        chart.Box({s.from, s.to},
                  {s.nominal * (1.0 - air::kFiveToneBandFraction),
                   s.nominal * (1.0 + air::kFiveToneBandFraction)},
                  "band");
        // The measured frequency alone would have no height, so it is drawn as a bar of 0.4 % of
        // the nominal to either side, 8 Hz in all at 1000 Hz.
        chart.Box({s.from, s.to}, {s.hertz - 0.004 * s.nominal, s.hertz + 0.004 * s.nominal},
                  "tone");
        // The digit sits a fifth of the margin above the band, which keeps its anchor inside the
        // axis even for the highest tone.
        chart.Text({s.from + 2.0, s.nominal * (1.0 + air::kFiveToneBandFraction) + 0.2 * margin},
                   std::string(1, s.digit), "row-label");
        stripData.push_back(
            {{"from_ms", s.from}, {"to_ms", s.to}, {"hz", s.hertz}, {"nominal_hz", s.nominal}});
    }
    // The gauges are already in the list, so the strip is inserted in front to come first on the
    // page.
    charts.insert(charts.begin(), chart.Svg());
    block.plots = {{"strip", stripData}, {"timing", timing}};
    block.body = FiguresTable(rows) + Charts(charts);
    return block;
}

// --- Siren ----------------------------------------------------------------------------------

ReportBlock SirenBlock(const messages::SirenTone& tone, const Json& measured,
                       const std::string& id) {
    ReportBlock block;
    block.family = "Siren";
    const Json& m = measured.at("measure");
    const double seconds = m.at("duration_ms").get<double>() / 1000.0;
    const std::optional<bool> durationPass = VerdictOf(m, "duration_pass");
    struct Window {
        std::string name;
        double nominal, generatorTolerance, receiverTolerance, firstHertz;
        // A reference into the message's plot data, not a copy: a Window must not outlive `tone`.
        const std::vector<float>& dbfs;
        // The stem of the JSON keys: "base" gives base_hz and base_level_dbfs.
        std::string key;
        double heard;
        std::optional<bool> pass;
    };
    const messages::SirenPlotData& data = tone.plots;
    const Window windows[] = {
        {"675 Hz", air::kSirenBaseHertz, air::kSirenBaseGeneratorToleranceHertz,
         air::kSirenBaseToleranceHertz, data.baseFirstHertz, data.baseDbfs, "base", m.at("base_hz"),
         VerdictOf(m, "base_pass")},
        {FixedPlaces(tone.kind->upperHertz, 0) + " Hz", tone.kind->upperHertz,
         tone.kind->upperGeneratorToleranceHertz, tone.kind->upperToleranceHertz,
         data.upperFirstHertz, data.upperDbfs, "upper", m.at("upper_hz"),
         VerdictOf(m, "upper_pass")},
    };
    std::vector<FigureRow> rows = {
        {"Kind", std::string(tone.kind->name) + " (" + tone.kind->meaning + ")", "", std::nullopt}};
    // The limit column shows the generator's tolerance; the receiver's wider window appears only
    // in the charts.
    for (const Window& w : windows) {
        rows.push_back(
            {w.name + " tone",
             FigureText(m, w.key + "_hz", 2) + " Hz at " + FigureText(m, w.key + "_level_dbfs", 2) +
                 " dBFS",
             FixedPlaces(w.nominal, 0) + " ± " + FixedPlaces(w.generatorTolerance, 1) + " Hz",
             w.pass});
    }
    rows.push_back({"Twist (second tone against 675 Hz)", FigureText(m, "twist_db", 2) + " dB", "",
                    std::nullopt});
    // The JSON holds milliseconds, and the scale of 0.001 turns 5012.3 into 5.0123 s, its
    // uncertainty likewise.
    rows.push_back({"Duration", FigureText(m, "duration_ms", 4, 0.001) + " s",
                    FixedPlaces(air::kSirenToneSeconds, 2) + " ± " +
                        FixedPlaces(air::kSirenToneToleranceSeconds, 2) + " s",
                    durationPass});
    // The start after a call is not in every siren's object, so its row is left out when the key
    // is absent.
    if (m.contains("after_call_ms")) {
        rows.push_back(
            {"Start after the call", FigureText(m, "after_call_ms", 1) + " ms", "", std::nullopt});
    }
    block.pass = tone.Valid() && AllPass(rows);

    // Each tone's receiver window, the generator's tolerance inside it, with the spectrum
    // heard over them and the tone as measured.
    std::vector<std::string> charts;
    Json windowData = Json::array();
    for (const Window& w : windows) {
        std::vector<SvgChart::Point> points;
        double peak = -200.0;
        for (const float dbfs : w.dbfs) {
            points.push_back({w.firstHertz + messages::kSirenSpectrumStepHertz *
                                                 static_cast<double>(points.size()),
                              static_cast<double>(dbfs)});
            peak = std::max(peak, static_cast<double>(dbfs));
        }
        // The same rounding as in the FMS spectrum, with 60 dB shown below the top instead of 70.
        const double top = 10.0 * std::ceil((peak + 3.0) / 10.0);
        // Shows three times the receiver's tolerance to either side, so the window fills the
        // middle third: a tolerance of 10 Hz around 675 would show 645 to 705 Hz.
        const double reach = 3.0 * w.receiverTolerance;
        // The number in the id is the count of charts so far, which keeps the ids distinct only as
        // long as each pass adds its chart to the list.
        SvgChart chart(id + "-window-" + std::to_string(charts.size()),
                       "Receiver window of the " + w.name + " tone", "Hz", "dBFS",
                       {w.nominal - reach, w.nominal + reach}, {top - 60.0, top});
        chart.ShadeX({w.nominal - w.receiverTolerance, w.nominal + w.receiverTolerance}, "band");
        chart.ShadeX({w.nominal - w.generatorTolerance, w.nominal + w.generatorTolerance}, "band");
        chart.Polyline(points, "trace");
        chart.MarkX(w.heard, FixedPlaces(w.heard, 1) + " Hz", MarkClass(w.pass));
        charts.push_back(chart.Svg());
        windowData.push_back({{"nominal_hz", w.nominal},
                              {"receiver_tolerance_hz", w.receiverTolerance},
                              {"generator_tolerance_hz", w.generatorTolerance},
                              {"first_hz", w.firstHertz},
                              {"step_hz", messages::kSirenSpectrumStepHertz},
                              {"dbfs", w.dbfs}});
    }
    // This gauge is in seconds, unlike the call timing's, so it takes the converted duration.
    charts.push_back(GaugeChart(id + "-duration", "s", 3,
                                {"Duration", seconds, air::kSirenToneBand.Lowest(),
                                 air::kSirenToneBand.Highest(), durationPass}));
    block.plots = {{"windows", windowData}};
    block.body = FiguresTable(rows) + Charts(charts);
    return block;
}

// --- POCSAG ---------------------------------------------------------------------------------

ReportBlock PocsagBlock(const messages::PocsagMessage& message, const Json& measured,
                        const std::string& id) {
    ReportBlock block;
    block.family = "POCSAG";
    const Json& errors = measured.at("codeword_errors");
    int corrected = 0;
    for (const Json& e : errors) corrected += e.get<int>();
    // The bits' levels: each codeword's mean, and its weakest bit against the call's mean.
    double meanLevel = 0.0, weakest = 1e9, highest = 0.0;
    Json levels = Json::array();
    for (const messages::PocsagCodewordLevels& l : message.codewordLevels) {
        meanLevel += l.mean;
        weakest = std::min(weakest, static_cast<double>(l.weakest));
        highest = std::max(highest, static_cast<double>(l.mean));
        levels.push_back({{"mean", l.mean}, {"weakest", l.weakest}});
    }
    // At least 1, so that without codewords the axes still run from -0.5 to 0.5.
    const auto codewords = static_cast<double>(std::max<std::size_t>(errors.size(), 1));
    meanLevel /= static_cast<double>(std::max<std::size_t>(message.codewordLevels.size(), 1));
    // The weakest bit is given as a share of the mean level: 0.12 against 0.20 is 60 %. Without
    // levels it is set to 0, because the mean is then 0 and cannot be divided by. The verdict on
    // the corrected bits is whether the call is complete, not a check of the sum.
    std::vector<FigureRow> rows = {
        {"Bit rate", std::to_string(measured.at("bit_rate").get<int>()) + " bit/s", "",
         std::nullopt},
        {"Codewords", std::to_string(errors.size()), "", std::nullopt},
        {"Bit level", FixedPlaces(meanLevel, 3) + " of full scale", "", std::nullopt},
        {"Weakest bit",
         FixedPlaces(message.codewordLevels.empty() ? 0.0 : 100.0 * weakest / meanLevel, 0) +
             " % of the mean level",
         "", std::nullopt},
        {"Bits corrected", std::to_string(corrected), "at most 2 per codeword", message.complete},
    };
    block.pass = message.Valid();

    // The top leaves a quarter above the highest mean, 0.25 for 0.20, and the floor of 1e-3 keeps
    // the axis from collapsing when the levels are zero or absent.
    SvgChart levelChart(id + "-levels", "Bit levels per codeword: mean (bar), weakest (dot)",
                        "codeword", "full scale", {-0.5, codewords - 0.5},
                        {0.0, std::max(1.25 * highest, 1e-3)});
    std::vector<SvgChart::Point> weakestPoints;
    for (std::size_t i = 0; i < message.codewordLevels.size(); ++i) {
        const double x = static_cast<double>(i);
        // Bars are 0.7 wide and centred on the codeword's index, so neighbours do not touch and
        // the half slots at the axis ends hold the first and last.
        levelChart.Box({x - 0.35, x + 0.35}, {0.0, message.codewordLevels[i].mean}, "bar");
        weakestPoints.push_back({x, message.codewordLevels[i].weakest});
    }
    levelChart.Dots(weakestPoints, "dot-strong");
    SvgChart chart(id + "-corrected", "Bits corrected per codeword (address first)", "codeword",
                   "bits", {-0.5, codewords - 0.5}, {0.0, 3.0});
    // Two corrected bits are still allowed, so a bar of 2 ends just where the shading begins.
    chart.ShadeY({2.0, 3.0}, "band-fail");
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const double x = static_cast<double>(i);
        // A codeword without corrections gets a sliver of 0.04, which tells it apart from a
        // codeword that is not there.
        chart.Box({x - 0.35, x + 0.35}, {0.0, std::max(errors[i].get<double>(), 0.04)}, "bar");
    }
    block.plots = {{"codeword_errors", errors}, {"bit_levels", levels}};
    block.body = FiguresTable(rows) + Charts({levelChart.Svg(), chart.Svg()});
    return block;
}

// --- Handshakes ---------------------------------------------------------------------------

ReportBlock HandshakeBlock(const Json& h, const std::string& id) {
    ReportBlock block;
    block.family = "Handshake";
    const bool acknowledged = h.at("acknowledged");
    // The window is read and shown only for a handshake without acknowledgement; ack_delay_ms and
    // ack_time are read only for one that has it.
    std::vector<FigureRow> rows = {
        {"Acknowledged", acknowledged ? "yes" : "no",
         acknowledged ? "" : "within " + FixedPlaces(h.at("ack_window_s"), 1) + " s", acknowledged},
    };
    std::string intervals;
    for (const Json& interval : h.at("repeat_intervals_s")) {
        // The separator is left out before the first interval, giving "0.800 s, 1.200 s".
        intervals += (intervals.empty() ? "" : ", ") + FixedPlaces(interval, 3) + " s";
    }
    rows.push_back({"Repeats",
                    std::to_string(h.at("repeat").get<int>()) +
                        (intervals.empty() ? "" : " (after " + intervals + ")"),
                    "", std::nullopt});
    const Json& attempts = h.at("attempt_times");
    // There must be at least one attempt, since front() and back() of an empty array are
    // undefined. Times in the chart are counted from this one.
    const double first = attempts.front();
    // The last attempt's end: where its acknowledgement's delay is counted from.
    double end = attempts.back();
    // What follows it: the delay up to the acknowledgement, or the whole window in vain.
    double after = acknowledged ? 0.0 : h.at("ack_window_s").get<double>();
    if (acknowledged) {
        const double delay = h.at("ack_delay_ms");
        // Placed second, so the delay stands directly under the acknowledgement and above the
        // repeats.
        rows.insert(rows.begin() + 1, {"Delay of the acknowledgement",
                                       FixedPlaces(delay, 0) + " ms", "", std::nullopt});
        // Counts back from the acknowledgement: at 12.5 s with a delay of 300 ms, the last attempt
        // ended at 12.2 s and the wait is 0.3 s. Without an acknowledgement the last attempt's
        // time stands in for its end.
        end = h.at("ack_time").get<double>() - delay / 1000.0;
        after = delay / 1000.0;
    }
    block.pass = acknowledged;

    // The 30 % added on the right leaves room for the label of the last mark, and the 0.1 s at
    // each end gives the axis a width even when the span is zero.
    SvgChart chart(id + "-timeline", "Attempts and acknowledgement", "s from the first attempt", "",
                   {-0.1, 1.3 * (end - first + after) + 0.1}, {0.0, 1.0}, kGaugeHeight);
    chart.ShadeX({end - first, end - first + after}, acknowledged ? "band" : "band-fail");
    for (const Json& attempt : attempts) {
        const double t = attempt.get<double>() - first;
        chart.Polyline(std::vector<SvgChart::Point>{{t, 0.1}, {t, 0.8}}, "needle");
        chart.Text({t, 0.85}, " sent", "note");
    }
    if (acknowledged) {
        // This falls on the right edge of the shaded wait, as end plus delay is the
        // acknowledgement's time again. Its needle and label are lower than those of the attempts,
        // so that the texts do not collide when the marks are close.
        const double t = h.at("ack_time").get<double>() - first;
        chart.Polyline(std::vector<SvgChart::Point>{{t, 0.1}, {t, 0.6}}, "needle");
        chart.Text({t, 0.65}, " acknowledged", "note");
    }
    block.plots = {{"attempt_times", attempts}, {"wait_s", after}};
    block.body = FiguresTable(rows) + Charts({chart.Svg()});
    return block;
}

}  // namespace

ReportBlock BuildReportBlock(const messages::DecodedMessage& message, const JsonObject& measured,
                             std::string line, const std::string& id) {
    ReportBlock block = std::visit(
        [&](const auto& typed) -> ReportBlock {
            using Type = std::decay_t<decltype(typed)>;
            // if constexpr compiles only the branch that fits the type, which is needed because
            // the builders take different message types. The last branch takes whatever is left,
            // so a new alternative in the variant needs its own branch before it.
            if constexpr (std::is_same_v<Type, messages::FmsMessage>)
                return FmsBlock(typed, measured, id);
            else if constexpr (std::is_same_v<Type, messages::FiveToneCall>)
                return FiveToneBlock(typed, measured, id);
            else if constexpr (std::is_same_v<Type, messages::SirenTone>)
                return SirenBlock(typed, measured, id);
            else
                return PocsagBlock(typed, measured, id);
        },
        message);
    block.line = std::move(line);
    block.seconds = messages::StartSeconds(message);
    return block;
}

ReportBlock BuildReportBlock(const receive::fms::FmsHandshake& handshake,
                             const JsonObject& measured, std::string line, const std::string& id) {
    // The figures, verdict and charts come from the JSON object; the handshake itself supplies
    // only the time at which it was resolved.
    ReportBlock block = HandshakeBlock(measured, id);
    block.line = std::move(line);
    block.seconds = handshake.resolvedSeconds;
    return block;
}

}  // namespace quorvel::report
