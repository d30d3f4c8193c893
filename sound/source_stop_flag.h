#pragma once

// For the platform's interrupt handler, which starts every run unstopped.
void ClearSourceStop() noexcept;
