#include <windows.h>

#include "ui/application.h"

// The command line is ignored: the program takes no options.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    quorvel::ui::CApplication* application = quorvel::ui::CApplication::Current();
    if (application) application->InitInstance();
    return 0;
}
