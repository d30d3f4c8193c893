#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

// The recent stretch of an endless stream of values, addressed by their index in the whole
// stream, so that a stage can look back and ahead of a position without holding everything
// it has seen.
class SampleWindow {
public:
    void Append(float value) { m_values.push_back(value); }
    void Append(std::span<const float> values) {
        m_values.insert(m_values.end(), values.begin(), values.end());
    }

    // Stream index of the first value held and one past the last value appended.
    std::int64_t Begin() const { return m_first; }
    std::int64_t End() const { return m_base + static_cast<std::int64_t>(m_values.size()); }

    // Values stored, the forgotten ones not yet compacted away included.
    std::size_t Held() const { return m_values.size(); }

    // The value at a stream index; 0 outside the stretch held.
    float At(std::int64_t index) const {
        return index >= m_first && index < End()
                   ? m_values[static_cast<std::size_t>(index - m_base)]
                   : 0.0f;
    }
    // `count` values from stream index `first` on, all of which must be held.
    std::span<const float> Slice(std::int64_t first, std::size_t count) const {
        return std::span(m_values).subspan(static_cast<std::size_t>(first - m_base), count);
    }
    // The value at a fractional stream index, interpolated linearly; 0 before the stream and
    // past the last value appended.
    float ValueAt(double position) const {
        if (!(position >= 0.0)) return 0.0f;
        const double floor = std::floor(position);
        const auto index = static_cast<std::int64_t>(floor);
        if (index >= End()) return 0.0f;
        const float value = At(index);
        return static_cast<float>(value + (position - floor) *
                                              (static_cast<double>(At(index + 1)) - value));
    }

    // Forgets the values before `index`; the storage is compacted once the forgotten part
    // outweighs the rest.
    void DropBefore(std::int64_t index);

private:
    std::vector<float> m_values;
    std::int64_t m_base = 0;   // stream index of m_values[0]
    std::int64_t m_first = 0;  // the values before it are forgotten but not yet compacted away
};
