// "Open File": the model kind (HEC-RAS project or results file, HEC-2 data file, project
// database), the folder and the file. OK hands the path and kind to the main window's open; the
// dialog closes unless the open refused the choice as no model and file.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace tambril::gui {

class frmOpen : public QDialog {
    Q_OBJECT
public:
    // opener(path, modelKind) opens the file; true when the dialog is to close.
    using Opener = std::function<bool(const QString &path, int modelKind)>;
    // lastKind selects the model option (1 HEC-2, 2 project database, else HEC-RAS); defaultDir,
    // when it names a folder, is where the lists start.
    frmOpen(int lastKind, const QString &defaultDir, Opener opener, QWidget *parent = nullptr);

    // The file pattern of each entry of the file-type list.
    static QString patternOf(int fileType);

    void chooseModel(int kind);
    void chooseFileType(int index);
    void chooseDirectory(const QString &path);
    // A click on a file of the list.
    void clickFile(const QString &fileName);
    // OK, or a double click on a file.
    void openExit();

    int modelKind() const { return kind_; }
    QString pattern() const { return pattern_; }
    QString directory() const { return directory_; }
    QLineEdit *fileNameField() const { return fileName_; }
    QComboBox *fileTypeList() const { return fileType_; }
    QListView *fileList() const { return files_; }
    QRadioButton *modelOption(int kind) const { return options_[kind]; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }

Q_SIGNALS:
    // A file was clicked in the list.
    void fileClicked();

private:
    void applyPattern(const QString &pattern);

    Opener opener_;
    int kind_ = -1;
    QString pattern_;
    QString directory_;
    QRadioButton *options_[3];
    QLineEdit *fileName_;
    QListView *files_;
    QTreeView *folders_;
    QComboBox *drives_;
    QComboBox *fileType_;
    QFileSystemModel *fileModel_, *folderModel_;
    QPushButton *ok_, *cancel_;
};

} // namespace tambril::gui
