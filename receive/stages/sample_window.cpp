/*
 * Forgets old samples in a window and gives their storage back only now and then.
 */
#include "receive/stages/sample_window.h"

#include <algorithm>

namespace quorvel::receive::stages {

void SampleWindow::DropBefore(std::int64_t index) {
    m_first = std::max(m_first, std::min(index, End()));
    const auto forgotten = static_cast<std::size_t>(m_first - m_base);
    // With 10 stored, 4 forgotten values stay; at 5 the other 5 move down.
    if (forgotten < m_values.size() - forgotten) return;
    m_values.erase(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(forgotten));
    m_base = m_first;
}

}  // namespace quorvel::receive::stages
