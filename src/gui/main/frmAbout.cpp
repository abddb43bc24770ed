#include "gui/main/frmAbout.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>

namespace tambril::gui {

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About TAMBRIL"));
    auto *icon = new QSvgWidget(QStringLiteral(":/tambril/icons/tambril.svg"), this);
    icon->setFixedSize(64, 64);
    auto *title = new QLabel(QStringLiteral("TAMBRIL"), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    title->setFont(f);
    auto *version = new QLabel(QStringLiteral("Version: %1").arg(QStringLiteral(TAMBRIL_VERSION)), this);
    auto *description = new QLabel(QStringLiteral("Flood-profile sheets from HEC-RAS and HEC-2 results: the "
                                                  "profiles along the stream, with its structures, letters and "
                                                  "landmarks, cut into panels and written as DXF drawings."),
                                   this);
    description->setWordWrap(true);
    description->setMinimumWidth(340);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    auto *grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(description, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

} // namespace tambril::gui
