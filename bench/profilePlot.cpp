// Plot on a long Working table: the profile model loaded with its panels laid out, [Panel] read and
// the whole profile painted into a window-sized image; and a zoomed-in repaint. Each against reading
// the same table once through the database layer; prints the times and the ratios in one run.
#include "base/ui.h"
#include "database/database.h"
#include "profile/panels.h"
#include "profile/profileModel.h"
#include "profile/profilePainter.h"
#include "profile/profileView.h"
#include "shell/appState.h"
#include "workingProject.h"
#include "shell/profileCommands.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace tambril;
using namespace tambril::bench;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Every value of every row of [Working], once.
double readThroughLayer(const QString &path, double &checksum)
{
    const auto start = Clock::now();
    db::Database db = db::Database::open(path);
    db::RowSet rs = db.openRowSet(QStringLiteral("Working"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            checksum += rs.value(c).toDouble();
    return seconds(start);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("project.mdb"));
    makeProject(path);
    double checksum = 0;
    const double read = readThroughLayer(path, checksum);

    AppState state;
    state.model.databaseName = state.model.currentFile = path;
    state.model.modelKind = HecRasProject;
    state.model.profileCount = kProfiles;
    SilentUi ui;
    QImage image(1600, 1000, QImage::Format_RGB32);

    // Plot: the command's preparation (header defaults, model load, panels) and the drawing.
    auto start = Clock::now();
    const bool prepared = preparePlot(state, true, ui);
    std::vector<PanelRow> panels;
    {
        db::Database db = db::Database::open(path);
        panels = readPanelRows(db);
    }
    ProfileView view;
    view.fullExtent(state.profile.extents);
    ProfilePaint painted;
    {
        QPainter p(&image);
        painted = paintProfile(p, QRectF(image.rect()), profilePicture(state.profile, state.panels, state.selection, view, panels));
    }
    const double plot = seconds(start);

    // A zoomed-in repaint: one panel's width.
    ProfileExtents &e = state.profile.extents;
    e.viewMinX = e.fullMinX + (e.fullMaxX - e.fullMinX) / 2;
    e.viewMaxX = e.viewMinX + float(13 * state.panels.hScale);
    view.mouseMode = MouseZoomedOut;
    start = Clock::now();
    ProfilePaint zoomed;
    {
        QPainter p(&image);
        zoomed = paintProfile(p, QRectF(image.rect()), profilePicture(state.profile, state.panels, state.selection, view, panels));
    }
    const double repaint = seconds(start);

    const bool ok = prepared && painted == ProfilePaint::Drawn && zoomed == ProfilePaint::Drawn;
    std::fprintf(stderr, "(rows %d, profiles %d, panels %zu, checksum %g; %s)\n", kRows, kProfiles, panels.size(), checksum,
                 ok ? "plotted" : "plot FAILED");
    std::printf("working-read-layer %.1f ms\n", read * 1000);
    std::printf("profile-plot %.1f ms\n", plot * 1000);
    std::printf("profile-plot-ratio %.2f\n", plot / read);
    std::printf("profile-zoomed-repaint %.1f ms\n", repaint * 1000);
    std::printf("profile-zoomed-repaint-ratio %.3f\n", repaint / read);
    return ok ? 0 : 1;
}
