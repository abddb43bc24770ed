// A small project database in a temporary folder, with the tables the profile model reads, and
// the application state that points at it.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "database/schema.h"
#include "shell/appState.h"

#include <QDir>
#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace tambril::test {

// One Working row to be inserted. ws[k - 1] is the surface of Prof k, and a profile beyond the end
// of ws is written as NULL.
struct WorkRow {
    float station = 0;
    QString structure = QStringLiteral(" ");
    float cumDist = 0;
    float minChEl = 0;
    float lowChord = 0;
    float highChord = 0;
    QString letter;
    QString label;
    std::vector<float> ws;
};

class ModelFixture {
public:
    // Creates project.mdb with empty profile tables in a temporary folder that is removed together
    // with the fixture. It then points the state's model at that file. hec2 picks the HEC-2
    // Working schema, which has qWeir columns, and the HEC-2 model kind.
    explicit ModelFixture(int profiles, bool hec2 = false) : profiles_(profiles), hec2_(hec2)
    {
        path = QDir(dir.path()).filePath(QStringLiteral("project.mdb"));
        db::Database d = db::Database::create(path);
        d.createTable(QStringLiteral("Working"),
                      hec2 ? schema::hec2WorkingFields(profiles) : schema::workingFields(profiles));
        d.createTable(QStringLiteral("work header"), schema::workHeaderFields());
        d.createTable(QStringLiteral("Panel"), schema::panelFields());
        d.createTable(QStringLiteral("Landmark"), schema::landmarkFields());
        d.createTable(QStringLiteral("backwater"), schema::backwaterFields());
        d.createTable(QStringLiteral("backwaterline"), schema::backwaterLineFields());
        state.model.databaseName = path;
        state.model.currentFile = path;
        state.model.modelKind = hec2 ? Hec2DataFile : ProjectDatabase;
        state.model.profileCount = profiles;
    }

    // Returns a new connection on every call, so a connection held by a test sees rows that other
    // calls have committed.
    db::Database open() const { return db::Database::open(path); }

    // All rows go in one transaction. Every row is on river R, reach 1, and gets one Prof column
    // per profile the fixture was built with.
    void addRows(const std::vector<WorkRow> &rows) const
    {
        db::Database d = open();
        auto tx = d.transaction();
        for (const WorkRow &r : rows) {
            QString cols = QStringLiteral("[River Station],[Structure],[Cum Dist],[Min Ch El],[Low Chord],[High Chord],"
                                          "[Label Letter],[Label Text],[River],[Reach]");
            db::Params p = {double(r.station), r.structure, double(r.cumDist), double(r.minChEl), double(r.lowChord),
                            double(r.highChord), r.letter, r.label, QStringLiteral("R"), QStringLiteral("1")};
            for (int k = 1; k <= profiles_; ++k) {
                cols += QStringLiteral(",[Prof %1]").arg(k);
                p.push_back(k <= int(r.ws.size()) ? db::Value(double(r.ws[size_t(k - 1)])) : db::Value());
                if (hec2_) {
                    cols += QStringLiteral(",[qWeir %1]").arg(k);
                    // HEC-2 tables get qWeir -1 for each profile, beside its surface.
                    p.push_back(-1.0); // never a water surface
                }
            }
            QStringList marks;
            for (size_t i = 0; i < p.size(); ++i)
                marks << QStringLiteral("?");
            d.execute(QStringLiteral("INSERT INTO [Working] (%1) VALUES (%2)").arg(cols, marks.join(QLatin1Char(','))), p);
        }
        tx.commit();
    }

    // Replaces any header row with one holding the given stations and the scales 500 horizontal
    // and 5 vertical, the values the panel checks expect after loading.
    void setStations(const db::Value &starting, const db::Value &ending) const
    {
        db::Database d = open();
        d.execute(QStringLiteral("DELETE * FROM [work header]"));
        d.execute(QStringLiteral("INSERT INTO [work header] ([Starting],[Ending],[Horizontal Scale],[Vertical Scale]) "
                                 "VALUES (?,?,500,5)"),
                  {starting, ending});
    }

    // The default note is used when a test does not care about the text.
    void addBackwater(const QString &prof, double elev, const QString &text = QStringLiteral("BACKWATER FROM LAKE")) const
    {
        open().execute(QStringLiteral("INSERT INTO [backwater] ([prof],[elev],[Text]) VALUES (?,?,?)"), {prof, elev, text});
    }

    QTemporaryDir dir;
    QString path;
    AppState state;
    RecordingUi ui;

private:
    // Fixed at construction; addRows writes this many Prof columns, whatever the length of each
    // row's ws.
    int profiles_;
    bool hec2_;
};

// A plain stream of n rows 100 feet apart, each profile rising 2 feet per row from 10 + k.
inline std::vector<WorkRow> risingStream(int rows, int profiles)
{
    std::vector<WorkRow> out;
    for (int i = 1; i <= rows; ++i) {
        WorkRow r;
        r.station = float(100 * i);
        r.cumDist = float(100 * (i - 1));
        r.minChEl = float(5 + i);
        for (int k = 1; k <= profiles; ++k)
            r.ws.push_back(float(10 + k + 2 * (i - 1)));
        out.push_back(r);
    }
    return out;
}

} // namespace tambril::test
