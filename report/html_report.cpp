/*
 * Builds a test report as one HTML page in a string. Add parses the JSON line, has
 * BuildReportBlock make a block from it and stores both; Page then joins the session header, the
 * summary table and one section per entry, in the order they were added. An entry's place in
 * m_entries plus one is its number, and the summary's links, the section ids and the data ids all
 * rest on it, so entries must keep their places. Header fields and message lines are escaped on
 * the way into the page, while a block's family and body go in as they stand and must already be
 * markup.
 */
#include "report/html_report.h"

#include "report/figure_text.h"
#include "report/svg_chart.h"

namespace quorvel::report {

namespace {

// For screen and print alike; on paper, each block keeps together on its page and the charts
// sit two abreast, so that the longest block (an FMS short text) fits one A4 page.
constexpr const char* kStyle = R"css(
@page { size: A4; margin: 12mm; }
* { box-sizing: border-box; }
body { font: 10pt/1.35 "DejaVu Sans", Arial, sans-serif; color: #111; margin: 0 auto;
       max-width: 190mm; padding: 6mm; }
h1 { font-size: 16pt; margin: 0 0 3mm; }
h2 { font-size: 12pt; margin: 0 0 2mm; }
table { border-collapse: collapse; width: 100%; margin: 0 0 3mm; }
th, td { border: 0.3mm solid #999; padding: 0.8mm 1.6mm; text-align: left; vertical-align: top; }
th { background: #eee; }
table.summary td:nth-child(2) { white-space: nowrap; }
td.pass { color: #0a6d2c; font-weight: bold; }
td.fail, tr.fail td { color: #b00020; font-weight: bold; }
.verdict { float: right; font-weight: bold; padding: 0 2mm; border-radius: 1mm; }
.verdict.pass { background: #d8f0df; color: #0a6d2c; }
.verdict.fail { background: #f8d7dc; color: #b00020; }
.block { border: 0.4mm solid #555; border-radius: 1.5mm; padding: 3mm; margin: 0 0 4mm;
         break-inside: avoid; page-break-inside: avoid; }
.line { font-family: "DejaVu Sans Mono", monospace; font-size: 8.5pt; margin: 0 0 2mm;
        overflow-wrap: anywhere; }
.charts { display: grid; grid-template-columns: 1fr 1fr; gap: 2mm; }
svg.chart { width: 100%; height: auto; background: #fff; }
svg .frame { fill: none; stroke: #333; stroke-width: 1; }
svg .grid { stroke: #ddd; stroke-width: 0.6; }
svg .tick, svg .axis-label, svg .mark-label, svg .row-label { font-size: 10px; fill: #333; }
svg .note { font-size: 11px; fill: #333; }
svg .note.fail { fill: #b00020; font-weight: bold; }
svg .chart-title { font-size: 12px; font-weight: bold; fill: #111; }
svg .band { fill: #8fd19e; fill-opacity: 0.45; stroke: none; }
svg .band-fail { fill: #f3a6b1; fill-opacity: 0.45; stroke: none; }
svg .trace { fill: none; stroke: #1f4e9c; stroke-width: 1.2; }
svg .eye { fill: none; stroke: #1f4e9c; stroke-width: 0.5; stroke-opacity: 0.35; }
svg .mark { stroke: #0a6d2c; stroke-width: 1.4; }
svg .mark.fail { stroke: #b00020; }
svg .nominal { stroke: #666; stroke-width: 0.8; stroke-dasharray: 3 2; }
svg .limit { fill: none; stroke: #0a6d2c; stroke-width: 1; stroke-dasharray: 4 3; }
svg .fit { fill: none; stroke: #0a6d2c; stroke-width: 1.6; }
svg .fit.fail { stroke: #b00020; }
svg .dot { fill: #1f4e9c; }
svg .dot-strong { fill: #e08a00; stroke: #7a4b00; stroke-width: 0.6; }
svg .tone { fill: #1f4e9c; }
svg .needle { fill: none; stroke: #0a6d2c; stroke-width: 3; }
svg .needle.fail { stroke: #b00020; }
svg .bar { fill: #1f4e9c; }
header.session { break-inside: avoid; page-break-inside: avoid; margin: 0 0 4mm; }
@media print {
  body { padding: 0; max-width: none; }
  a { color: inherit; text-decoration: none; }
}
)css";

// The class names are those kStyle colours. The badge floats right, so callers put it before the
// heading it is to stand beside.
std::string VerdictBadge(bool pass) {
    return pass ? "<span class=\"verdict pass\">PASS</span>"
                : "<span class=\"verdict fail\">FAIL</span>";
}

// JSON inside a script element: "</" would end the element, so its slash is escaped, which
// JSON reads back as the same slash.
std::string ScriptSafe(std::string json) {
    // The search goes on three characters later, past the "<\/" just written: "</b>" becomes
    // "<\/b>". In JSON a slash occurs only inside strings, where this escape is allowed.
    for (std::size_t at = json.find("</"); at != std::string::npos; at = json.find("</", at + 3)) {
        json.replace(at, 2, "<\\/");
    }
    return json;
}

}  // namespace

HtmlReport::HtmlReport(ReportHeader header) : m_header(std::move(header)) {}

void HtmlReport::Add(const messages::DecodedMessage& message, const std::string& line,
                     const std::string& jsonLine) {
    // Throws when the line is not valid JSON, before anything is stored; the line break at its end
    // does no harm.
    JsonObject measured = JsonObject::parse(jsonLine);
    // NextId must be asked before the entry is stored, while the count is still that of the
    // earlier entries.
    ReportBlock block = BuildReportBlock(message, measured, line, NextId());
    // `measured` is moved only now, because building the block needed it.
    m_entries.push_back({std::move(block), std::move(measured)});
}

void HtmlReport::Add(const receive::fms::FmsHandshake& handshake, const std::string& line,
                     const std::string& jsonLine) {
    // A telegram that went unanswered and was not sent again was no exchange: its own block
    // says all there is.
    if (!handshake.acknowledged && handshake.Repeat() == 0) return;
    // A handshake left out above has not asked for an id, so the numbers on the page run on
    // without a gap.
    JsonObject measured = JsonObject::parse(jsonLine);
    ReportBlock block = BuildReportBlock(handshake, measured, line, NextId());
    m_entries.push_back({std::move(block), std::move(measured)});
}

// With two entries stored this gives "m3", the id that Block writes on the third section and
// Summary links to. It changes nothing: only storing an entry moves the number on.
std::string HtmlReport::NextId() const { return "m" + std::to_string(m_entries.size() + 1); }

std::string HtmlReport::Summary() const {
    std::string html =
        "<table class=\"summary\"><thead><tr><th>#</th><th>Time</th><th>Family</th>"
        "<th>Message</th><th>Verdict</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const ReportBlock& block = m_entries[i].block;
        const std::string n = std::to_string(i + 1);
        // The class on the row makes every cell of a failed entry red and bold through the rule
        // "tr.fail td"; a passed row colours only its verdict cell.
        html += std::string("<tr") + (block.pass ? "" : " class=\"fail\"") + "><td><a href=\"#m" +
                n + "\">" + n + "</a></td><td>" + FixedPlaces(block.seconds, 2) + " s</td><td>" +
                block.family + "</td><td class=\"line\">" + EscapeMarkup(block.line) + "</td>" +
                (block.pass ? "<td class=\"pass\">pass</td>" : "<td class=\"fail\">FAIL</td>") +
                "</tr>";
    }
    // One cell spans the five columns, so a session without entries still shows a complete table.
    if (m_entries.empty()) html += "<tr><td colspan=\"5\">Nothing was heard.</td></tr>";
    return html + "</tbody></table>";
}

// `index` counts from 0 and must be below the number of entries; the number shown and used in the
// ids is one higher, so index 2 gives "m3" and "data-3".
std::string HtmlReport::Block(std::size_t index) const {
    const Entry& entry = m_entries[index];
    const std::string n = std::to_string(index + 1);
    // The pairs of name and value make this an object with two members: the message as parsed from
    // its JSON line, and the data behind its charts.
    const JsonObject data = {{"message", entry.measured}, {"plots", entry.block.plots}};
    // The line is escaped as markup, but the JSON goes through ScriptSafe instead: a browser does
    // not decode entities inside a script element, so escaped quotes would no longer read back as
    // JSON. The type application/json keeps it from being run.
    return "<section class=\"block\" id=\"m" + n + "\">" + VerdictBadge(entry.block.pass) + "<h2>" +
           n + ". " + entry.block.family + " at " + FixedPlaces(entry.block.seconds, 2) +
           " s</h2><p class=\"line\">" + EscapeMarkup(entry.block.line) + "</p>" +
           entry.block.body + "<script type=\"application/json\" id=\"data-" + n + "\">" +
           ScriptSafe(data.dump()) + "</script></section>\n";
}

std::string HtmlReport::Page() const {
    bool pass = true;
    // One failed entry fails the whole session. With no entries `pass` stays true, which is why
    // the badge is left out below: a session in which nothing was heard must not read PASS.
    for (const Entry& entry : m_entries) pass = pass && entry.block.pass;
    const ReportHeader& h = m_header;
    // The title names the unit, or the input when no unit is given. A rate of 0 leaves out the
    // comma and the figure after the input.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\"><title>Test report: " +
        EscapeMarkup(h.unit.empty() ? h.input : h.unit) + "</title><style>" + kStyle +
        "</style></head><body>\n<header class=\"session\">" +
        (m_entries.empty() ? "" : VerdictBadge(pass)) +
        "<h1>Test report</h1>"
        "<table class=\"session\"><tbody>"
        "<tr><th>Date and time</th><td>" +
        EscapeMarkup(h.createdAt) +
        "</td></tr>"
        "<tr><th>Input</th><td>" +
        EscapeMarkup(h.input) +
        (h.samplesPerSecond ? ", " + std::to_string(h.samplesPerSecond) + " Hz" : "") +
        "</td></tr>"
        "<tr><th>Unit under test</th><td>" +
        EscapeMarkup(h.unit) +
        "</td></tr>"
        "<tr><th>Tester</th><td>" +
        EscapeMarkup(h.tester) +
        "</td></tr>"
        "<tr><th>Made by</th><td>quorvel-cli " +
        EscapeMarkup(h.version) + "</td></tr></tbody></table>" + Summary() + "</header>\n";
    // Uses the same order as Summary, so its links and the sections agree. Nothing is kept between
    // calls: Page can be called again after further entries and builds the whole text anew.
    for (std::size_t i = 0; i < m_entries.size(); ++i) page += Block(i);
    return page + "</body></html>\n";
}

}  // namespace quorvel::report
