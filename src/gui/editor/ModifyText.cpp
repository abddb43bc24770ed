/*
 * A dialog for changing one text figure. loadValues checks that the picked figure is a "VDTEXT",
 * remembers its id in figure_, and fills the fields from the drawing's text styles and the
 * figure's own values. ok reads the fields back and writes them to the figure as one undoable
 * edit, through the editor's beginEdit and commitEdit, then closes the dialog. loadValues has to
 * succeed before exec, because ok works on whatever figure_ names.
 */
#include "gui/editor/ModifyText.h"

#include "drawing/figure.h"
#include "gui/editor/FrmVectorDraw.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tambril::gui {

using namespace drawing;

namespace {

// The lists' words and the canvas's codes behind them.
const std::pair<const char *, int> kHorizontal[] = {{"Left", JustifyLeft}, {"Right", JustifyRight}, {"Center", JustifyCentre}};
const std::pair<const char *, int> kVertical[] = {{"Top", JustifyTop}, {"Bottom", JustifyBottom}, {"BaseLine", JustifyBaseline}};

} // namespace

ModifyText::ModifyText(FrmVectorDraw &editor)
    : QDialog(&editor)
    , editor_(editor)
{
    setObjectName(QStringLiteral("ModifyText"));
    setWindowTitle(QStringLiteral("ModifyText"));
    style_ = new QComboBox(this);
    text_ = new QLineEdit(this);
    text_->setMinimumWidth(260);
    height_ = new QLineEdit(this);
    hor_ = new QComboBox(this);
    ver_ = new QComboBox(this);
    // Each item stores its canvas code as item data. loadValues looks that code up with findData,
    // and ok reads it back with currentData.
    for (const auto &[word, code] : kHorizontal)
        hor_->addItem(QString::fromLatin1(word), code);
    for (const auto &[word, code] : kVertical)
        ver_->addItem(QString::fromLatin1(word), code);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Style:"), style_);
    form->addRow(QStringLiteral("Text:"), text_);
    form->addRow(QStringLiteral("Height:"), height_);
    form->addRow(QStringLiteral("HorJustify"), hor_);
    form->addRow(QStringLiteral("VerJustify"), ver_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // OK goes to ok, which accepts the dialog itself. Cancel only rejects and leaves the document
    // untouched.
    connect(buttons, &QDialogButtonBox::accepted, this, &ModifyText::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

bool ModifyText::loadValues(quint32 figure)
{
    Document &doc = *editor_.document();
    Figure f(doc, figure);
    if (!f.isValid() || f.typeName() != QLatin1String("VDTEXT"))
        return false;
    figure_ = figure;
    // The style list is rebuilt on every load, so it shows the styles the drawing has now.
    style_->clear();
    for (const TextStyle &s : doc.textStyles)
        style_->addItem(s.name);
    // findText gives -1 for a style name that is not in the list, and max turns that into the
    // first style.
    style_->setCurrentIndex(std::max(0, style_->findText(f.textStyle())));
    text_->setText(f.text());
    height_->setText(QString::number(f.textHeight()));
    // A justification code that matches no item falls back to the first item, for example Left.
    hor_->setCurrentIndex(std::max(0, hor_->findData(f.horizontalJustification())));
    ver_->setCurrentIndex(std::max(0, ver_->findData(f.verticalJustification())));
    return true;
}

void ModifyText::ok()
{
    Document &doc = *editor_.document();
    Figure f(doc, figure_);
    bool numeric = false;
    const double height = height_->text().toDouble(&numeric);
    // If the figure is no longer valid, nothing is written, but the dialog still closes.
    if (f.isValid()) {
        DrawingEdit *edit = editor_.beginEdit(QStringLiteral("Modify Text"));
        f.setText(text_->text());
        // An empty, non-numeric, zero or negative height, such as "abc" or "0", keeps the figure's
        // current height.
        if (numeric && height > 0)
            f.setTextHeight(height);
        f.setTextStyle(style_->currentText());
        f.setJustification(hor_->currentData().toInt(), ver_->currentData().toInt());
        f.update();
        editor_.commitEdit(edit);
    }
    accept();
}

} // namespace tambril::gui
