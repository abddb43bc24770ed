/*
 * Grabs test windows into PNG files and checks that each grab is more than one flat colour.
 * saveScreen shows the widget, flushes pending events, converts the grab to 32-bit RGB, counts
 * colours on a sparse grid, then writes NAME.png into the folder named by TAMBRIL_SCREENS_DIR, or
 * into the build folder's screens.
 */
#include "guiSupport.h"

#include "support/application.h"
#include "support/testSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

namespace tambril::test {

namespace {

const auto &application = testApplication<QApplication>("test_gui");

QString screensFolder()
{
    const QString chosen = qEnvironmentVariable("TAMBRIL_SCREENS_DIR");
    return chosen.isEmpty() ? tambril::test::buildPath(QStringLiteral("screens")) : chosen;
}

// A grab of one flat colour is a window that painted nothing.
int distinctColours(const QImage &image, int enough)
{
    QSet<QRgb> seen;
    // Samples every third row and column: a 300×300 grab is read at 100×100 = 10,000 points at
    // most, and the scan stops as soon as ENOUGH colours have been seen.
    for (int y = 0; y < image.height(); y += 3) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 3) {
            seen.insert(line[x]);
            if (seen.size() >= enough)
                return int(seen.size());
        }
    }
    return int(seen.size());
}

} // namespace

QString saveScreen(QWidget &widget, const QString &name)
{
    if (!widget.isVisible())
        widget.show();
    QApplication::processEvents();
    // RGB32 makes each scan line an array of QRgb, which is what distinctColours reads through its
    // cast.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_GE(distinctColours(image, 3), 3) << name.toStdString() << " painted nothing";
    const QString folder = screensFolder();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

} // namespace tambril::test
