/*
 * Reads between stored values and discards old ones, keeping stream indexes valid when the storage
 * shifts.
 */
#include "sample_window.h"

#include <algorithm>
#include <cmath>

float SampleWindow::ValueAt(double position) const {
    // Written as a negation so that NaN is turned away too.
    if (!(position >= 0.0)) return 0.0f;
    const double floor = std::floor(position);
    const auto index = static_cast<std::int64_t>(floor);
    if (index >= End()) return 0.0f;
    const float value = At(index);
    const double frac = position - floor;
    return static_cast<float>(value + frac * (static_cast<double>(At(index + 1)) - value));
}

void SampleWindow::DropBefore(std::int64_t index) {
    m_first = std::max(m_first, std::min(index, End()));
    const auto forgotten = static_cast<std::size_t>(m_first - m_base);
    // Of 10 values, 4 forgotten ones stay (4 < 6) but 5 are erased, so an erase never moves more
    // than it removes.
    if (forgotten < m_values.size() - forgotten) return;
    m_values.erase(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(forgotten));
    m_base = m_first;
}
