/*
 * Shows the picked figures one row each: tinted read-only cells for ID, layer, type and
 * visibility, and editable ones for pen colour, pen width, line-type scale and line type. apply()
 * writes the edited values back. Line types pass between drawing names and list words through
 * lineTypeOfWord and wordOfLineType. showSelectedProperties hides the figures' grips, runs the
 * dialog modally on a copy of the grip set, and empties the selection afterwards.
 */
#include "gui/editor/FrmSelectList.h"

#include "drawing/figure.h"
#include "gui/editor/FrmVectorDraw.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tambril::gui {

using namespace drawing;

namespace {

enum Column { ColId, ColLayer, ColType, ColVisible, ColColour, ColWidth, ColScale, ColLineType, ColCount };

QString typeWord(const QString &canvasType)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("VDLINE"), QStringLiteral("Line")},         {QStringLiteral("VDARC"), QStringLiteral("Arc")},
        {QStringLiteral("VDPOLYLINE"), QStringLiteral("Polyline")}, {QStringLiteral("VDCIRCLE"), QStringLiteral("Circle")},
        {QStringLiteral("VDELLIPSE"), QStringLiteral("Ellipse")},   {QStringLiteral("VDBLOCK"), QStringLiteral("Block")},
    };
    // A type name not in the table is shown unchanged.
    return words.value(canvasType, canvasType);
}

const QStringList kLineTypes = {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("DashDot"),
                                QStringLiteral("DashDotDot"), QStringLiteral("ByLayer")};

// The drawing's line type behind each word of the list.
QString lineTypeOfWord(const QString &word)
{
    if (word == QLatin1String("Solid"))
        return QStringLiteral("CONTINUOUS");
    if (word == QLatin1String("ByLayer"))
        return QStringLiteral("BYLAYER");
    // Every other word becomes the drawing name in capitals: DashDot becomes DASHDOT.
    return word.toUpper();
}

// Compared without case, so dashdotdot gives DashDotDot. A name with no word in the list, such as
// HIDDEN, shows as ByLayer.
QString wordOfLineType(const QString &name)
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("CONTINUOUS"))
        return QStringLiteral("Solid");
    for (const QString &w : kLineTypes)
        if (w.toUpper() == upper)
            return w;
    return QStringLiteral("ByLayer");
}

} // namespace

FrmSelectList::FrmSelectList(FrmVectorDraw &editor, std::vector<quint32> figures)
    : QDialog(&editor)
    , editor_(editor)
    , figures_(std::move(figures))
{
    setObjectName(QStringLiteral("FrmSelectList"));
    setWindowTitle(QStringLiteral("Properties for Selected Entities"));
    Document &doc = *editor.document();
    table_ = new QTableWidget(int(figures_.size()), ColCount, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Layer Name"), QStringLiteral("Type"),
                                       QStringLiteral("Visible"), QStringLiteral("Pen Color"), QStringLiteral("Pen Width"),
                                       QStringLiteral("LineType Scale"), QStringLiteral("LineType")});
    // The ID column is hidden; rows match figures_ by position, not by this cell.
    table_->setColumnHidden(ColId, true);
    table_->verticalHeader()->hide();
    for (int row = 0; row < int(figures_.size()); ++row) {
        Figure f(doc, figures_[size_t(row)]);
        const auto cell = [&](int column, const QString &text, bool locked) {
            auto *item = new QTableWidgetItem(text);
            if (locked) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setBackground(QColor(255, 255, 192));
            }
            table_->setItem(row, column, item);
        };
        cell(ColId, QString::number(f.id()), true);
        cell(ColLayer, f.layer(), true);
        cell(ColType, typeWord(f.typeName()), true);
        cell(ColVisible, f.visible() ? QStringLiteral("True") : QStringLiteral("False"), true);
        cell(ColColour, QString::number(f.penColour()), false);
        cell(ColWidth, QString::number(f.penWidth()), false);
        cell(ColScale, QString::number(f.lineTypeScale()), false);
        // The line type is a combo box set as a cell widget, not a table item; apply() reads it
        // back through cellWidget.
        auto *lineType = new QComboBox(table_);
        lineType->addItems(kLineTypes);
        lineType->setCurrentText(wordOfLineType(f.lineType()));
        table_->setCellWidget(row, ColLineType, lineType);
    }
    // The pen colour is chosen from the canvas's colour dialog.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != ColColour)
            return;
        // If the canvas gives no answer, the cell keeps its value.
        if (const std::optional<int> c = editor_.canvas().getColour(table_->item(row, column)->text().toInt()))
            table_->item(row, column)->setText(QString::number(*c));
    });
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Exit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmSelectList::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addWidget(table_);
    column->addWidget(buttons);
    // The width is the header's length plus 60, at most 1100. The height is 140 plus 30 per row
    // for up to 12 rows, so 3 figures give 230 and 20 give 500.
    setMinimumSize(std::min(1100, table_->horizontalHeader()->length() + 60), 140 + 30 * std::min<int>(int(figures_.size()), 12));
}

void FrmSelectList::apply()
{
    Document &doc = *editor_.document();
    DrawingEdit *edit = editor_.beginEdit(QStringLiteral("Properties"));
    for (int row = 0; row < int(figures_.size()); ++row) {
        const quint32 id = figures_[size_t(row)];
        // The loop ends at the first figure missing from the drawing, or the first row whose
        // colour, width or scale is not a number. Rows before it stay changed, and the edit is
        // still committed.
        if (!doc.entity(id))
            break;
        bool okColour = false, okWidth = false, okScale = false;
        const int colour = table_->item(row, ColColour)->text().toInt(&okColour);
        const int width = table_->item(row, ColWidth)->text().toInt(&okWidth);
        const double scale = table_->item(row, ColScale)->text().toDouble(&okScale);
        if (!okColour || !okWidth || !okScale)
            break;
        Figure f(doc, id);
        f.setPenColour(colour);
        f.setPenWidth(width);
        f.setLineType(lineTypeOfWord(static_cast<QComboBox *>(table_->cellWidget(row, ColLineType))->currentText()));
        f.setLineTypeScale(scale);
        // The fill keeps its pattern and takes the pen colour.
        f.setFill(Fill{f.fill().pattern, colour});
        f.update();
    }
    editor_.commitEdit(edit);
    // The canvas is regenerated once, after all rows are written.
    editor_.canvas().regenerate();
    accept();
}

void showSelectedProperties(FrmVectorDraw &editor)
{
    const std::vector<quint32> figures = editor.selection();
    if (figures.empty())
        return;
    Document &doc = *editor.document();
    // Grips are hidden before the dialog opens; the selection is emptied whether Apply or Exit
    // closed it.
    for (quint32 id : figures)
        doc.selection.showGrips(id, false);
    FrmSelectList dialog(editor, figures);
    dialog.exec();
    editor.clearSelection();
}

} // namespace tambril::gui
