/*
 * Shows the fill pattern and colour of one polyline, polyhatch or circle in two lists and writes a
 * new choice back as one undoable edit. The constructor turns the figure's numeric codes into list
 * words. A circle uses its own pattern and colour names, and a plain polyline shows its pen colour
 * as its colour. apply() turns the words back into codes. GetInfo checks the figure's type before
 * showing the dialog modally.
 */
#include "gui/editor/FrmHatch.h"

#include "drawing/figure.h"
#include "drawing/fillCodes.h"
#include "gui/editor/FrmVectorDraw.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace tambril::gui {

using namespace drawing;

FrmHatch::FrmHatch(FrmVectorDraw &editor, quint32 figure)
    : QDialog(&editor)
    , editor_(editor)
    , figure_(figure)
{
    setObjectName(QStringLiteral("FrmHatch"));
    setWindowTitle(QStringLiteral("Hatch Edit"));
    Document &doc = *editor.document();
    Figure f(doc, figure);
    const QString type = f.typeName();
    pattern_ = new QComboBox(this);
    pattern_->addItems(fillModeNames());
    // HatchBlock is offered only when the drawing has at least one block.
    if (!doc.blocks.empty())
        pattern_->addItem(QStringLiteral("HatchBlock"));
    colour_ = new QComboBox(this);
    colour_->addItems(hatchColourNames());
    const Fill fill = f.fill();
    QString patternWord, colourWord;
    if (type == QLatin1String("VDCIRCLE")) {
        patternWord = circlePatternName(fill.pattern);
        colourWord = hatchColourName(fill.colour, HatchOwner::Circle);
    } else {
        const bool hatch = type == QLatin1String("VDPOLYHATCH");
        patternWord = fillPatternName(fill.pattern);
        colourWord = hatchColourName(hatch ? fill.colour : f.penColour(), hatch ? HatchOwner::PolyHatch : HatchOwner::Polyline);
    }
    // A code without a word leaves its box empty.
    pattern_->setCurrentIndex(pattern_->findText(patternWord));
    colour_->setCurrentIndex(colour_->findText(colourWord));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Pattern:"), pattern_);
    form->addRow(QStringLiteral("Color:"), colour_);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Exit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmHatch::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void FrmHatch::apply()
{
    Document &doc = *editor_.document();
    Figure f(doc, figure_);
    // If the figure is gone from the drawing, or is a circle, the dialog closes without any edit.
    if (!f.isValid() || f.typeName() == QLatin1String("VDCIRCLE")) {
        accept();
        return;
    }
    const int pattern = fillPatternCode(pattern_->currentText());
    const int colour = hatchColourCode(colour_->currentText());
    DrawingEdit *edit = editor_.beginEdit(QStringLiteral("Hatch"));
    // The one chosen colour code becomes both the fill colour and the pen colour.
    f.setFill(Fill{pattern, colour});
    f.setPenColour(colour);
    f.update();
    editor_.commitEdit(edit);
    accept();
}

void GetInfo(FrmVectorDraw &editor, quint32 figure)
{
    const QString type = Figure(*editor.document(), figure).typeName();
    if (type != QLatin1String("VDCIRCLE") && type != QLatin1String("VDPOLYHATCH") && type != QLatin1String("VDPOLYLINE"))
        return;
    FrmHatch dialog(editor, figure);
    // exec() blocks until Apply or Exit closes the dialog.
    dialog.exec();
}

} // namespace tambril::gui
