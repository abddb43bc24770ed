/*
 * A dialog for picking a colour index from a 256-entry palette: one small coloured button for each
 * index from 1 to 255, plus BYLAYER (256) and BYBLOCK (0) buttons. Every button goes through
 * choose(), which pins the index to 0..256, stores it and names it in the label, and the caller
 * reads chosen() once the dialog is accepted.
 */
#include "gui/canvas/colourIndexDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tambril::gui {

ColourIndexDialog::ColourIndexDialog(const std::array<QRgb, 256> &palette, int current, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Colour"));
    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    // Ten columns as the palette is laid out: 1 to 9 first, then the hues ten by ten, the greys.
    for (int i = 1; i < 256; ++i) {
        auto *b = new QPushButton;
        b->setFixedSize(18, 18);
        b->setToolTip(QString::number(i));
        b->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(QColor(palette[size_t(i)]).name()));
        connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
        buttons_[size_t(i)] = b;
        // The hues run down each column before moving to the next one. Index 10 is row 1, column
        // 0; 33 is row 24, column 0; 34 is row 1, column 1; 249 is row 24, column 9. The greys 250
        // to 255 sit in row 25 at columns 1 to 6.
        const int row = i < 10 ? 0 : (i < 250 ? 1 + (i - 10) % 24 : 25);
        const int column = i < 10 ? i : (i < 250 ? (i - 10) / 24 : i - 249);
        grid->addWidget(b, row, column);
    }
    auto *byLayer = new QPushButton(QStringLiteral("BYLAYER"));
    auto *byBlock = new QPushButton(QStringLiteral("BYBLOCK"));
    connect(byLayer, &QPushButton::clicked, this, [this] { choose(256); });
    connect(byBlock, &QPushButton::clicked, this, [this] { choose(0); });
    buttons_[256] = byLayer;
    buttons_[0] = byBlock;
    shown_ = new QLabel;
    auto *specials = new QHBoxLayout;
    specials->addWidget(byLayer);
    specials->addWidget(byBlock);
    specials->addStretch();
    specials->addWidget(shown_);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(specials);
    layout->addWidget(box);
    // This has to come last, because choose writes into shown_, which must exist by then.
    choose(current);
}

void ColourIndexDialog::choose(int index)
{
    // An index out of range is pinned to the nearest end, so 300 shows BYLAYER and -5 shows
    // BYBLOCK.
    chosen_ = std::clamp(index, 0, 256);
    shown_->setText(chosen_ == 256 ? QStringLiteral("BYLAYER") : chosen_ == 0 ? QStringLiteral("BYBLOCK")
                                                                                : tr("Colour %1").arg(chosen_));
}

QPushButton *ColourIndexDialog::button(int index) const
{
    return index >= 0 && index <= 256 ? buttons_[size_t(index)] : nullptr;
}

} // namespace tambril::gui
