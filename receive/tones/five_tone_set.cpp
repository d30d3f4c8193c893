#include "receive/tones/five_tone_set.h"

#include <algorithm>

namespace quorvel::receive::tones {

FiveToneSet::FiveToneSet(std::vector<const air::FiveToneStandard*> standards)
    : m_standards(std::move(standards)) {
    for (const air::FiveToneStandard* standard : m_standards) {
        for (const std::int32_t hertz : standard->toneHertz) {
            if (std::find(m_hertz.begin(), m_hertz.end(), hertz) == m_hertz.end())
                m_hertz.push_back(hertz);
        }
    }
    for (const air::FiveToneStandard* standard : m_standards) {
        std::array<int, kMaxSetTones> tones{};
        tones.fill(kNoTone);
        for (std::size_t i = 0; i < m_hertz.size(); ++i) {
            const auto* at =
                std::find(standard->toneHertz.begin(), standard->toneHertz.end(), m_hertz[i]);
            if (at != standard->toneHertz.end())
                tones[i] = static_cast<int>(at - standard->toneHertz.begin());
        }
        m_tones.push_back(tones);
    }
}

std::vector<FiveToneSet> FiveToneSet::Every() {
    const auto& s = air::kFiveToneStandards;
    return {FiveToneSet({&s[0], &s[1], &s[2], &s[3]}), FiveToneSet({&s[4], &s[5]})};
}

int FiveToneSet::ToneIn(std::size_t standard, int setTone) const {
    return m_tones[standard][static_cast<std::size_t>(setTone)];
}

double FiveToneSet::ShortestToneSeconds() const {
    double shortest = m_standards.front()->toneSeconds;
    for (const air::FiveToneStandard* standard : m_standards)
        shortest = std::min(shortest, standard->toneSeconds);
    return shortest;
}

double FiveToneSet::LongestToneSeconds() const {
    double longest = m_standards.front()->toneSeconds;
    for (const air::FiveToneStandard* standard : m_standards)
        longest = std::max(longest, standard->toneSeconds);
    return longest;
}

}  // namespace quorvel::receive::tones
