#include "gui/editor/FrmActiveProperty.h"

#include "drawing/fillCodes.h"
#include "gui/editor/FrmVectorDraw.h"
#include "gui/editor/editorLists.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace tambril::gui {

namespace {

QComboBox *list(const QStringList &items, int current, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    c->setCurrentIndex(std::clamp(current, 0, int(items.size()) - 1));
    return c;
}

} // namespace

QLineEdit *FrmActiveProperty::colourBox(int value)
{
    auto *box = new QLineEdit(QString::number(value), this);
    box->setReadOnly(true);
    box->setMaximumWidth(70);
    return box;
}

FrmActiveProperty::FrmActiveProperty(FrmVectorDraw &editor)
    : QDialog(&editor)
    , editor_(editor)
{
    setObjectName(QStringLiteral("FrmActiveProperty"));
    setWindowTitle(QStringLiteral("Active Property Settings"));
    const ActiveDrawingProperties &a = editor.active();
    const auto browser = [this](QLineEdit *box) {
        auto *b = new QPushButton(QStringLiteral("Browser"), this);
        connect(b, &QPushButton::clicked, this, [this, box] {
            if (const std::optional<int> c = editor_.canvas().getColour(box->text().toInt()))
                box->setText(QString::number(*c));
        });
        auto *row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(b);
        row->addStretch();
        return row;
    };
    penColor_ = colourBox(a.penColor);
    fillColor_ = colourBox(a.fillColor);
    fillBackColor_ = colourBox(a.fillBackColor);
    dimTextColor_ = colourBox(a.dimTextColor);
    const auto spin = [this](int value) {
        auto *s = new QSpinBox(this);
        s->setRange(-32768, 32767);
        s->setValue(value);
        return s;
    };
    penWidth_ = spin(a.penWidth);
    textHeight_ = spin(a.textHeight);
    dimTextHeight_ = spin(a.dimTextHeight);
    arrowSize_ = new QDoubleSpinBox(this);
    arrowSize_->setRange(0, 1e9);
    arrowSize_->setDecimals(3);
    arrowSize_->setValue(a.dimArrowSize);
    lineScale_ = new QDoubleSpinBox(this);
    lineScale_->setRange(0.001, 1e9);
    lineScale_->setDecimals(3);
    lineScale_->setValue(editor.document() ? editor.document()->active.lineTypeScale : 1);
    fillMode_ = list(drawing::fillModeNames(), a.fillMode, this);
    textHor_ = list(horizontalJustifyNames(), a.textHorJustify, this);
    textVer_ = list(verticalJustifyNames(), a.textVerJustify, this);
    dimHor_ = list(horizontalJustifyNames(), a.dimTextHorJustify, this);
    dimVer_ = list(verticalJustifyNames(), a.dimTextVerJustify, this);

    auto *pen = new QGroupBox(QStringLiteral("Active Pen Properties"), this);
    auto *penForm = new QFormLayout(pen);
    penForm->addRow(QStringLiteral("Pen Color:"), browser(penColor_));
    penForm->addRow(QStringLiteral("Pen Width:"), penWidth_);
    auto *fill = new QGroupBox(QStringLiteral("Active Fill Properties"), this);
    auto *fillForm = new QFormLayout(fill);
    fillForm->addRow(QStringLiteral("Fill Mode:"), fillMode_);
    fillForm->addRow(QStringLiteral("Fill Color:"), browser(fillColor_));
    fillForm->addRow(QStringLiteral("Fill BK Color:"), browser(fillBackColor_));
    auto *text = new QGroupBox(QStringLiteral("Active Text Properties"), this);
    auto *textForm = new QFormLayout(text);
    textForm->addRow(QStringLiteral("Text Height:"), textHeight_);
    textForm->addRow(QStringLiteral("Hor. Justify:"), textHor_);
    textForm->addRow(QStringLiteral("Ver. Justify:"), textVer_);
    auto *dim = new QGroupBox(QStringLiteral("Active Dimension Properties"), this);
    auto *dimForm = new QFormLayout(dim);
    dimForm->addRow(QStringLiteral("Arrow Size:"), arrowSize_);
    dimForm->addRow(QStringLiteral("Text Height:"), dimTextHeight_);
    dimForm->addRow(QStringLiteral("Hor. Justify:"), dimHor_);
    dimForm->addRow(QStringLiteral("Ver. Justify:"), dimVer_);
    dimForm->addRow(QStringLiteral("Text Color:"), browser(dimTextColor_));

    auto *grid = new QGridLayout(this);
    grid->addWidget(pen, 0, 0);
    grid->addWidget(fill, 1, 0);
    grid->addWidget(text, 0, 1);
    grid->addWidget(dim, 1, 1);
    auto *scaleRow = new QFormLayout;
    scaleRow->addRow(QStringLiteral("Line Scale:"), lineScale_);
    grid->addLayout(scaleRow, 2, 0);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Exit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmActiveProperty::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 1);
}

void FrmActiveProperty::apply()
{
    ActiveDrawingProperties &a = editor_.active();
    a.penColor = penColor_->text().toInt();
    a.penWidth = penWidth_->value();
    a.fillMode = fillMode_->currentIndex();
    a.fillColor = fillColor_->text().toInt();
    a.fillBackColor = fillBackColor_->text().toInt();
    a.textHeight = textHeight_->value();
    a.textHorJustify = textHor_->currentIndex();
    a.textVerJustify = textVer_->currentIndex();
    a.dimArrowSize = arrowSize_->value();
    a.dimTextHeight = dimTextHeight_->value();
    a.dimTextHorJustify = dimHor_->currentIndex();
    a.dimTextVerJustify = dimVer_->currentIndex();
    a.dimTextColor = dimTextColor_->text().toInt();
    if (editor_.document())
        editor_.document()->active.lineTypeScale = lineScale_->value();
    editor_.applyActiveProperties();
    accept();
}

} // namespace tambril::gui
