// The printer setup: the printer by name, the paper and the orientation. Without the paper (the
// editor's Printer Setup) it chooses the printer only: every print dialog starts on 11 x 17 inch
// landscape paper, and its Select Printer changes the paper of that print.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <QStringList>

class QComboBox;
class QRadioButton;

namespace tambril::gui {

class FrmPrinterSetup : public QDialog {
    Q_OBJECT
public:
    FrmPrinterSetup(const QStringList &printers, const QString &current, const QPageLayout &page, QWidget *parent = nullptr,
                    bool withPaper = true);
    QString printer() const;
    QPageLayout page() const;
    QComboBox *printers() const { return printers_; }

private:
    QComboBox *printers_ = nullptr;
    QComboBox *paper_ = nullptr;
    QRadioButton *portrait_ = nullptr;
    QRadioButton *landscape_ = nullptr;
};

} // namespace tambril::gui
