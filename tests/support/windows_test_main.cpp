// The main of every test program on Windows.
//
// GoogleTest keeps its per-thread state (the SCOPED_TRACE stack, the result reporter) on
// Windows in a registry that starts a helper thread for each thread on its first use; for
// the main thread that is usually a test's first SCOPED_TRACE, a moment before the process
// ends. Under Wine a process that ends while a thread of it is still being set up can die
// of SIGSEGV after every test has passed. So the helper is started here, and the tests run
// only once it is set up.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

HANDLE g_threadAttached = nullptr;

// The loader calls this in every new thread once the thread is set up, before the thread
// runs its own code.
void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH && g_threadAttached != nullptr) SetEvent(g_threadAttached);
}

}  // namespace

// In the program's list of TLS callbacks, which the C runtime's TLS directory spans.
extern "C" [[gnu::section(".CRT$XLF"), gnu::used]] const PIMAGE_TLS_CALLBACK quorvelThreadEvent =
    OnThreadEvent;

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    g_threadAttached = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    { SCOPED_TRACE("the main thread's first per-thread value"); }
    if (g_threadAttached == nullptr ||
        WaitForSingleObject(g_threadAttached, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "GoogleTest's helper thread for the main thread did not start\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
