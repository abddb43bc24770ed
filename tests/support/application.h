// The one Qt application object of a test program, made while the program starts, before its first
// test: painting and measuring text need Qt's GUI, the window tests need widgets. Tests run on the
// offscreen platform unless the environment names another.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tambril::test {

template<class App> App &testApplication(const char *programName)
{
    static App *app = [programName] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char *argv[] = {const_cast<char *>(programName), nullptr};
        return new App(argc, argv);
    }();
    return *app;
}

} // namespace tambril::test
