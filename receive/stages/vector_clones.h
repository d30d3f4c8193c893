#pragma once

// The filters that run over every sample, and those the bit reading runs over a frame, are
// loops the compiler vectorises: four floats to a register with the SSE2 that every x86-64
// processor has, eight with AVX2. Each such loop is built both ways: its body is written once
// as an always-inlined function (VECTOR_LOOP), and a function marked VECTOR_WIDE that calls it
// is the AVX2 build; the plain call is the baseline build. Which one runs is asked of the
// processor at the first decode (WideVectors), not when the program is loaded, so that a
// command that decodes nothing pays nothing for it. Built with GCC for x86-64 only;
// elsewhere, and with Clang, the wide build is the baseline and never chosen.
//
// AVX2 alone, without FMA: a fused multiply-add rounds once where the baseline rounds twice,
// and both builds must yield the same values to the last bit. Every marked loop works lane by
// lane (sample by sample or frequency by frequency), never summing across lanes, so the wider
// registers do the same arithmetic in the same order.
//
// QUORVEL_NO_VECTOR_CLONES (the CMake option QUORVEL_VECTOR_CLONES=OFF) builds the baseline
// alone, so that a second build can show that both give the same output byte for byte.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(QUORVEL_NO_VECTOR_CLONES)
#define QUORVEL_VECTOR_CLONES 1
#define VECTOR_WIDE __attribute__((target("avx2")))
#else
#define QUORVEL_VECTOR_CLONES 0
#define VECTOR_WIDE
#endif
#define VECTOR_LOOP [[gnu::always_inline]] inline

namespace quorvel::receive::stages {

// True when the wide builds are to run: built in, and the processor and the system (which
// must save the wide registers) run AVX2. Asked once.
bool WideVectors();

}  // namespace quorvel::receive::stages
