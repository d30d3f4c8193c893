#pragma once

#include <span>
#include <string>
#include <vector>

namespace quorvel::report {

// `text` with the characters that mean something in HTML and SVG (& < > ") escaped.
std::string EscapeMarkup(const std::string& text);

// A chart as inline SVG, with no script: a frame with ticked axes, a title and axis labels,
// over which marks are drawn in the data's own units. Marks outside the ranges are clipped to
// the plot area. The look (colours, strokes) comes from the page's style sheet through the
// class names given.
class SvgChart {
public:
    struct Range {
        double low;
        double high;
    };
    struct Point {
        double x;
        double y;
    };

    // `id` names the chart in its page and must be unique there; `height` in the units of a
    // width of 480.
    SvgChart(std::string id, std::string title, std::string xLabel, std::string yLabel, Range x,
             Range y, double height = kDefaultHeight);
    static constexpr double kDefaultHeight = 240.0;

    // A stretch of x (or of y) shaded over the whole height (or width): a tolerance.
    void ShadeX(Range x, const std::string& cssClass);
    void ShadeY(Range y, const std::string& cssClass);
    // A rectangle in data units: a tone in a time-frequency strip, a bar.
    void Box(Range x, Range y, const std::string& cssClass);
    // A line across the plot at one x (or y), with a label beside its top (or right) end.
    void MarkX(double x, const std::string& label, const std::string& cssClass);
    void MarkY(double y, const std::string& label, const std::string& cssClass);
    void Polyline(std::span<const Point> points, const std::string& cssClass);
    void Dots(std::span<const Point> points, const std::string& cssClass);
    void Text(Point at, const std::string& text, const std::string& cssClass);

    std::string Svg() const;

private:
    double PixelX(double x) const;
    double PixelY(double y) const;
    std::string Axes() const;

    std::string m_id, m_title, m_xLabel, m_yLabel;
    Range m_x, m_y;
    double m_height;
    std::string m_marks;
};

}  // namespace quorvel::report
