#pragma once

// Hooks for the builds that prove the soak (tools/soak) sees leaks: each such build
// (QUORVEL_SOAK_LEAK) loses on purpose what one kind of fault in the panel would lose. In
// every other build they do nothing.
namespace quorvel::ui::soak_leak {

#ifdef QUORVEL_SOAK_LEAK
// A key of the panel was clicked; its command runs next.
void KeyPressed(int controlId);
// The command of the last key clicked has played its sound, or failed to.
void PlaybackEnded(bool played);
#else
inline void KeyPressed(int) {}
inline void PlaybackEnded(bool) {}
#endif

}  // namespace quorvel::ui::soak_leak
