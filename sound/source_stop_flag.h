#pragma once

namespace quorvel::sound {

// For the platform's interrupt handler, which starts every run unstopped.
void ClearSourceStop() noexcept;

}  // namespace quorvel::sound
