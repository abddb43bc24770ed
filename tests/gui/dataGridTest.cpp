// The data grid over a row set: rows handed to the view as it scrolls, column looks by name, value
// lists, and what an edit writes and signals.
#include "gui/main/dataGrid.h"
#include "support/testSupport.h"

#include <QApplication>
#include <QPainter>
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

// A plain cell's number or word is painted from glyphs shaped once; it must look exactly as the
// style paints it: same place, same ink, right- or left-aligned, on the column's background, and a
// text too wide for its cell, or drawn from another font, is left to the style.
TEST(DataGrid, PaintsNumbersAsTheStyleDoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.mdb"));
    {
        db::Database d = db::Database::create(path);
        d.execute(QStringLiteral("CREATE TABLE [T] ([Station] SINGLE, [Name] TEXT(50), [Code] TEXT(20), [Count] LONG)"));
        const QList<QList<QVariant>> rows = {
            {812.25, QStringLiteral("Willow Creek"), QStringLiteral("0.5"), 7},
            {-1.5e-07, QStringLiteral("12"), QStringLiteral("-3"), 1234567},
            {123456.7, QString(), QStringLiteral("1e+30"), 0},
            {0.0, QStringLiteral("A"), QStringLiteral("99999999999999999999"), -42},
            // Words shaped once and kept: a blank tag, kerned capitals, a name too wide for its
            // cell, a character the font lacks (drawn from another font), two lines.
            {5.0, QStringLiteral(" "), QStringLiteral("AVAWAY"), 1},
            {6.0, QStringLiteral("Baxter River, Upper Reach"), QStringLiteral("\u6cb3\u5ddd"), 2},
            {7.0, QStringLiteral("BRIDGE-Up"), QStringLiteral("two\nlines"), 3},
        };
        for (const auto &r : rows)
            d.execute(QStringLiteral("INSERT INTO [T] VALUES (?, ?, ?, ?)"), {r[0], r[1], r[2], r[3]});
    }
    db::Database d = db::Database::open(path);
    gui::DataGrid grid;
    grid.rowSetModel()->look(QStringLiteral("Count")).background = QColor(255, 255, 192);
    grid.showRows(d.openRowSet(QStringLiteral("T")), QStringLiteral("T"), path);
    grid.resize(500, 300);
    grid.show();
    auto *delegate = qobject_cast<gui::GridDelegate *>(grid.itemDelegate());
    ASSERT_NE(delegate, nullptr);

    const QAbstractItemModel &model = *grid.model();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            QStyleOptionViewItem option;
            option.initFrom(&grid);
            option.state |= QStyle::State_Enabled | QStyle::State_Active;
            option.font = grid.font();
            option.fontMetrics = QFontMetrics(option.font);
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            option.widget = &grid;
            option.rect = QRect(0, 0, column == 2 ? 60 : 90, 24);
            const auto paint = [&](bool ours) {
                QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::white);
                QPainter painter(&image);
                if (ours)
                    delegate->paint(&painter, option, index);
                else
                    delegate->QStyledItemDelegate::paint(&painter, option, index);
                return image;
            };
            const QImage style = paint(false), ours = paint(true);
            int differing = 0;
            for (int y = 0; y < style.height(); ++y)
                for (int x = 0; x < style.width(); ++x)
                    differing += style.pixel(x, y) != ours.pixel(x, y);
            EXPECT_EQ(differing, 0) << "pixels differ at row " << row << ", column " << column << ": "
                                    << index.data().toString().toStdString();
        }
}

// The grid's style leaves out the row panel the table asks for under every cell only where that
// panel paints nothing: the grid looks the same as under the program's own style, selected cells,
// the current cell and alternate rows included.
TEST(DataGrid, LooksAsUnderTheProgramsStyle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.mdb"));
    {
        db::Database d = db::Database::create(path);
        d.execute(QStringLiteral("CREATE TABLE [T] ([River] TEXT(50), [Station] SINGLE, [Elevation] SINGLE)"));
        for (int i = 0; i < 40; ++i)
            d.execute(QStringLiteral("INSERT INTO [T] VALUES (?, ?, ?)"), {QStringLiteral("Willow Creek"), 100.5 * i, 812.25 + i});
    }
    db::Database d = db::Database::open(path);
    for (bool alternate : {false, true}) {
        SCOPED_TRACE(alternate ? "alternate rows" : "plain rows");
        gui::DataGrid grid;
        grid.rowSetModel()->look(QStringLiteral("Elevation")).background = QColor(255, 255, 192);
        grid.showRows(d.openRowSet(QStringLiteral("T")), QStringLiteral("T"), path);
        grid.setAlternatingRowColors(alternate);
        grid.resize(420, 300);
        grid.show();
        grid.setCurrentIndex(grid.model()->index(2, 1));
        grid.selectionModel()->select(grid.model()->index(4, 0), QItemSelectionModel::Select);
        const QImage ours = grid.viewport()->grab().toImage();
        QStyle *own = grid.style();
        grid.setStyle(QApplication::style());
        const QImage plain = grid.viewport()->grab().toImage();
        grid.setStyle(own);
        ASSERT_EQ(ours.size(), plain.size());
        EXPECT_TRUE(ours == plain) << "the grid's pixels differ from the program's style";
        grid.release();
    }
}
