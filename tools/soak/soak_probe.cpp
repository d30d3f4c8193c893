// Loaded into the panel's own process by the soak driver, which starts these functions
// there as threads and takes their exit codes as figures. Each counts what Wine keeps
// inside the process itself, since Wine answers the questions about another process
// (GetGuiResources, GetProcessHandleCount, GetProcessMemoryInfo) with nothing.
#include <windows.h>

#include <cstdint>

namespace {

// Wine hands out kernel handles as multiples of four from 4 upwards, the lowest free first;
// a whole shift's worth of leaked handles stays far below this end.
constexpr std::uintptr_t kHandleScanEnd = 0x40000;
// GDI handles carry their table index in the low word; Wine takes an index alone (a high
// word of zero) for the entry in use there.
constexpr std::uintptr_t kGdiIndexEnd = 0x10000;
constexpr DWORD kMaxHeaps = 256;

}  // namespace

// The valid kernel handle values of the process.
extern "C" __declspec(dllexport) DWORD WINAPI QuorvelProbeHandles(void*) {
    DWORD valid = 0;
    for (std::uintptr_t value = 4; value < kHandleScanEnd; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++valid;
    }
    return valid;
}

// The GDI objects of the process.
extern "C" __declspec(dllexport) DWORD WINAPI QuorvelProbeGdiObjects(void*) {
    DWORD objects = 0;
    for (std::uintptr_t index = 1; index < kGdiIndexEnd; ++index) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++objects;
    }
    return objects;
}

// The bytes in use in all heaps of the process, the C runtime's included.
extern "C" __declspec(dllexport) DWORD WINAPI QuorvelProbeHeapBusyBytes(void*) {
    HANDLE heaps[kMaxHeaps];
    const DWORD count = GetProcessHeaps(kMaxHeaps, heaps);
    std::uint64_t busy = 0;
    for (DWORD i = 0; i < count && i < kMaxHeaps; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return busy > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<DWORD>(busy);
}
