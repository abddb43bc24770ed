/*
 * A dialog that pairs the drawing's text styles with the editor's list of fonts. Choosing a style
 * row moves the font list to that style's font file. Apply writes the chosen font into the style,
 * marks every text that uses the style for a new layout, and makes the style the active one, all
 * in one undoable edit. Exit closes the dialog without changing anything.
 */
#include "gui/editor/SelectStyle.h"

#include "gui/editor/FrmVectorDraw.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

namespace tambril::gui {

using namespace drawing;

SelectStyle::SelectStyle(FrmVectorDraw &editor)
    : QDialog(&editor)
    , editor_(editor)
{
    setObjectName(QStringLiteral("SelectStyle"));
    setWindowTitle(QStringLiteral("Select Style"));
    styles_ = new QListWidget(this);
    fonts_ = new QListWidget(this);
    fonts_->addItems(editor.fonts());
    const Document &doc = *editor.document();
    int current = 0;
    for (size_t i = 0; i < doc.textStyles.size(); ++i) {
        styles_->addItem(doc.textStyles[i].name);
        // The row that matches the drawing's active style is preselected. If no index matches, row
        // 0 is used.
        if (int(i) == doc.active.textStyle)
            current = int(i);
    }
    connect(styles_, &QListWidget::currentRowChanged, this, &SelectStyle::selectFontOf);
    styles_->setCurrentRow(current);
    // This direct call repeats what the signal may already have done. selectFontOf only moves the
    // font list, so a second run is harmless.
    selectFontOf(current);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Styles :"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Fonts :"), this), 0, 1);
    grid->addWidget(styles_, 1, 0);
    grid->addWidget(fonts_, 1, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Exit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &SelectStyle::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 2);
    setMinimumSize(520, 360);
}

void SelectStyle::selectFontOf(int style)
{
    const Document &doc = *editor_.document();
    // The row is -1 when no style is current; that case, and any row past the table, leaves the
    // font list as it is.
    if (style < 0 || size_t(style) >= doc.textStyles.size())
        return;
    // The last entry of that name, as the list is searched to its end.
    const QString font = doc.textStyles[size_t(style)].fontFile;
    // MatchFixedString compares whole strings without regard to case, so "txt.shx" matches
    // "TXT.SHX".
    const QList<QListWidgetItem *> found = fonts_->findItems(font, Qt::MatchFixedString);
    if (!found.isEmpty())
        fonts_->setCurrentItem(found.last());
}

void SelectStyle::apply()
{
    Document &doc = *editor_.document();
    const int style = styles_->currentRow();
    if (style >= 0 && size_t(style) < doc.textStyles.size()) {
        DrawingEdit *edit = editor_.beginEdit(QStringLiteral("Text Style"));
        // With no font selected, only the active style changes.
        if (QListWidgetItem *font = fonts_->currentItem()) {
            TextStyle &s = doc.textStyles[size_t(style)];
            // Nothing in the table changes when the chosen font is already the style's font.
            if (s.fontFile != font->text()) {
                // tablesChanging and tablesRestored(true) bracket the table change and the text
                // updates that follow it.
                doc.tablesChanging();
                s.fontFile = font->text();
                s.changed = true;
                // Every text of the style is laid out anew.
                for (Entity &e : doc.entities) {
                    const auto *t = e.get<TextGeom>();
                    // The style is compared as an index, which works because the list rows follow
                    // the order of textStyles. Erased texts are skipped.
                    if (t && t->style == style && !e.erased)
                        doc.changeEntity(e.id);
                }
                doc.tablesRestored(true);
            }
        }
        // The chosen style becomes active even when its font did not change.
        doc.active.textStyle = style;
        editor_.commitEdit(edit);
    }
    accept();
}

} // namespace tambril::gui
