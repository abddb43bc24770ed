/*
 * Collects two end points, a note text and a read-only text height, then draws the backwater note
 * into the editor's open drawing as one undoable edit. The points are typed or filled in by
 * setPoints. "Pick<<" ends exec() with PickRequested so the editor can take the points and show
 * the dialog again. ok() checks the points, derives a size factor from the editor's drawing scale,
 * and calls drawBackwaterPiece between beginEdit and commitEdit.
 */
#include "gui/editor/FrmBackwaterBlock.h"

#include "drawing/geometry.h"
#include "dxf/backwaterNote.h"
#include "gui/editor/FrmVectorDraw.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tambril::gui {

using namespace drawing;

FrmBackwaterBlock::FrmBackwaterBlock(FrmVectorDraw &editor)
    : QDialog(&editor)
    , editor_(editor)
{
    setObjectName(QStringLiteral("FrmBackwaterBlock"));
    setWindowTitle(QStringLiteral("Backwater Block Parameters"));
    const auto box = [this] {
        auto *b = new QLineEdit(this);
        b->setMaximumWidth(120);
        return b;
    };
    x1_ = box();
    y1_ = box();
    x2_ = box();
    y2_ = box();
    height_ = box();
    // The box only shows the editor's active text height; ok() never reads it.
    height_->setText(QString::number(editor.active().textHeight));
    height_->setReadOnly(true);
    text_ = new QLineEdit(this);
    auto *pick = new QPushButton(QStringLiteral("Pick<<"), this);
    connect(pick, &QPushButton::clicked, this, [this] { done(PickRequested); });
    auto *grid = new QGridLayout(this);
    grid->addWidget(pick, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Starting Point:"), this), 1, 0);
    grid->addWidget(x1_, 1, 1);
    grid->addWidget(y1_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ending Point:"), this), 2, 0);
    grid->addWidget(x2_, 2, 1);
    grid->addWidget(y2_, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Text Height:"), this), 3, 0);
    grid->addWidget(height_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Text:"), this), 4, 0);
    grid->addWidget(text_, 4, 1, 1, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmBackwaterBlock::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 3);
}

void FrmBackwaterBlock::setPoints(QPointF start, QPointF end)
{
    // Twelve significant digits keep picked coordinates near exact: 1234.56789012 stays whole,
    // where the default six digits would give 1234.57.
    x1_->setText(QString::number(start.x(), 'g', 12));
    y1_->setText(QString::number(start.y(), 'g', 12));
    x2_->setText(QString::number(end.x(), 'g', 12));
    y2_->setText(QString::number(end.y(), 'g', 12));
}

void FrmBackwaterBlock::ok()
{
    bool ok[4] = {};
    const double x1 = x1_->text().toDouble(&ok[0]), y1 = y1_->text().toDouble(&ok[1]);
    const double x2 = x2_->text().toDouble(&ok[2]), y2 = y2_->text().toDouble(&ok[3]);
    // If any of the four boxes is empty or not a number, the method stops here and the dialog
    // stays open.
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
        editor_.ui().message(QStringLiteral("You must select two points."), Icon::Warning);
        return;
    }
    const double d = distance({x1, y1}, {x2, y2});
    if (d == 0) {
        editor_.ui().message(QStringLiteral("The distance between two points are zero."), Icon::Warning);
        return;
    }
    const QString note = text_->text().trimmed().toUpper();
    // An empty note, once trimmed, returns with no message and leaves the dialog open.
    if (note.isEmpty())
        return;
    Document &doc = *editor_.document();
    // The sheet's horizontal scale in feet per plotted inch.
    const double s = editor_.drawingScale() / 12.0;
    // f is 1 when the points are at least 0.4 plotted inches apart, else 0.5. A scale of 240 gives
    // s = 20, so d = 10 gives 0.5 and f = 1, while d = 6 gives 0.3 and f = 0.5. A scale of zero or
    // less always gives f = 0.5.
    const double f = s > 0 && d / s >= 0.4 ? 1 : 0.5;
    DrawingEdit *edit = editor_.beginEdit(QStringLiteral("Backwater"));
    // The note sits at y1 + 0.04·f·d + 0.1·s; with s = 20, d = 10 and f = 1 that is y1 + 2.4.
    // Without a positive scale, the length d is passed in the scale's place.
    drawBackwaterPiece(doc, {x1, y1}, {x2, y1}, note, s > 0 ? s : d, f, y1 + 0.04 * f * d + 0.1 * s, true, true);
    editor_.commitEdit(edit);
    accept();
}

} // namespace tambril::gui
