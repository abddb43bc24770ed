// prninst: installs or removes the printer driver and the printer that "PrnInst.inf" beside the
// program describes. The exit code is the outcome; messages only with -L or -R.
#include "installer/installer.h"

#ifdef _WIN32
#include "installer/win32Spooler.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    tambril::installer::Win32Spooler spooler;
    return tambril::installer::runInstaller(spooler, tambril::installer::toUtf8(commandLine));
}

#else
#include "installer/cupsSpooler.h"
#include "installer/recordingSpooler.h"

#include "tambrilVersion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    // The one option beyond the installer's own, which it would otherwise read as no option at all.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("prninst %s\n", TAMBRIL_VERSION);
        return 0;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);

    using namespace tambril::installer;
    if (const char *control = std::getenv(recordingSpoolerVariable); control && *control) {
        RecordingSpooler spooler(control);
        const int result = runInstaller(spooler, commandLine);
        spooler.recordExit(result);
        return result;
    }
    CupsSpooler spooler;
    return runInstaller(spooler, commandLine);
}
#endif
