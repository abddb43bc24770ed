#include "extraction/waterElevation.h"

#include "database/schema.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace tambril {

namespace {
const QString kCreateError = QStringLiteral("ERROR: Create database...");
const QString kFillError = QStringLiteral("ERROR: Get Report File...");
} // namespace

void buildWaterElevationTable(db::Database &db, int profileCount, Extraction &extraction)
{
    extraction.clearError();
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        // The shipped database names the table in lower case; any spelling is the same table.
        if (db.hasTable(QStringLiteral("Water Elevation")))
            db.execute(QStringLiteral("DROP TABLE [Water Elevation]"));
        db.createTable(QStringLiteral("Water Elevation"), schema::waterElevationFields(qMax(0, profileCount)));
    } catch (const db::DbError &e) {
        extraction.fail(kCreateError, e.text());
    }
}

void buildWaterElevationTable(const ProgramPaths &paths, int profileCount, Extraction &extraction)
{
    extraction.clearError();
    try {
        db::Database db = db::Database::open(paths.systemDatabase());
        buildWaterElevationTable(db, profileCount, extraction);
    } catch (const db::DbError &e) {
        extraction.fail(kCreateError, e.text());
    }
}

void fillWaterElevation(db::Database &db, int profileCount, Extraction &extraction)
{
    // The first profile's Master rows become the table's rows in Master's order; the other
    // profiles' water surfaces pair with them by position once both sides are sorted by sequence
    // and structure. The rows are assembled here and inserted once each.
    static const char *const kColumns[] = {"River", "Reach", "River Station", "Structure", "length chnl",
                                           "min ch el", "culv ws out", "culv inv el dn", "culv ws in",
                                           "culv inv el up", "culv q", "culv weir", "culvert shape",
                                           "culvert chart", "seq", "prof 1"};
    static const char *const kSources[] = {"River", "Reach", "River Station", "Structure", "length chnl",
                                           "min ch el", "culv ws out", "culv inv el dn", "culv ws in",
                                           "culv inv el up", "culv q", "q weir", "culvert shape",
                                           "culvert chart", "seq", "ws elev"};
    constexpr int kCopied = int(std::size(kColumns));
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        QString sources;
        for (const char *c : kSources)
            sources += QStringLiteral(",[%1]").arg(QLatin1String(c));
        std::vector<std::vector<db::Value>> rows;
        std::unordered_map<qint64, size_t> rowOfMaster;
        {
            db::Statement s = db.prepare(QStringLiteral("SELECT rowid") + sources +
                                         QStringLiteral(" FROM master WHERE [profno]=1 ORDER BY rowid"));
            while (s.step()) {
                rowOfMaster.emplace(s.value(0).toLongLong(), rows.size());
                std::vector<db::Value> row(static_cast<size_t>(kCopied));
                for (int c = 0; c < kCopied; ++c)
                    row[size_t(c)] = s.value(c + 1);
                rows.push_back(std::move(row));
            }
        }
        // Every profile's water surfaces in one pass, each profile put in order of sequence and
        // structure (as SQLite orders them: nulls first, text without regard to ASCII case);
        // profile 1's rows in that order give the table row each position pairs with.
        struct Entry {
            qint64 rowid;
            bool hasSeq;
            double seq;
            bool hasStructure;
            QByteArray structure; // lower-cased ASCII
            db::Value elevation;
        };
        const int last = std::max(profileCount, 1);
        std::vector<std::vector<Entry>> byProfile(size_t(last) + 1);
        {
            db::Statement s = db.prepare(QStringLiteral(
                "SELECT [profno],rowid,[seq],[structure],[ws elev] FROM master WHERE [profno]>=1 AND [profno]<=?"));
            s.bind(1, db::Value(last));
            while (s.step()) {
                Entry e{s.value(1).toLongLong(), !s.isNull(2), s.number(2), !s.isNull(3),
                        s.text(3).toUtf8(), s.value(4)};
                for (char &c : e.structure)
                    if (c >= 'A' && c <= 'Z')
                        c = char(c - 'A' + 'a');
                byProfile[size_t(s.value(0).toInt())].push_back(std::move(e));
            }
        }
        const auto before = [](const Entry &a, const Entry &b) {
            if (a.hasSeq != b.hasSeq)
                return !a.hasSeq;
            if (a.hasSeq && a.seq != b.seq)
                return a.seq < b.seq;
            if (a.hasStructure != b.hasStructure)
                return !a.hasStructure;
            return a.structure < b.structure;
        };
        for (std::vector<Entry> &p : byProfile)
            std::stable_sort(p.begin(), p.end(), before);
        std::vector<size_t> sorted;
        for (const Entry &e : byProfile[1])
            sorted.push_back(rowOfMaster.at(e.rowid));

        // Water surfaces of profiles 2..N by row; a profile without rows stays empty.
        std::vector<std::vector<db::Value>> profiles(rows.size());
        int filled = 1;
        if (!rows.empty()) {
            for (int k = 2; k <= profileCount; ++k) {
                const std::vector<Entry> &elevations = byProfile[size_t(k)];
                if (!elevations.empty() && elevations.size() != rows.size()) {
                    extraction.fail(kFillError, QStringLiteral("Profile %1 has %2 rows where profile 1 has %3.")
                                                    .arg(k).arg(elevations.size()).arg(rows.size()));
                    break;
                }
                for (size_t i = 0; i < sorted.size(); ++i)
                    profiles[sorted[i]].push_back(elevations.empty() ? db::Value() : elevations[i].elevation);
                filled = k;
            }
        }

        QString columns, marks;
        for (const char *c : kColumns) {
            columns += QStringLiteral("[%1],").arg(QLatin1String(c));
            marks += QStringLiteral("?,");
        }
        for (int k = 2; k <= filled; ++k) {
            columns += QStringLiteral("[prof %1],").arg(k);
            marks += QStringLiteral("?,");
        }
        columns.chop(1);
        marks.chop(1);
        db::Statement insert =
            db.prepare(QStringLiteral("INSERT INTO [water elevation] (%1) VALUES (%2)").arg(columns, marks));
        for (size_t r = 0; r < rows.size(); ++r) {
            int index = 1;
            for (const db::Value &v : rows[r])
                insert.bind(index++, v);
            for (const db::Value &v : profiles[r])
                insert.bind(index++, v);
            insert.run();
        }
    } catch (const db::DbError &e) {
        extraction.fail(kFillError, e.text());
    }
}

} // namespace tambril
