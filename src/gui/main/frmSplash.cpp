/*
 * Shows a frameless splash window with the logo, the product name, the version and a one-line
 * description, then hands control on. Showing it sizes the window to its content, centres it on
 * the primary screen and starts a single-shot timer. The timer, any key or any mouse press calls
 * finish, which stops the timer, closes the window and runs the hand-over callback at most once.
 */
#include "gui/main/frmSplash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace tambril::gui {

FrmSplash::FrmSplash(std::function<void()> done, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), done_(std::move(done))
{
    setObjectName(QStringLiteral("frmSplash"));
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto *logo = new QSvgWidget(QStringLiteral(":/tambril/icons/tambril.svg"), frame);
    logo->setFixedSize(96, 96);
    auto *name = new QLabel(QStringLiteral("TAMBRIL"), frame);
    QFont big(QStringLiteral("Arial"));
    big.setPointSizeF(32.25);
    big.setBold(true);
    name->setFont(big);
    QFont normal(QStringLiteral("Arial"));
    normal.setPointSize(12);
    auto *version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(TAMBRIL_VERSION)), frame);
    version->setFont(normal);
    auto *what = new QLabel(QStringLiteral("Flood-profile sheets from HEC-RAS results"), frame);
    what->setFont(normal);

    auto *text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addWidget(what);
    text->addStretch();
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(24, 24, 32, 24);
    row->setSpacing(24);
    row->addWidget(logo, 0, Qt::AlignTop);
    row->addLayout(text);

    // Single shot, so each show gives one timeout; finish also stops it, so a key pressed early
    // leaves no timeout pending.
    timer_.setSingleShot(true);
    timer_.setInterval(kShowMs);
    connect(&timer_, &QTimer::timeout, this, &FrmSplash::finish);
}

void FrmSplash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The size comes from the layout's content before centring, so rect() is the final size; with
    // no primary screen the window keeps its position.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    timer_.start();
}

void FrmSplash::finish()
{
    timer_.stop();
    // The callback is moved out and cleared before close(), so a second call (timer after a key,
    // or events raised by closing) returns here; it runs after close() so it can open the next
    // window.
    if (!done_)
        return;
    const auto done = std::move(done_);
    done_ = nullptr;
    close();
    done();
}

void FrmSplash::keyPressEvent(QKeyEvent *)
{
    finish();
}

void FrmSplash::mousePressEvent(QMouseEvent *)
{
    finish();
}

} // namespace tambril::gui
