/*
 * Edits the pen number and width of each colour index as rows of text in a list. The rows come
 * from penTableRows; choosing a row parses it back with penRowOf into the boxes and the colour
 * swatch, and Apply writes the boxes back into that row with penRowText. OK parses every row with
 * penWidthsOf and writes the caller's width array only when all of them parse, so Cancel or a
 * failed parse leaves it unchanged. The palette is held by reference and only read, for the swatch
 * and the colour index dialog.
 */
#include "gui/printing/FrmPenAssignment.h"

#include "gui/canvas/colourIndexDialog.h"
#include "gui/shell/helpDesk.h"
#include "printing/penTable.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tambril::gui {

FrmPenAssignment::FrmPenAssignment(std::array<double, printing::kPenCount> &penWidths, const std::array<QRgb, 256> &palette,
                                   QWidget *parent)
    : QDialog(parent), penWidths_(penWidths), palette_(palette)
{
    setWindowTitle(QStringLiteral("Pen Assignments"));
    setModal(true);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSizeF(8.25);

    auto *heading = new QLabel(printing::penTableHeading());
    heading->setFont(courier);
    list_ = new QListWidget;
    list_->setFont(courier);
    list_->addItems(printing::penTableRows(penWidths_));
    // Wide enough for 34 characters of the monospace font, the width that keeps a row on one line.
    list_->setMinimumWidth(QFontMetrics(courier).horizontalAdvance(QString(34, QLatin1Char('0'))));
    connect(list_, &QListWidget::currentRowChanged, this, &FrmPenAssignment::chooseRow);

    auto *modify = new QGroupBox(QStringLiteral("Modify Value"));
    auto *grid = new QGridLayout(modify);
    colour_ = new QLabel;
    colour_->setFixedSize(48, 20);
    colour_->setFrameShape(QFrame::Box);
    colour_->setAutoFillBackground(true);
    penNumber_ = new QLineEdit;
    penWidth_ = new QLineEdit;
    auto *choose = new QPushButton(QStringLiteral(">>.."));
    choose->setFixedWidth(choose->fontMetrics().horizontalAdvance(choose->text()) + 16);
    apply_ = new QPushButton(QStringLiteral("Apply"));
    // Enabled by chooseRow once a row parses.
    apply_->setEnabled(false); // nothing to replace before a row is chosen
    grid->addWidget(new QLabel(QStringLiteral("Color")), 0, 0);
    grid->addWidget(colour_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pen No.")), 1, 0);
    grid->addWidget(penNumber_, 1, 1);
    grid->addWidget(choose, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pen Width")), 2, 0);
    grid->addWidget(penWidth_, 2, 1);
    grid->addWidget(apply_, 3, 1);
    connect(apply_, &QPushButton::clicked, this, &FrmPenAssignment::apply);
    connect(choose, &QPushButton::clicked, this, [this] {
        // The dialog starts at the typed pen number; text that is no number starts it at 0.
        ColourIndexDialog dialog(palette_, penNumber_->text().trimmed().toInt(), this);
        if (dialog.exec() == QDialog::Accepted)
            penNumber_->setText(QString::number(dialog.chosen()));
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmPenAssignment::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FrmPenAssignment::reject);
    wireHelp(buttons->button(QDialogButtonBox::Help), HelpTopic::PenAssignments);
    // The heading over the list's columns: indented by the list's frame and its items' margin.
    heading->setContentsMargins(list_->frameWidth() + list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin), 0, 0, 0);

    auto *left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(list_);
    auto *right = new QVBoxLayout;
    right->addWidget(modify);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

void FrmPenAssignment::chooseRow(int row)
{
    const QListWidgetItem *item = list_->item(row);
    // A null item (row -1 after a clear) or a row that does not parse leaves the boxes and
    // current_ as they were.
    const std::optional<printing::PenRow> values = item ? printing::penRowOf(item->text()) : std::nullopt;
    if (!values)
        return;
    current_ = row;
    QPalette p = colour_->palette();
    // The index is clamped into the palette's range, e.g. 300 shows colour 255 and -4 shows colour
    // 0.
    p.setColor(QPalette::Window, QColor::fromRgb(palette_[size_t(std::clamp(values->index, 0, 255))]));
    colour_->setPalette(p);
    penNumber_->setText(values->penNumber);
    penWidth_->setText(values->penWidth);
    apply_->setEnabled(true);
}

void FrmPenAssignment::apply()
{
    QListWidgetItem *item = list_->item(current_);
    if (!item)
        return;
    // The row number goes in as the row's index, and the boxes' text is stored as typed; numbers
    // are only checked by accept.
    item->setText(printing::penRowText({current_, penNumber_->text(), penWidth_->text()}));
}

void FrmPenAssignment::accept()
{
    QStringList rows;
    for (int i = 0; i < list_->count(); ++i)
        rows << list_->item(i)->text();
    // Every row is passed in, but only the widths come back for the caller's array.
    const auto widths = printing::penWidthsOf(rows);
    if (!widths) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Every pen width of colours 0 to 10 must be a number of millimetres."));
        return;
    }
    penWidths_ = *widths;
    QDialog::accept();
}

} // namespace tambril::gui
