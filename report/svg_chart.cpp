/*
 * Builds one chart as a string of inline SVG. The drawing calls convert data values through PixelX
 * and PixelY and append finished elements to m_marks, so a later mark lies over an earlier one.
 * Svg puts the axes down first and the collected marks over them, inside a clip path cut to the
 * plot area. Ranges and height are fixed at construction, which is why a mark can be turned into
 * text at once.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvel::report {

namespace {

// The chart's width in its own units (the page scales it to the column's width) and the
// margins that hold the ticks, the labels and the title.
constexpr double kWidth = 480.0;
// Less the margins, the plot area is 480 - 56 - 12 = 412 units wide and, at the default height of
// 240, 240 - 24 - 40 = 176 high.
constexpr double kLeft = 56.0;
constexpr double kRight = 12.0;
constexpr double kTop = 24.0;
constexpr double kBottom = 40.0;
constexpr int kMaxTicks = 7;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A tick step of 1, 2 or 5 times a power of ten that gives at most kMaxTicks ticks.
double TickStep(SvgChart::Range range) {
    // The lower bound keeps log10 away from zero and negative numbers when the range is empty or
    // reversed.
    const double span = std::max(range.high - range.low, 1e-9);
    // For a span of 240, 240 / 7 is about 34.3, so power is 10. Steps of 10 and 20 would fit 24
    // and 12 times; 50 fits 4.8 times and is returned.
    const double power = std::pow(10.0, std::floor(std::log10(span / kMaxTicks)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (span / (factor * power) <= kMaxTicks) return factor * power;
    }
    return 10.0 * power;
}

std::string TickText(double value, double step) {
    char text[32];
    // Just enough decimals to tell neighbouring ticks apart: a step of 50 gives 0, 0.5 gives 1 and
    // 0.02 gives 2.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    // Negative zero, which ceil gives for a low end of -0.5 and a step of 1, compares equal to 0.0
    // and so prints as 0 instead of -0.
    std::snprintf(text, sizeof text, "%.*f", decimals, value == 0.0 ? 0.0 : value);
    return text;
}

}  // namespace

// Works in one pass over the input, so the & of an entity just added is not escaped again. The
// apostrophe passes unchanged: in an attribute the result needs double quotes around it, as in
// Svg's aria-label.
std::string EscapeMarkup(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

SvgChart::SvgChart(std::string id, std::string title, std::string xLabel, std::string yLabel,
                   Range x, Range y, double height)
    : m_id(std::move(id)),
      m_title(std::move(title)),
      m_xLabel(std::move(xLabel)),
      m_yLabel(std::move(yLabel)),
      m_x(x),
      m_y(y),
      m_height(height) {}

// Linear map from m_x to the plot's width: with a range of 0 to 10, x = 5 gives 56 + 0.5 * 412 =
// 262. The range's ends must differ, as their difference is the divisor. Values outside it are not
// clamped.
double SvgChart::PixelX(double x) const {
    return kLeft + (x - m_x.low) / (m_x.high - m_x.low) * (kWidth - kLeft - kRight);
}

// SVG's y grows downwards, hence the subtraction from the bottom edge: with a height of 240 and a
// range of 0 to 100, y = 25 gives 200 - 0.25 * 176 = 156.
double SvgChart::PixelY(double y) const {
    return m_height - kBottom - (y - m_y.low) / (m_y.high - m_y.low) * (m_height - kTop - kBottom);
}

void SvgChart::ShadeX(Range x, const std::string& cssClass) { Box(x, m_y, cssClass); }
void SvgChart::ShadeY(Range y, const std::string& cssClass) { Box(m_x, y, cssClass); }

void SvgChart::Box(Range x, Range y, const std::string& cssClass) {
    const double left = PixelX(x.low), right = PixelX(x.high);
    const double top = PixelY(y.high), bottom = PixelY(y.low);
    // The minimum and the absolute difference give a valid corner and size even for a range given
    // high end first; SVG allows no negative width or height.
    m_marks += "<rect class=\"" + cssClass + "\" x=\"" + Number(std::min(left, right)) + "\" y=\"" +
               Number(std::min(top, bottom)) + "\" width=\"" + Number(std::abs(right - left)) +
               "\" height=\"" + Number(std::abs(bottom - top)) + "\"/>";
}

void SvgChart::MarkX(double x, const std::string& label, const std::string& cssClass) {
    const std::string px = Number(PixelX(x));
    m_marks += "<line class=\"" + cssClass + "\" x1=\"" + px + "\" x2=\"" + px + "\" y1=\"" +
               Number(kTop) + "\" y2=\"" + Number(m_height - kBottom) + "\"/>";
    if (!label.empty()) {
        // Three units right of the line and just under the top edge, so that the clip path does
        // not cut the label's height.
        m_marks += "<text class=\"mark-label\" x=\"" + Number(PixelX(x) + 3.0) + "\" y=\"" +
                   Number(kTop + 11.0) + "\">" + EscapeMarkup(label) + "</text>";
    }
}

void SvgChart::MarkY(double y, const std::string& label, const std::string& cssClass) {
    const std::string py = Number(PixelY(y));
    m_marks += "<line class=\"" + cssClass + "\" x1=\"" + Number(kLeft) + "\" x2=\"" +
               Number(kWidth - kRight) + "\" y1=\"" + py + "\" y2=\"" + py + "\"/>";
    if (!label.empty()) {
        // Anchored at its end, the label grows leftwards from the right edge and stays in the plot
        // however the line's text varies in length.
        m_marks += "<text class=\"mark-label\" text-anchor=\"end\" x=\"" +
                   Number(kWidth - kRight - 3.0) + "\" y=\"" + Number(PixelY(y) - 3.0) + "\">" +
                   EscapeMarkup(label) + "</text>";
    }
}

void SvgChart::Polyline(std::span<const Point> points, const std::string& cssClass) {
    // Without a point there would be no trailing space for the closing quote to replace below.
    if (points.empty()) return;
    m_marks += "<polyline class=\"" + cssClass + "\" points=\"";
    for (const Point& p : points) m_marks += Number(PixelX(p.x)) + "," + Number(PixelY(p.y)) + " ";
    // Each point leaves a space behind it; the last one becomes the quote that closes the
    // attribute.
    m_marks.back() = '"';
    m_marks += "/>";
}

void SvgChart::Dots(std::span<const Point> points, const std::string& cssClass) {
    for (const Point& p : points) {
        // The radius is in chart units, so dots keep their size whatever the ranges.
        m_marks += "<circle class=\"" + cssClass + "\" cx=\"" + Number(PixelX(p.x)) + "\" cy=\"" +
                   Number(PixelY(p.y)) + "\" r=\"1.6\"/>";
    }
}

void SvgChart::Text(Point at, const std::string& text, const std::string& cssClass) {
    m_marks += "<text class=\"" + cssClass + "\" x=\"" + Number(PixelX(at.x)) + "\" y=\"" +
               Number(PixelY(at.y)) + "\">" + EscapeMarkup(text) + "</text>";
}

std::string SvgChart::Axes() const {
    std::string axes;
    const double xStep = TickStep(m_x), yStep = TickStep(m_y);
    // Starts at the first multiple of the step inside the range. Repeated addition gathers
    // rounding errors, so the small allowance keeps a tick that belongs exactly on the high end.
    for (double x = std::ceil(m_x.low / xStep) * xStep; x <= m_x.high + 1e-9 * xStep; x += xStep) {
        const std::string px = Number(PixelX(x));
        axes += "<line class=\"grid\" x1=\"" + px + "\" x2=\"" + px + "\" y1=\"" + Number(kTop) +
                "\" y2=\"" + Number(m_height - kBottom) +
                "\"/><text class=\"tick\" "
                "text-anchor=\"middle\" x=\"" +
                px + "\" y=\"" + Number(m_height - kBottom + 13.0) + "\">" + TickText(x, xStep) +
                "</text>";
    }
    // A chart with no y label has no y scale either: its rows are categories.
    for (double y = std::ceil(m_y.low / yStep) * yStep;
         !m_yLabel.empty() && y <= m_y.high + 1e-9 * yStep; y += yStep) {
        const std::string py = Number(PixelY(y));
        axes += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" +
                Number(kWidth - kRight) + "\" y1=\"" + py + "\" y2=\"" + py +
                "\"/><text class=\"tick\" text-anchor=\"end\" x=\"" + Number(kLeft - 4.0) +
                "\" y=\"" + Number(PixelY(y) + 3.5) + "\">" + TickText(y, yStep) + "</text>";
    }
    axes += "<rect class=\"frame\" x=\"" + Number(kLeft) + "\" y=\"" + Number(kTop) +
            "\" width=\"" + Number(kWidth - kLeft - kRight) + "\" height=\"" +
            Number(m_height - kTop - kBottom) + "\"/>";
    axes += "<text class=\"chart-title\" x=\"" + Number(kLeft) + "\" y=\"" + Number(kTop - 8.0) +
            "\">" + EscapeMarkup(m_title) + "</text>";
    axes += "<text class=\"axis-label\" text-anchor=\"middle\" x=\"" +
            Number((kLeft + kWidth - kRight) / 2.0) + "\" y=\"" + Number(m_height - 8.0) + "\">" +
            EscapeMarkup(m_xLabel) + "</text>";
    // Moves the origin to the middle of the plot's height, then turns the text about it so that it
    // reads upwards.
    axes += "<text class=\"axis-label\" text-anchor=\"middle\" transform=\"translate(14 " +
            Number((kTop + m_height - kBottom) / 2.0) + ") rotate(-90)\">" +
            EscapeMarkup(m_yLabel) + "</text>";
    return axes;
}

// Changes nothing, so it can be called again after more marks. The clip path's name is derived
// from m_id, which keeps charts on one page from using each other's plot area. Axes stays outside
// the clipped group because its labels lie in the margins.
std::string SvgChart::Svg() const {
    return "<svg class=\"chart\" id=\"" + m_id +
           "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Number(kWidth) + " " +
           Number(m_height) + "\" role=\"img\" aria-label=\"" + EscapeMarkup(m_title) +
           "\"><defs><clipPath id=\"" + m_id + "-clip" + "\"><rect x=\"" + Number(kLeft) +
           "\" y=\"" + Number(kTop) + "\" width=\"" + Number(kWidth - kLeft - kRight) +
           "\" height=\"" + Number(m_height - kTop - kBottom) + "\"/></clipPath></defs>" + Axes() +
           "<g clip-path=\"url(#" + m_id + "-clip" + ")\">" + m_marks + "</g></svg>";
}

}  // namespace quorvel::report
