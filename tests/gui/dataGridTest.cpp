// The data grid over a row set: rows handed to the view as it scrolls, column looks by name, value
// lists, and what an edit writes and signals.
#include "gui/main/dataGrid.h"
#include "support/testSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;

TEST(DataGrid, ReadsAndWritesThroughTheRowSet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.mdb"));
    {
        db::Database d = db::Database::create(path);
        d.execute(QStringLiteral("CREATE TABLE [Landmark] ([Name] TEXT(50), [Orientation] INTEGER, [Elevation] SINGLE)"));
        auto t = d.transaction();
        for (int i = 0; i < 600; ++i)
            d.execute(QStringLiteral("INSERT INTO [Landmark] VALUES (?, ?, ?)"),
                      {QStringLiteral("mark %1").arg(i), i % 2 + 1, 100.25 + i});
    }
    db::Database d = db::Database::open(path);
    gui::DataGrid grid;
    gui::RowSetModel &model = *grid.rowSetModel();
    model.look(QStringLiteral("orientation")).valueList = {{1, QStringLiteral("Horizontal")}, {2, QStringLiteral("Vertical")}};
    model.look(QStringLiteral("NAME")).locked = true;
    model.look(QStringLiteral("Elevation")).background = QColor(255, 255, 192);
    grid.showRows(d.openRowSet(QStringLiteral("Landmark")), QStringLiteral("Landmark"), path);

    // Rows are handed to the view a step at a time.
    EXPECT_EQ(model.recordCount(), 600);
    EXPECT_EQ(model.rowCount(), gui::RowSetModel::kFetchStep);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 600);
    EXPECT_EQ(model.index(599, 0).data().toString(), QStringLiteral("mark 599"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Vertical"));
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("101.25"));
    EXPECT_EQ(model.index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 192));
    EXPECT_FALSE(model.index(1, 0).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("renamed")));

    QSignalSpy changed(&model, &gui::RowSetModel::cellChanged);
    QSignalSpy saved(&model, &gui::RowSetModel::rowSaved);
    QSignalSpy refused(&model, &gui::RowSetModel::editRefused);
    // A display word stores its value; a number is stored in its column's precision; an emptied
    // cell is Null.
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Horizontal")));
    EXPECT_TRUE(model.setData(model.index(598, 2), QStringLiteral("812.3")));
    EXPECT_TRUE(model.setData(model.index(3, 2), QString()));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(saved.count(), 3);
    EXPECT_EQ(saved.at(1).at(0).toInt(), 598);
    const auto stored = [&](int row, const char *column) {
        return d.scalar(QStringLiteral("SELECT [%1] FROM [Landmark] WHERE [Name]=?").arg(QLatin1String(column)),
                        {QStringLiteral("mark %1").arg(row)});
    };
    EXPECT_EQ(stored(1, "Orientation").toInt(), 1);
    EXPECT_DOUBLE_EQ(stored(598, "Elevation").toDouble(), 812.3);
    EXPECT_TRUE(stored(3, "Elevation").isNull());
    // A word in a number column is refused, said, and nothing is written.
    EXPECT_FALSE(model.setData(model.index(4, 2), QStringLiteral("twelve")));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("The column Elevation takes a number; \"twelve\" is not one."));
    EXPECT_DOUBLE_EQ(stored(4, "Elevation").toDouble(), 104.25);
    EXPECT_EQ(changed.count(), 3);

    grid.release();
    EXPECT_FALSE(model.hasRowSet());
    EXPECT_EQ(model.rowCount(), 0);
}
