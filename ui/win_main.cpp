#include <windows.h>

#include "ui/application.h"

// The command line is ignored: the program takes no options.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CApplication* application = CApplication::Current();
    if (application) application->InitInstance();
    return 0;
}
