/*
 * Finds and opens the manual for a widget. A HelpDesk is a direct child of a window, and of walks
 * up the parent widgets to the first one that holds one. wireHelp marks a button or action with a
 * property and hides it while no desk is found; a new desk shows the marked controls already under
 * its window. Each click looks the desk up again, so it uses whichever desk serves the control at
 * that moment.
 */
#include "gui/shell/helpDesk.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QWidget>

namespace tambril::gui {

namespace {

// The property that marks a help control, holding its owner for a menu item.
const char *const kHelpControl = "tambrilHelpTopic";

} // namespace

HelpDesk::HelpDesk(QWidget *window, QString programFolder, Ui &ui, ManualViewer viewer)
    : QObject(window), programFolder_(std::move(programFolder)), ui_(ui), viewer_(std::move(viewer))
{
    setObjectName(QStringLiteral("helpDesk"));
    // wireHelp hid the controls that were wired before this desk existed; they show now. Only the
    // window's descendants are searched.
    for (QAction *a : window->findChildren<QAction *>())
        if (a->property(kHelpControl).isValid())
            a->setVisible(true);
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->property(kHelpControl).isValid())
            b->setVisible(true);
}

void HelpDesk::open(HelpTopic topic)
{
    openOnlineHelp(programFolder_, topic, viewer_, ui_);
}

HelpDesk *HelpDesk::of(const QWidget *widget)
{
    // Only the direct children of each widget on the way up are searched, so a desk that sits
    // deeper in some other widget's tree is not taken.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *desk = w->findChild<HelpDesk *>(QString(), Qt::FindDirectChildrenOnly))
            return desk;
    return nullptr;
}

void wireHelp(QAbstractButton *button, HelpTopic topic)
{
    button->setProperty(kHelpControl, int(topic));
    button->setVisible(HelpDesk::of(button) != nullptr);
    QObject::connect(button, &QAbstractButton::clicked, button, [button, topic] {
        if (HelpDesk *desk = HelpDesk::of(button))
            desk->open(topic);
    });
}

void wireHelp(QAction *action, QWidget *owner, HelpTopic topic)
{
    action->setProperty(kHelpControl, int(topic));
    action->setVisible(HelpDesk::of(owner) != nullptr);
    // The owner is held through a QPointer, so a trigger that comes after the owner is gone finds
    // no desk and does nothing.
    QObject::connect(action, &QAction::triggered, owner, [owner = QPointer<QWidget>(owner), topic] {
        if (HelpDesk *desk = owner ? HelpDesk::of(owner) : nullptr)
            desk->open(topic);
    });
}

} // namespace tambril::gui
