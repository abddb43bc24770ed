/*
 * Runs the Save DXF File command from the chosen name to the finished file. saveDxfFile asks
 * before overwriting, createDxfFile removes the old DXF and panel window files, and writeDxfFiles
 * opens the panel window file, the database and a hidden replacement file before handing them to
 * writeSheets. writeSheets fills the shared SheetRun (header values, backwater line, per-panel
 * backwater corners), writes the template, then each Panel row's sheet, then the end records. Any
 * stop is thrown as RunStopped, SheetWriteFailed or db::DbError and turned into the run's single
 * error message with its cause. After a written file, makeBackwater reads the SheetRun values
 * recorded here.
 */
#include "dxf/dxfRun.h"

#include "base/numbers.h"
#include "base/text.h"
#include "drawing/dxfStream.h"
#include "dxf/backwaterNote.h"
#include "dxf/dxfWriter.h"
#include "dxf/panelWindowFile.h"
#include "dxf/sheetContent.h"
#include "dxf/sheetFrame.h"
#include "dxf/sheetMapping.h"
#include "dxf/sheetNotes.h"
#include "dxf/sheetTemplate.h"
#include "platform/rebuiltFile.h"
#include "profile/panels.h"
#include "model/extraction.h"
#include "model/openModel.h"

#include <QFile>
#include <cmath>
#include <QFileInfo>
#include <limits>
#include <stdexcept>

namespace tambril {

namespace {

// The one message shown for every failed run; the thrown cause goes beside it as the detail text.
const char *const creatingFailed = "ERROR: creating DXF file.";

// A run that cannot go on; its text is the cause shown beside the run's one message.
struct RunStopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Writing the sheets' file failed (a full disk): the reason is the system's.
struct SheetWriteFailed : RunStopped {
    using RunStopped::RunStopped;
};

// The placeholders passed as whenNull are already upper case, so a null column and a filled one
// both come out upper-cased.
QString upperOr(const db::RowSet &row, const QString &column, const QString &whenNull)
{
    return row.isNull(column) ? whenNull : row.text(column).toUpper();
}

// Called after the template, after each panel and after the end records, so a failed write stops
// the run at the next of these points; SheetWriteFailed lets writeDxfFiles put the path before the
// system's reason.
void check(const DxfStream &out)
{
    if (out.result() != DxfResult::Success)
        throw SheetWriteFailed(out.errorString().toStdString());
}

// Appends one rectangle per sheet, in Panel table order, in drawing coordinates: across the panel
// from x0 to x1, and from one vertical unit below y0 to 8.5 units above it.
void recordBackwaterCorners(const Sheet &sheet, SheetRun &run)
{
    const SheetPanel &p = sheet.panel;
    const DxfPoint lowerLeft = sheet.point(p.x0, p.y0 - sheet.vScale);
    const DxfPoint upperRight = sheet.point(p.x1, p.y0 + 8.5 * sheet.vScale);
    run.backwaterPanelCorners.push_back({lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y});
    // Both ends are inclusive, so an X2 on the shared edge of two panels matches both; with panels
    // 0..13 and 13..26 and X2 = 13, the second call overwrites the first and the point on the
    // later panel is kept.
    if (p.x0 <= run.backwaterX2 && run.backwaterX2 <= p.x1) {
        const DxfPoint x2 = sheet.point(run.backwaterX2, p.y0 + 8.5 * sheet.vScale);
        run.hasBackwaterX2Point = true;
        run.backwaterX2PointX = x2.x;
        run.backwaterX2PointY = x2.y;
    }
}

// Everything between opening the database and the end records; throws to stop.
void writeSheets(const SheetJob &job, Ui &ui, db::Database &database, QIODevice &dxf, QIODevice &panelWindows)
{
    // readRunValues must run first: it fills the unit, titles and both scales that every later
    // step reads.
    SheetRun &run = job.sheets;
    readRunValues(database, job.panels, job.sheets);
    // vScale was already rounded to a whole number within the qint16 range by readRunValues, so
    // the int conversion keeps its value.
    const float hScale = float(job.panels.hScale);
    const int vScale = int(job.panels.vScale);
    if (hScale == 0 || vScale == 0) {
        // Nothing can be mapped at a zero scale; the sheets would be one heap of points.
        ui.message(QStringLiteral("Scale zero is not allowed"), Icon::None);
        throw RunStopped("The scale is zero.");
    }

    // A run needs at least one Panel row; an empty table stops before anything is written to the
    // stream.
    db::RowSet panels = database.openRowSet(QStringLiteral("Panel"));
    panels.moveFirst();
    if (panels.eof())
        throw RunStopped("The Panel table has no rows.");

    // The template and the CLASSES and ENTITIES section headers are written before any panel,
    // since beginEntities closes the section the template leaves open.
    DxfStream out(dxf);
    writeSheetTemplate(out, hScale, run.ltScale);
    beginEntities(out);
    check(out);

    // Read before the panel loop because recordBackwaterCorners needs hasBackwaterLine and X2; it
    // also clears the corners and X2 point left by an earlier run.
    readBackwaterLine(database, run);

    // The Panel rows first, so that what is drawn on each is measured in one pass over the model.
    struct Listed {
        PanelRow row;
        QString number; // the Panel column, as the person knows the panel
    };
    std::vector<Listed> rows;
    std::vector<StationWindow> windows;
    // k counts rows from 0; the messages and the panel window file number rows from 1.
    for (int k = 0; !panels.eof(); panels.moveNext(), ++k) {
        const PanelRow row = panelRowOf(panels);
        // A value the sheets cannot place (inf, NaN, beyond a single) would be written into the
        // panel window file as a word, and every sheet of the panel lost.
        const std::pair<const char *, float> placed[] = {
            {"Starting Station", row.startingStation}, {"Ending Station", row.endingStation},
            {"Starting Elevation", row.startingElevation}, {"Ending Elevation", row.endingElevation},
            {"Orgin X", row.orginX}, {"Orgin Y", row.orginY}};
        // The first non-finite value stops the run, e.g. "Row 3 of the Panel table holds inf in
        // its Orgin X column".
        for (const auto &[column, value] : placed)
            if (!std::isfinite(value))
                throw RunStopped(QStringLiteral("Row %1 of the Panel table holds %2 in its %3 column: the sheets cannot "
                                                "place it.")
                                     .arg(k + 1)
                                     .arg(QString::number(double(value)), QLatin1String(column))
                                     .toStdString());
        const SheetPanel p = sheetPanelFrom(row, k, hScale, run.gridWidth);
        // The panel's name for messages: the Panel column's number, or its position k+1 when that
        // column is null.
        rows.push_back({row, panels.isNull(QStringLiteral("Panel")) ? QString::number(k + 1)
                                                                     : QString::number(panels.number(QStringLiteral("Panel")))});
        windows.push_back({p.start, p.end});
        // Checked after the push, so the run stops on row kMaxPanels+1 and exactly kMaxPanels rows
        // are allowed.
        if (rows.size() > size_t(kMaxPanels))
            throw RunStopped(QStringLiteral("The Panel table holds more than the %1 panels TAMBRIL writes sheets for; "
                                            "lay the panels out again (Panel Setup Information, Apply) after mending "
                                            "the reach lengths that make the stream so long.")
                                 .arg(kMaxPanels)
                                 .toStdString());
    }
    // One pass over the profile for all panels; the result is indexed by panel position k in the
    // loop below.
    const std::vector<ElevationSpan> drawn = drawnElevations(job.profile, windows);

    const StationOrder order = stationOrderOf(job.profile);
    QStringList overfull; // panels whose profiles leave their grid
    QStringList leaving;  // structures that leave a panel's grid, with the panel
    for (int k = 0; k < int(rows.size()); ++k) {
        const PanelRow &row = rows[size_t(k)].row;
        // Rebuilt from the same row, k, hScale and grid width as in the first loop, so each sheet
        // maps the same window that was listed there.
        const Sheet sheet{out, hScale, vScale, sheetPanelFrom(row, k, hScale, run.gridWidth)};
        const SheetPanel &p = sheet.panel;
        // Equal starting and ending stations or elevations give no range; the extraction records
        // the failure as well as the run stopping.
        if (p.end - p.start == 0 || row.endingElevation - row.startingElevation == 0) {
            job.extraction.fail(QStringLiteral("Range of Station(s) or Elevation(s) is zero"));
            throw RunStopped(QStringLiteral("Panel %1 has no range of stations or elevations.").arg(k + 1).toStdString());
        }

        // The window runs from one unit left of and below the row's origin to 15 horizontal and 10
        // vertical units beyond it; it is written as each panel goes, so a later stop leaves the
        // earlier lines in the file.
        const QByteArray window = panelWindowLine(k + 1, sheet.point(row.orginX - hScale, row.orginY - vScale),
                                                  sheet.point(row.orginX + 15 * hScale, row.orginY + 10 * vScale));
        // A short write counts as a failure, with the device's reason as the cause.
        if (panelWindows.write(window) != window.size())
            throw RunStopped(panelWindows.errorString().toStdString());
        if (run.hasBackwaterLine)
            recordBackwaterCorners(sheet, run);

        // Only collected here; the warning is given once, after every sheet is written.
        if (!panelHolds(sheet, drawn[size_t(k)]))
            overfull << rows[size_t(k)].number;
        for (const QString &s : structuresLeavingGrid(sheet, job.profile))
            leaving << s + QStringLiteral(" on panel ") + rows[size_t(k)].number;
        // Each drawer appends to the same stream in this order; the station order is computed once
        // above and shared by the drawers that take it.
        drawSheetFrame(sheet, run, job.panels);
        drawProfiles(sheet, job.profile, job.selection.profileNames, &job.extraction.extractError, &order);
        drawSectionLetters(sheet, job.profile, &order);
        drawStructures(sheet, job.profile, &order);
        drawLabelsAndLandmarks(sheet, job.profile, &order);
        drawLegend(sheet, job.panels);
        check(out);
    }
    endEntities(out);
    check(out);
    // Warnings come only after the end records have been written and checked, so a run that
    // stopped shows its error instead.
    if (!overfull.isEmpty())
        ui.message(overfullPanelsWarning(overfull, vScale, smallestFittingVScale(job.profile, hScale), leaving),
                   Icon::Warning);
    // The count and first text come from the stream's record of texts that needed code points
    // beyond Windows-1252.
    if (out.escapedCharacters() > 0)
        ui.message(QStringLiteral("Some texts of the sheets hold characters that the DXF file's code page "
                                  "(Windows-1252) cannot; they are written as \\U+ codes, which CAD programs "
                                  "show as the characters."),
                   Icon::Warning,
                   QStringLiteral("%1 characters written so; the first in \"%2\"")
                       .arg(out.escapedCharacters())
                       .arg(out.firstEscapedText()));
}

} // namespace

// Lists read as "a", "a and b" or "a, b and c". For panels {"2","5"}, vScale 5 and fittingVScale
// 10 the result begins "Panels 2 and 5 do not hold the profiles at vertical scale 5" and ends
// "Vertical scale 10 holds every panel."; a single panel takes "Panel 3 does". panels must not be
// empty, since QStringList::last needs an item.
QString overfullPanelsWarning(const QStringList &panels, int vScale, int fittingVScale, const QStringList &structures)
{
    const auto joined = [](const QStringList &items) {
        QString all = items.last();
        if (items.size() > 1)
            all = items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + all;
        return all;
    };
    QString text = QStringLiteral("%1 %2 do%3 not hold the profiles%4 at vertical scale %5: what leaves the grid is cut "
                                  "at its edge.")
                       .arg(panels.size() > 1 ? QStringLiteral("Panels") : QStringLiteral("Panel"), joined(panels),
                            panels.size() > 1 ? QString() : QStringLiteral("es"),
                            structures.isEmpty() ? QString() : QStringLiteral(" and structures"))
                       .arg(vScale);
    if (!structures.isEmpty())
        text += QStringLiteral(" The structures that leave it: %1.").arg(joined(structures));
    if (fittingVScale > 0)
        text += QStringLiteral(" Vertical scale %1 holds every panel.").arg(fittingVScale);
    else
        text += QStringLiteral(" No whole vertical scale holds every panel.");
    return text;
}

// Every word is tested and each match overwrites the earlier one, so later entries win: "HUNDRED
// FEET" matches FEET then HUNDRED and gives 100; "KILOMETERS" matches METERS then KILOMETER and
// gives 1000. Text matching no word keeps the default factor 1 and "FEET".
DistanceUnit distanceUnitOf(const QString &unitText)
{
    const QString u = unitText.toUpper();
    DistanceUnit unit;
    const struct {
        const char *word;
        double factor;
        const char *unitWord;
    } tests[] = {
        {"FEET", 1, "FEET"},           {"HUNDRED", 100, "HUNDRED FEET"}, {"THOUSAND", 1000, "THOUSAND FEET"},
        {"METERS", 1, "METER"},        {"KILOMETER", 1000, "KILOMETER"}, {"MILE", 5280, "MILE"},
    };
    for (const auto &t : tests)
        if (u.contains(QLatin1String(t.word)))
            unit = {t.factor, QString::fromLatin1(t.unitWord)};
    return unit;
}

// Only the first row of Work Header is read.
void readRunValues(db::Database &database, PanelSetup &panels, SheetRun &run)
{
    db::RowSet header = database.openRowSet(QStringLiteral("Work Header"));
    header.moveFirst();
    if (header.eof())
        throw db::DbError("No current record.");

    // A null Unit column reads as Feet.
    const QString unitText =
        header.isNull(QStringLiteral("Unit")) ? QStringLiteral("Feet") : header.text(QStringLiteral("Unit"));
    const DistanceUnit unit = distanceUnitOf(unitText);
    panels.unitFactor = unit.factor;
    run.unitWord = unit.word;
    const QString label = header.text(QStringLiteral("Stream Distance Label")).trimmed().toUpper();
    run.distanceTitle = QStringLiteral("STREAM DISTANCE IN ") + unit.word + QLatin1Char(' ') + label;
    run.countyName = upperOr(header, QStringLiteral("County Name"), QStringLiteral("COUNTY NAME"));
    run.stateName = upperOr(header, QStringLiteral("State Name"), QStringLiteral("STATE NAME"));
    run.communityName = upperOr(header, QStringLiteral("Community Name"), QStringLiteral("COMMUNITY NAME"));
    run.streamName = upperOr(header, QStringLiteral("Stream Name"), QStringLiteral("STREAM NAME"));

    const QString h = QStringLiteral("Horizontal Scale"), v = QStringLiteral("Vertical Scale");
    // hScale defaults to 500 and is passed through float, so the stored value equals the float
    // that writeSheets maps with.
    panels.hScale = header.isNull(h) ? 500.0 : double(float(header.number(h)));
    // vScale defaults to 5 and is rounded half to even (6.5 gives 6, 7.5 gives 8), then must lie
    // within -32768 to 32767.
    const double vScale = header.isNull(v) ? 5.0 : double(roundHalfEven(header.number(v)));
    if (vScale < std::numeric_limits<qint16>::min() || vScale > std::numeric_limits<qint16>::max())
        throw RunStopped(QStringLiteral("The vertical scale %1 is beyond what the sheets can hold (%2 to %3).")
                             .arg(vScale)
                             .arg(std::numeric_limits<qint16>::min())
                             .arg(std::numeric_limits<qint16>::max())
                             .toStdString());
    panels.vScale = vScale;
}

// tableName finds the table in any letter case and gives an empty name when there is none. Only
// the first row counts: if its X1 or X2 is null there is no line, whatever later rows hold.
std::optional<BackwaterLine> firstBackwaterLine(db::Database &database)
{
    const QString table = database.tableName(QStringLiteral("BACKWATERLINE"));
    if (table.isEmpty())
        return std::nullopt;
    db::RowSet rs = database.openRowSet(table);
    rs.moveFirst();
    if (rs.eof() || rs.isNull(QStringLiteral("X1")) || rs.isNull(QStringLiteral("X2")))
        return std::nullopt;
    return BackwaterLine{rs.number(QStringLiteral("X1")), rs.number(QStringLiteral("X2")), rs.text(QStringLiteral("Text"))};
}

// The values are reset first, so a database without a line leaves no corners or X2 point from an
// earlier run.
void readBackwaterLine(db::Database &database, SheetRun &run)
{
    run.hasBackwaterLine = false;
    run.backwaterPanelCorners.clear();
    run.hasBackwaterX2Point = false;
    const std::optional<BackwaterLine> line = firstBackwaterLine(database);
    if (!line)
        return;
    run.hasBackwaterLine = true;
    run.backwaterX1 = line->x1;
    run.backwaterX2 = line->x2;
    run.backwaterText = line->text;
}

QString dxfFileName(const QString &chosen)
{
    return withExtension(chosen, QStringLiteral(".dxf"));
}

// Both old files are removed before the run, so after a failure no earlier DXF remains at path.
bool createDxfFile(const SheetJob &job, Ui &ui, const QString &path)
{
    const QString panelWindowsPath = panelWindowPath(path);
    QFile::remove(panelWindowsPath);
    QFile::remove(path);
    return writeDxfFiles(job, ui, path, panelWindowsPath);
}

// ltScale and a grid 13 horizontal units wide are set before writeSheets, which reads gridWidth
// for every panel.
bool writeDxfFiles(const SheetJob &job, Ui &ui, const QString &path, const QString &panelWindowsPath)
{
    SheetRun &run = job.sheets;
    run.ltScale = ltScaleFor(job.panels.hScale);
    run.gridWidth = 13 * job.panels.hScale;

    // The sheets go to a hidden file beside the target, renamed into place once complete (without
    // waiting for the disk: they are made again from the project); the panel window file is written
    // as the panels go and keeps the lines of a run that stops.
    RebuiltFile dxf(path);
    QFile panelWindows(panelWindowsPath);
    // What the sheets will show that the model did not say is said before they are written.
    sayBeforeSheets(job, ui);
    ui.busy(true);
    bool written = false;
    QString cause;
    // The panel window file is opened first, then the database, then the hidden DXF; a failure at
    // any step ends in one of the catches below with its cause.
    try {
        if (!panelWindows.open(QIODevice::WriteOnly))
            throw RunStopped(QStringLiteral("%1: %2").arg(panelWindowsPath, panelWindows.errorString()).toStdString());
        db::Database database = openShownDatabase(job.model, job.paths);
        if (!dxf.open())
            throw RunStopped(QStringLiteral("%1: %2").arg(path, dxf.errorString()).toStdString());
        writeSheets(job, ui, database, dxf.device(), panelWindows);
        if (!panelWindows.flush())
            throw RunStopped(QStringLiteral("%1: %2").arg(panelWindowsPath, panelWindows.errorString()).toStdString());
        written = dxf.commit();
        if (!written)
            cause = QStringLiteral("%1: %2").arg(path, dxf.errorString());
    } catch (const SheetWriteFailed &e) {
        cause = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
    } catch (const RunStopped &e) {
        cause = QString::fromStdString(e.what());
    } catch (const db::DbError &e) {
        cause = e.text();
    }
    // Discards the hidden file, so nothing partial replaces the target.
    if (!written)
        dxf.cancel();
    // Closed whether or not the run finished, keeping the lines written so far.
    panelWindows.close();
    ui.busy(false);
    if (!written) {
        ui.message(QString::fromLatin1(creatingFailed), Icon::Error, cause);
    }
    return written;
}

// An empty name is a cancelled dialog and clears lastDxfFile; declining the overwrite returns with
// lastDxfFile unchanged.
void saveDxfFile(const SheetJob &job, Ui &ui, const QString &chosenName)
{
    if (chosenName.isEmpty()) {
        job.sheets.lastDxfFile.clear();
        return;
    }
    const QString path = dxfFileName(chosenName);
    if (QFileInfo::exists(path)) {
        const Answer a = ui.ask(QStringLiteral("The file you selected is already existed.\nDo you want overwrite it?"),
                                Buttons::YesNo);
        if (a != Answer::Yes)
            return;
        QFile::remove(path);
    }
    // The result is not used here: createDxfFile removed path first, so the file exists below only
    // when this run wrote it.
    createDxfFile(job, ui, path);
    // The backwater note is laid over the finished file by the drawing document, when the file is there.
    if (QFileInfo::exists(path))
        makeBackwater(job, ui, path);
    // Set to the path even when the run failed.
    job.sheets.lastDxfFile = path;
}

} // namespace tambril
