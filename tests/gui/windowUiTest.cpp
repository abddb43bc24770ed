// The desktop program's message boxes: the system's text, its icon, the cause under it (or behind
// "Show Details..." when long), and the answer of the button pressed.
#include "gui/shell/windowUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace tambril;

namespace {

struct BoxSeen {
    QString text, shown, detail; // the text, the cause under it, the cause behind "Show Details..." 
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Presses a button of the box the next call opens, once it is up, and notes what it showed.
void pressWhenShown(BoxSeen &seen, QMessageBox::StandardButton press)
{
    QTimer::singleShot(0, [&seen, press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.text = box->text();
        seen.shown = box->informativeText();
        seen.detail = box->detailedText();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        box->button(press)->click();
    });
}

} // namespace

TEST(WindowUi, MessageBoxesShowTextIconCauseAndAnswer)
{
    gui::WindowUi ui;
    // A short cause shows under the text; a long one waits behind "Show Details...".
    const QString longCause = QStringLiteral("no such table: Working\n").repeated(30);
    struct Said {
        QString detail, shown, behind;
    };
    for (const Said &c : {Said{QStringLiteral("disk full"), QStringLiteral("disk full"), QString()},
                          Said{longCause, QString(), longCause}}) {
        BoxSeen seen;
        pressWhenShown(seen, QMessageBox::Ok);
        ui.message(QStringLiteral("ERROR: creating DXF file."), Icon::Error, c.detail);
        EXPECT_EQ(seen.text, QStringLiteral("ERROR: creating DXF file."));
        EXPECT_EQ(seen.shown, c.shown);
        EXPECT_EQ(seen.detail, c.behind);
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
    }

    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton press;
        Answer answer;
    };
    for (const Case &c : {Case{Buttons::YesNo, QMessageBox::No, Answer::No}, Case{Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
                          Case{Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel}}) {
        BoxSeen asked;
        pressWhenShown(asked, c.press);
        EXPECT_EQ(ui.ask(QStringLiteral("Do you want overwrite it?"), c.buttons), c.answer);
        EXPECT_EQ(asked.icon, QMessageBox::Question);
        EXPECT_TRUE(asked.detail.isEmpty());
        EXPECT_EQ(asked.buttons.size(), 2);
    }
}
