// The long Working table the profile benchmarks read: 40,000 rows of eight profiles, a bridge every
// fifty rows and a letter and a label every forty, in a project database with the profile tables.
#pragma once

#include "database/database.h"
#include "database/schema.h"

#include <QString>

namespace tambril::bench {

// Each row has kProfiles profile columns; the rows give river stations 1 to kRows.
inline constexpr int kRows = 40000;
inline constexpr int kProfiles = 8;

// Six tables are created but only Working gets rows; the other five are left empty.
inline void makeProject(const QString &path)
{
    db::Database d = db::Database::create(path);
    d.createTable(QStringLiteral("Working"), schema::workingFields(kProfiles));
    d.createTable(QStringLiteral("work header"), schema::workHeaderFields());
    d.createTable(QStringLiteral("Panel"), schema::panelFields());
    d.createTable(QStringLiteral("Landmark"), schema::landmarkFields());
    d.createTable(QStringLiteral("backwater"), schema::backwaterFields());
    d.createTable(QStringLiteral("backwaterline"), schema::backwaterLineFields());
    // All kRows inserts run in one transaction, committed only after the last row.
    auto tx = d.transaction();
    QString sql = QStringLiteral("INSERT INTO [Working] ([river],[reach],[river station],[structure],[cum dist],"
                                 "[min ch el],[low chord],[high chord],[label letter],[label text]");
    // Ten marks for the ten fixed columns; the loop adds one column and one mark per profile, so
    // with 8 profiles the statement has 18 of each.
    QString marks = QStringLiteral("?,?,?,?,?,?,?,?,?,?");
    for (int k = 1; k <= kProfiles; ++k) {
        sql += QStringLiteral(",[Prof %1]").arg(k);
        marks += QStringLiteral(",?");
    }
    db::Statement s = d.prepare(sql + QStringLiteral(") VALUES (") + marks + QStringLiteral(")"));
    for (int r = 0; r < kRows; ++r) {
        // Rows 10 and 11, 60 and 61, and so on form a BRIDGE-Dn then BRIDGE-Up pair; every other
        // row has a single space as its structure.
        const bool bridge = r % 50 == 10, up = r % 50 == 11;
        // Station is r + 1 and cumulative distance 25 feet per row; elevations rise 0.01 per row.
        // Only rows where r % 40 == 0 get a label letter and text, the others nulls.
        db::Params p = {QStringLiteral("Main"), QStringLiteral("1"), double(r + 1),
                        bridge ? QStringLiteral("BRIDGE-Dn") : up ? QStringLiteral("BRIDGE-Up") : QStringLiteral(" "),
                        double(r) * 25.0, 100.0 + r * 0.01, 110.0 + r * 0.01, 112.0 + r * 0.01,
                        r % 40 == 0 ? db::Value(QStringLiteral("A")) : db::Value(),
                        r % 40 == 0 ? db::Value(QStringLiteral("Section")) : db::Value()};
        // Profile k is 104 + 0.01r + 0.3k: row 0 runs from 104.3 to 106.4, above its 100 channel
        // minimum and below its 110 low chord.
        for (int k = 1; k <= kProfiles; ++k)
            p.push_back(104.0 + r * 0.01 + k * 0.3);
        s.bindAll(p);
        s.run();
    }
    tx.commit();
}

} // namespace tambril::bench
