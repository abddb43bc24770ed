// What every window test shares: one QApplication for the test program (made before main, on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), and screenshots of the windows.
//
// Screenshots: Tests whose suite name ends in "Screens" grab each window and state
// with saveScreen(); scripts/screens runs them with TAMBRIL_SCREENS_DIR set to out/screens, so a
// person can look at every window. Without the variable the images go to the build folder.
#pragma once

#include <QString>

class QWidget;

namespace tambril::test {

// Grabs the widget (shown, laid out, events processed) into NAME.png and checks that the image
// is not blank: a window that paints nothing fails the test. Returns the file's path.
QString saveScreen(QWidget &widget, const QString &name);

} // namespace tambril::test
