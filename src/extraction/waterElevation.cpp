#include "extraction/waterElevation.h"

#include "database/schema.h"
#include "extraction/profileTableReader.h"

#include <algorithm>
#include <iterator>
#include <map>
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

namespace {

// Master's columns that Water Elevation copies from profile 1's rows, and where they go.
constexpr const char *kColumns[] = {"River", "Reach", "River Station", "Structure", "length chnl",
                                    "min ch el", "culv ws out", "culv inv el dn", "culv ws in",
                                    "culv inv el up", "culv q", "culv weir", "culvert shape",
                                    "culvert chart", "seq", "prof 1"};
constexpr const char *kSources[] = {"River", "Reach", "River Station", "Structure", "length chnl",
                                    "min ch el", "culv ws out", "culv inv el dn", "culv ws in",
                                    "culv inv el up", "culv q", "q weir", "culvert shape",
                                    "culvert chart", "seq", "ws elev"};
constexpr int kCopied = int(std::size(kColumns));

// A Master row as the pairing sees it: its place among Master's rows, its sort key
// and its water surface.
struct Entry {
    size_t row;
    bool hasSeq;
    double seq;
    bool hasStructure;
    QByteArray structure; // lower-cased ASCII
    db::Value elevation;
};

QByteArray folded(const QString &structure)
{
    QByteArray bytes = structure.toUtf8();
    for (char &c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

// Profile 1's rows (the copied columns of each, in Master's order, with the Master row each came
// from) and every profile's entries: the table's rows are assembled here and inserted once each.
// Each profile is put in order of sequence and structure (as SQLite orders them: nulls first, text
// without regard to ASCII case); profile 1's rows in that order give the table row each position
// pairs with.
void writeWaterElevation(db::Database &db, int profileCount, const std::vector<std::vector<db::Value>> &rows,
                         const std::vector<size_t> &masterOfRow, const std::vector<std::vector<Entry>> &byProfile,
                         Extraction &extraction)
{
    std::unordered_map<size_t, size_t> rowOfMaster;
    for (size_t r = 0; r < masterOfRow.size(); ++r)
        rowOfMaster.emplace(masterOfRow[r], r);
    // The structures as numbers in their order (null first), so that ordering compares numbers.
    std::map<QByteArray, int> rank;
    for (const std::vector<Entry> &p : byProfile)
        for (const Entry &e : p)
            if (e.hasStructure)
                rank.emplace(e.structure, 0);
    int next = 1;
    for (auto &[structure, r] : rank)
        r = next++;
    struct Key {
        bool hasSeq;
        double seq;
        int structure; // 0 for null
    };
    const auto before = [](const Key &a, const Key &b) {
        if (a.hasSeq != b.hasSeq)
            return !a.hasSeq;
        if (a.hasSeq && a.seq != b.seq)
            return a.seq < b.seq;
        return a.structure < b.structure;
    };
    // Each profile's entries in order, as places in its list: the entries themselves stay put.
    std::vector<std::vector<unsigned>> order(byProfile.size());
    std::vector<Key> keys;
    for (size_t k = 0; k < byProfile.size(); ++k) {
        const std::vector<Entry> &p = byProfile[k];
        keys.clear();
        const QByteArray *last = nullptr;
        int lastRank = 0;
        for (const Entry &e : p) {
            if (e.hasStructure && !(last && last->constData() == e.structure.constData() && *last == e.structure)) {
                last = &e.structure;
                lastRank = rank.at(e.structure);
            }
            keys.push_back(Key{e.hasSeq, e.seq, e.hasStructure ? lastRank : 0});
        }
        std::vector<unsigned> &o = order[k];
        o.resize(p.size());
        for (size_t i = 0; i < o.size(); ++i)
            o[i] = unsigned(i);
        const auto inOrder = [&](unsigned a, unsigned b) { return before(keys[a], keys[b]); };
        std::stable_sort(o.begin(), o.end(), inOrder);
    }
    std::vector<size_t> sorted;
    if (byProfile.size() > 1)
        for (const unsigned i : order[1])
            sorted.push_back(rowOfMaster.at(byProfile[1][i].row));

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
                profiles[sorted[i]].push_back(elevations.empty() ? db::Value()
                                                                : elevations[order[size_t(k)][i]].elevation);
            filled = k;
        }
    }

    QString columns;
    for (const char *c : kColumns)
        columns += QStringLiteral("[%1],").arg(QLatin1String(c));
    for (int k = 2; k <= filled; ++k)
        columns += QStringLiteral("[prof %1],").arg(k);
    columns.chop(1);
    const int count = kCopied + std::max(0, filled - 1);
    db::BulkInsert insert(db, QStringLiteral("INSERT INTO [water elevation] (%1)").arg(columns), count);
    for (size_t r = 0; r < rows.size(); ++r) {
        int index = 1;
        for (const db::Value &v : rows[r])
            insert.bind(index++, v);
        for (const db::Value &v : profiles[r])
            insert.bind(index++, v);
        insert.addRow();
    }
    insert.flush();
}

} // namespace

void fillWaterElevation(db::Database &db, int profileCount, Extraction &extraction)
{
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        QString sources;
        for (const char *c : kSources)
            sources += QStringLiteral(",[%1]").arg(QLatin1String(c));
        std::vector<std::vector<db::Value>> rows;
        std::vector<size_t> masterOfRow;
        {
            db::Statement s = db.prepare(QStringLiteral("SELECT rowid") + sources +
                                         QStringLiteral(" FROM master WHERE [profno]=1 ORDER BY rowid"));
            while (s.step()) {
                masterOfRow.push_back(size_t(s.value(0).toLongLong()));
                std::vector<db::Value> row(static_cast<size_t>(kCopied));
                for (int c = 0; c < kCopied; ++c)
                    row[size_t(c)] = s.value(c + 1);
                rows.push_back(std::move(row));
            }
        }
        const int last = std::max(profileCount, 1);
        std::vector<std::vector<Entry>> byProfile(size_t(last) + 1);
        {
            db::Statement s = db.prepare(QStringLiteral(
                "SELECT [profno],rowid,[seq],[structure],[ws elev] FROM master WHERE [profno]>=1 AND [profno]<=?"));
            s.bind(1, db::Value(last));
            while (s.step())
                byProfile[size_t(s.value(0).toInt())].push_back(Entry{size_t(s.value(1).toLongLong()), !s.isNull(2),
                                                                      s.number(2), !s.isNull(3), folded(s.text(3)),
                                                                      s.value(4)});
        }
        writeWaterElevation(db, profileCount, rows, masterOfRow, byProfile, extraction);
    } catch (const db::DbError &e) {
        extraction.fail(kFillError, e.text());
    }
}

void fillWaterElevation(db::Database &db, int profileCount, const std::vector<MasterRow> &master, Extraction &extraction)
{
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        std::vector<std::vector<db::Value>> rows;
        std::vector<size_t> masterOfRow;
        const int last = std::max(profileCount, 1);
        std::vector<std::vector<Entry>> byProfile(size_t(last) + 1);
        QString structure;
        QByteArray foldedStructure;
        for (size_t i = 0; i < master.size(); ++i) {
            const MasterRow &m = master[i];
            const auto value = [&m](MasterValue v) { return db::Value(double(m.values[size_t(v)])); };
            if (m.profno == 1) {
                masterOfRow.push_back(i);
                rows.push_back({m.river, m.reach, double(m.station), m.structure, value(LengthChnl), value(MinChEl),
                                value(CulvWsOut), value(CulvInvElDn), value(CulvWsIn), value(CulvInvElUp),
                                value(CulvQ), value(QWeir), m.culvertShape.isNull() ? QStringLiteral("") : m.culvertShape,
                                m.culvertChart, m.seq, value(WsElev)});
            }
            if (m.profno < 1 || m.profno > last)
                continue;
            if (m.structure != structure) {
                structure = m.structure;
                foldedStructure = folded(structure);
            }
            byProfile[size_t(m.profno)].push_back(
                Entry{i, true, double(m.seq), true, foldedStructure, value(WsElev)});
        }
        writeWaterElevation(db, profileCount, rows, masterOfRow, byProfile, extraction);
    } catch (const db::DbError &e) {
        extraction.fail(kFillError, e.text());
    }
}

} // namespace tambril
