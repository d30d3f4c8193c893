#pragma once

// The filters that run over every sample, and those the bit reading runs over a frame, are
// loops the compiler vectorises: four floats to a register with the SSE2 that every x86-64
// processor has, eight with AVX2. A function marked
// VECTOR_CLONES is built both ways by GCC and the dynamic loader picks the one the processor
// runs (an indirect function of ELF, so only where that exists; elsewhere, and with Clang,
// which wants the mark on every declaration, it is built once).
//
// AVX2 alone, without FMA: a fused multiply-add rounds once where the baseline rounds twice,
// and both builds must yield the same values to the last bit. Every marked loop works lane by
// lane (sample by sample or frequency by frequency), never summing across lanes, so the wider
// registers do the same arithmetic in the same order.
//
// QUORVEL_NO_VECTOR_CLONES (the CMake option QUORVEL_VECTOR_CLONES=OFF) builds the baseline
// alone, so that a second build can show that both give the same output byte for byte.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(QUORVEL_NO_VECTOR_CLONES)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif
