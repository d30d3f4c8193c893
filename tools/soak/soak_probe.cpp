// Loaded into the panel's own process by the soak driver, which starts QuorvelProbeCount
// there as a thread and then reads the figures it left in QuorvelProbeFigures. Each counts
// what Wine keeps inside the process itself, since Wine answers the questions about another
// process (GetGuiResources, GetProcessHandleCount, GetProcessMemoryInfo) with nothing.
#include <windows.h>

#include <cstdint>

#include "tools/soak/probe_figures.h"

extern "C" {
__declspec(dllexport) quorvel::ProbeFigures QuorvelProbeFigures{};
}

namespace {

// Wine hands out kernel handles as multiples of four from 4 upwards, the lowest free first:
// a new handle lies in a gap or just above the highest one, so the count ends this far
// beyond the highest valid value seen.
constexpr std::uintptr_t kHandleScanBeyondHighest = 0x400;
// GDI handles carry their table index in the low word; Wine takes an index alone (a high
// word of zero) for the entry in use there.
constexpr std::uintptr_t kGdiIndexEnd = 0x10000;
constexpr DWORD kMaxHeaps = 256;

// The valid kernel handle values of the process.
std::int32_t CountHandles() {
    std::int32_t valid = 0;
    std::uintptr_t highest = 0;
    for (std::uintptr_t value = 4; value < highest + kHandleScanBeyondHighest; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++valid;
            highest = value;
        }
    }
    return valid;
}

// The GDI objects of the process.
std::int32_t CountGdiObjects() {
    std::int32_t objects = 0;
    for (std::uintptr_t index = 1; index < kGdiIndexEnd; ++index) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++objects;
    }
    return objects;
}

// The bytes in use in all heaps of the process, the C runtime's included.
std::int64_t CountHeapBusyBytes() {
    HANDLE heaps[kMaxHeaps];
    const DWORD count = GetProcessHeaps(kMaxHeaps, heaps);
    std::int64_t busy = 0;
    for (DWORD i = 0; i < count && i < kMaxHeaps; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return busy;
}

}  // namespace

// Takes all three figures; returns 1 once they are in QuorvelProbeFigures.
extern "C" __declspec(dllexport) DWORD WINAPI QuorvelProbeCount(void*) {
    QuorvelProbeFigures.handles = CountHandles();
    QuorvelProbeFigures.gdiObjects = CountGdiObjects();
    QuorvelProbeFigures.heapBusyBytes = CountHeapBusyBytes();
    return 1;
}
