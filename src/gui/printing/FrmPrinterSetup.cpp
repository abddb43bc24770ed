/*
 * Builds a modal form that picks a printer by name, a paper from a fixed list of codes and an
 * orientation, each preselected from the current printer and page layout; printer() and page()
 * read the choices back once the dialog is accepted. With withPaper false, the paper and
 * orientation rows are hidden and a note takes their place, but page() still builds a layout from
 * whatever those hidden controls hold.
 */
#include "gui/printing/FrmPrinterSetup.h"

#include "printing/printSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace tambril::gui {

FrmPrinterSetup::FrmPrinterSetup(const QStringList &printers, const QString &current, const QPageLayout &page, QWidget *parent,
                                 bool withPaper)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Printer Setup"));
    printers_ = new QComboBox;
    printers_->addItems(printers);
    // indexOf gives -1 for a name that is not listed, and max turns that into the first printer.
    printers_->setCurrentIndex(std::max(0, int(printers.indexOf(current))));
    paper_ = new QComboBox;
    // Each paper stores its code as item data, which page() reads back; the last listed size
    // equivalent to the page's becomes current, and with no match the combo keeps its first entry.
    for (const int code : {1, 3, 5, 8, 9}) {
        const QPageSize size = printing::paperOfCode(code);
        paper_->addItem(size.name(), code);
        if (size.isEquivalentTo(page.pageSize()))
            paper_->setCurrentIndex(paper_->count() - 1);
    }
    portrait_ = new QRadioButton(QStringLiteral("Portrait"));
    landscape_ = new QRadioButton(QStringLiteral("Landscape"));
    (page.orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Printer:"), printers_);
    form->addRow(QStringLiteral("Paper:"), paper_);
    form->addRow(QStringLiteral("Orientation:"), orientation);
    if (!withPaper) {
        form->setRowVisible(paper_, false);
        form->setRowVisible(orientation, false);
        auto *note = new QLabel(QStringLiteral("Every print starts on 11 x 17 inch landscape paper; Select Printer in "
                                               "the print dialog changes the paper of that print."));
        note->setWordWrap(true);
        note->setMinimumWidth(320);
        form->addRow(note);
    }
    form->addRow(buttons);
}

QString FrmPrinterSetup::printer() const
{
    return printers_->currentText();
}

QPageLayout FrmPrinterSetup::page() const
{
    // The layout always has zero margins.
    return QPageLayout(printing::paperOfCode(paper_->currentData().toInt()),
                       landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace tambril::gui
