#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvel::receive::stages {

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
        // Most reads lie inside the stretch held, where both neighbours are at hand.
        if (index >= m_first && index + 1 < End()) {
            const float* pair = &m_values[static_cast<std::size_t>(index - m_base)];
            return Interpolate(pair[0], pair[1], position - floor);
        }
        if (index >= End()) return 0.0f;
        return Interpolate(At(index), At(index + 1), position - floor);
    }

    // A view for loops that read many values of a known stretch: the same values as
    // ValueAt, without its checks. Holds(first, last) must be true for every position read.
    class Stretch {
    public:
        float At(std::int64_t index) const { return m_values[index - m_base]; }
        float ValueAt(double position) const {
            const auto index = static_cast<std::int64_t>(position);  // floor, as position >= 0
            const float* pair = m_values + (index - m_base);
            return Interpolate(pair[0], pair[1], position - static_cast<double>(index));
        }
        // The values held and the stream index of the first of them, for loops that do the
        // reads and the interpolation of ValueAt themselves.
        const float* Values() const { return m_values; }
        std::int64_t Base() const { return m_base; }

    private:
        friend class SampleWindow;
        Stretch(const float* values, std::int64_t base) : m_values(values), m_base(base) {}
        const float* m_values;
        std::int64_t m_base;
    };
    bool Holds(double first, double last) const {
        // The stretch never begins before the stream, so positions in it are not negative.
        return first >= static_cast<double>(m_first) &&
               std::floor(last) + 1.0 < static_cast<double>(End());
    }
    Stretch HeldStretch() const { return {m_values.data(), m_base}; }

    // Forgets the values before `index`; the storage is compacted once the forgotten part
    // outweighs the rest.
    void DropBefore(std::int64_t index);

private:
    static float Interpolate(float value, float next, double fraction) {
        return static_cast<float>(value + fraction * (static_cast<double>(next) - value));
    }

    std::vector<float> m_values;
    std::int64_t m_base = 0;   // stream index of m_values[0]
    std::int64_t m_first = 0;  // the values before it are forgotten but not yet compacted away
};

}  // namespace quorvel::receive::stages
