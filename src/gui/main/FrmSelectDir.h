// "Setup Default Directory": a folder tree with the drives (mounted volumes) to choose from.
#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace tambril::gui {

class FrmSelectDir : public QDialog {
    Q_OBJECT
public:
    explicit FrmSelectDir(const QString &start, QWidget *parent = nullptr);
    // The folder of the text box when it names one on OK; "" otherwise.
    QString chosenDirectory() const { return chosen_; }
    QLineEdit *selectedField() const { return selected_; }
    QTreeView *tree() const { return tree_; }
    void chooseDirectory(const QString &path);
    void accept() override;

private:
    void chooseDrive(int index);

    QLineEdit *selected_;
    QTreeView *tree_;
    QComboBox *drives_;
    QFileSystemModel *folders_;
    QString chosen_;
};

} // namespace tambril::gui
