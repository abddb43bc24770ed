#include "gui/main/frmOpen.h"

#include "gui/main/folderLists.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tambril::gui {

namespace {

const char *const kFileTypes[] = {"Project File(*.prj;*.pNN.hdf)", "Data File (*.dat)", "Database File (*.mdb)",
                                  "New Database File(*.mdb)", "All Files(*.*)"};

} // namespace

QString frmOpen::patternOf(int fileType)
{
    switch (fileType) {
    case 0:
        // HEC-RAS projects and the plan results files HEC-RAS 5 and 6 write beside them.
        return QStringLiteral("*.prj *.p[0-9][0-9].hdf");
    case 1:
        return QStringLiteral("*.dat");
    case 2:
    case 3:
        return QStringLiteral("*.mdb");
    default:
        return QStringLiteral("*.*");
    }
}

frmOpen::frmOpen(int lastKind, const QString &defaultDir, Opener opener, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      opener_(std::move(opener))
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Open File"));

    auto *modelBox = new QGroupBox(QStringLiteral("Select a model"), this);
    auto *modelLayout = new QHBoxLayout(modelBox);
    const char *const names[] = {"HecRAS", "Hec-2 ", "Profile Table"};
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(QString::fromLatin1(names[i]), modelBox);
        modelLayout->addWidget(options_[i]);
        connect(options_[i], &QRadioButton::clicked, this, [this, i] { chooseModel(i); });
    }

    fileName_ = new QLineEdit(this);
    fileModel_ = new QFileSystemModel(this);
    fileModel_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    fileModel_->setNameFilterDisables(false);
    files_ = new QListView(this);
    files_->setModel(fileModel_);
    files_->setMinimumSize(220, 240);

    folders_ = folderTree(this, &folderModel_);
    folders_->setMinimumSize(240, 240);
    drives_ = driveList(this);
    fileType_ = new QComboBox(this);
    fileType_->setEditable(true);
    fileType_->setInsertPolicy(QComboBox::NoInsert);
    for (const char *t : kFileTypes)
        fileType_->addItem(QString::fromLatin1(t));

    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);

    auto *grid = new QGridLayout;
    auto *nameLabel = new QLabel(QStringLiteral("File Name:"), this);
    nameLabel->setBuddy(fileName_);
    auto *typeLabel = new QLabel(QStringLiteral("File Type:"), this);
    typeLabel->setBuddy(fileType_);
    auto *folderLabel = new QLabel(QStringLiteral("Folders:"), this);
    auto *driveLabel = new QLabel(QStringLiteral("Drives:"), this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(folderLabel, 0, 1);
    grid->addWidget(fileName_, 1, 0);
    grid->addWidget(files_, 2, 0);
    grid->addWidget(folders_, 1, 1, 2, 1);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(driveLabel, 3, 1);
    grid->addWidget(fileType_, 4, 0);
    grid->addWidget(drives_, 4, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(modelBox);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(fileType_, &QComboBox::activated, this, &frmOpen::chooseFileType);
    connect(fileType_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { applyPattern(fileType_->currentText().trimmed()); });
    connect(fileName_, &QLineEdit::returnPressed, this, [this] {
        applyPattern(fileName_->text().trimmed());
        fileName_->clear();
    });
    connect(drives_, &QComboBox::activated, this, [this](int index) {
        const QString root = drives_->itemData(index).toString();
        if (QFileInfo(root).isDir()) // an unavailable drive is ignored
            folders_->setCurrentIndex(folderModel_->index(root));
    });
    connect(folders_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { chooseDirectory(folderModel_->filePath(current)); });
    connect(files_, &QListView::clicked, this,
            [this](const QModelIndex &index) { clickFile(fileModel_->fileName(index)); });
    // By keyboard: the file the arrows (or Space) reach is chosen as a click chooses it, and
    // Enter reaches OK, the default button.
    connect(files_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        if (index.isValid())
            clickFile(fileModel_->fileName(index));
    });
    connect(files_, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        clickFile(fileModel_->fileName(index));
        openExit();
    });
    connect(ok_, &QPushButton::clicked, this, &frmOpen::openExit);
    connect(cancel_, &QPushButton::clicked, this, &frmOpen::reject);

    const QString start = QFileInfo(defaultDir).isDir() ? defaultDir : QDir::currentPath();
    folders_->setCurrentIndex(folderModel_->index(start));
    folders_->scrollTo(folderModel_->index(start));
    chooseDirectory(start);
    const int kind = lastKind == 1 || lastKind == 2 ? lastKind : 0;
    options_[kind]->setChecked(true);
    chooseModel(kind);
    fileName_->clear();
    fileName_->setEnabled(false);
}

void frmOpen::applyPattern(const QString &pattern)
{
    pattern_ = pattern;
    fileModel_->setNameFilters(pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

void frmOpen::chooseModel(int kind)
{
    if (kind < 0 || kind > 2)
        return;
    kind_ = kind;
    options_[kind]->setChecked(true);
    fileType_->setCurrentIndex(kind);
    files_->setEnabled(true);
    // Only a HEC-2 data file's name may be typed.
    fileName_->setEnabled(kind == 1);
    applyPattern(patternOf(kind));
}

void frmOpen::chooseFileType(int index)
{
    applyPattern(patternOf(index));
}

void frmOpen::chooseDirectory(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    directory_ = path;
    QDir::setCurrent(path);
    // The tree shows the folder chosen, however it was chosen.
    if (const QModelIndex at = folderModel_->index(path); at.isValid() && folders_->currentIndex() != at) {
        folders_->setCurrentIndex(at);
        folders_->scrollTo(at);
    }
    files_->setRootIndex(fileModel_->setRootPath(path));
    applyPattern(patternOf(fileType_->currentIndex()));
}

void frmOpen::clickFile(const QString &fileName)
{
    Q_EMIT fileClicked();
    if (kind_ < 0 || fileName.isEmpty())
        return;
    fileName_->setText(QDir::toNativeSeparators(QDir(directory_).filePath(fileName)));
}

void frmOpen::openExit()
{
    if (opener_(QDir::fromNativeSeparators(fileName_->text().trimmed()), kind_ < 0 ? 99 : kind_))
        accept();
}

} // namespace tambril::gui
