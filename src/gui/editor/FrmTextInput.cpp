/*
 * Takes a height, a text and a direction for a point set beforehand with getData. On OK it adds
 * the text to the drawing as one undoable edit. The chosen height also becomes the document's
 * active text height for later texts.
 */
#include "gui/editor/FrmTextInput.h"

#include "drawing/figure.h"
#include "gui/editor/FrmVectorDraw.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace tambril::gui {

using namespace drawing;

FrmTextInput::FrmTextInput(FrmVectorDraw &editor)
    : QDialog(&editor)
    , editor_(editor)
{
    setObjectName(QStringLiteral("FrmTextInput"));
    setWindowTitle(QStringLiteral("Text Input"));
    height_ = new QLineEdit(QString::number(editor.active().textHeight), this);
    text_ = new QLineEdit(this);
    text_->setMinimumWidth(260);
    horizontal_ = new QRadioButton(QStringLiteral("Horizontal"), this);
    vertical_ = new QRadioButton(QStringLiteral("Vertical"), this);
    horizontal_->setChecked(true);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Height:"), height_);
    form->addRow(QStringLiteral("Text:"), text_);
    auto *direction = new QHBoxLayout;
    direction->addWidget(horizontal_);
    direction->addWidget(vertical_);
    form->addRow(direction);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmTextInput::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // As a top-level dialog it opens at the screen's top left corner.
    move(0, 0);
}

void FrmTextInput::getData(double x, double y)
{
    at_ = QPointF(x, y);
}

void FrmTextInput::ok()
{
    bool numeric = false;
    const double height = height_->text().trimmed().toDouble(&numeric);
    // An empty text, or a height that is not a number, shows a message and leaves the dialog open.
    if (text_->text().isEmpty() || !numeric) {
        editor_.ui().message(QStringLiteral("Please input text..."), Icon::Information);
        return;
    }
    Document &doc = *editor_.document();
    // The text takes pen colour 7; the active pen colour of later figures stays as it is.
    doc.active.textHeight = height;
    const int pen = doc.active.penColour;
    doc.active.penColour = 7;
    // Vertical text is turned about π/2 radians, that is 90 degrees.
    const double angle = vertical_->isChecked() && !horizontal_->isChecked() ? 1.5707958 : 0;
    DrawingEdit *edit = editor_.beginEdit(QStringLiteral("Text"));
    addText(doc, text_->text(), at_, height, angle);
    editor_.commitEdit(edit);
    // Restored after the commit, so only this text gets colour 7.
    doc.active.penColour = pen;
    accept();
}

} // namespace tambril::gui
