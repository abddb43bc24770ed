// "Program Setup": HEC-RAS's program and the default data directory.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tambril {
struct Settings;
class SettingsStore;
}

namespace tambril::gui {

class WindowUi;

class FrmSetUp : public QDialog {
    Q_OBJECT
public:
    // Reads the settings through store into settings when built; programFolder is passed unchanged
    // to acceptProgramSetup on OK.
    FrmSetUp(Settings &settings, SettingsStore &store, const QString &programFolder, WindowUi &ui,
             QWidget *parent = nullptr);

    QLineEdit *programField() const { return program_; }
    QLineEdit *directoryField() const { return directory_; }
    QLineEdit *timeLimitField() const { return timeLimit_; }
    QPushButton *programBrowse() const { return programBrowse_; }
    QPushButton *directoryBrowse() const { return directoryBrowse_; }
    QPushButton *okButton() const { return ok_; }

    void browseProgram();
    void browseDirectory();
    // OK: the dialog closes only when acceptProgramSetup reports Stored.
    void accept() override;

private:
    // References: the dialog reads into and stores through the caller's Settings, SettingsStore
    // and WindowUi, which must outlive it.
    Settings &settings_;
    SettingsStore &store_;
    QString programFolder_;
    WindowUi &ui_;
    // All six widgets are children of the dialog and are made in the constructor, so these
    // pointers are set before any accessor is used.
    QLineEdit *program_, *directory_, *timeLimit_;
    QPushButton *programBrowse_, *directoryBrowse_, *ok_, *cancel_;
};

} // namespace tambril::gui
