/*
 * Decides whether the AVX2 builds of the loops may run, from what the processor offers and which
 * registers the system saves; without those builds the answer is no.
 */
#include "receive/stages/vector_clones.h"

#if QUORVEL_VECTOR_CLONES
#include <cpuid.h>

#include <cstdint>
#endif

namespace quorvel::receive::stages {

namespace {

#if QUORVEL_VECTOR_CLONES
bool ProcessorRunsAvx2() {
    constexpr unsigned kOsSavesRegisters = 1u << 27;  // leaf 1, ECX: OSXSAVE
    constexpr unsigned kAvx = 1u << 28;               // leaf 1, ECX
    constexpr unsigned kAvx2 = 1u << 5;               // leaf 7, EBX
    constexpr std::uint64_t kSseAndAvxState = 0x6;    // XCR0: XMM and YMM saved
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    if ((ecx & (kOsSavesRegisters | kAvx)) != (kOsSavesRegisters | kAvx)) return false;
    unsigned low = 0, high = 0;
    // This instruction faults unless the system has enabled it, so the OSXSAVE test above must
    // come first.
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    const std::uint64_t saved = (static_cast<std::uint64_t>(high) << 32) | low;
    if ((saved & kSseAndAvxState) != kSseAndAvxState) return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & kAvx2) != 0;
}
#endif

}  // namespace

bool WideVectors() {
#if QUORVEL_VECTOR_CLONES
    // A local static is initialised on the first call, even with several threads calling, and
    // later calls only read it.
    static const bool wide = ProcessorRunsAvx2();
    return wide;
#else
    return false;
#endif
}

}  // namespace quorvel::receive::stages
