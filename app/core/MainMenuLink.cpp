/*
 * Keeps the registered main-window link in a file-level pointer, and rebuilds the window list that
 * ends a child window's Window menu: the actions tagged at the last fill are deleted, then one
 * checkable action is added for each shown sub-window of the child's workspace.
 */
#include "app/core/MainMenuLink.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace vellumora {

namespace {
MainMenuLink* mainMenuLink = nullptr;
}

void SetMainMenuLink(MainMenuLink* link) { mainMenuLink = link; }
MainMenuLink* MainMenu() { return mainMenuLink; }

void WindowListFill(QMenu* menu, QWidget* child)
{
    // This property tags the list's actions so that the next fill finds and deletes them.
    static const char* const listed = "vellumoraWindowList";
    for (QAction* action : menu->actions())
        if (action->property(listed).toBool())
            delete action;
    // A child outside a workspace only loses the old list.
    auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    menu->addSeparator()->setProperty(listed, true);
    int n = 0;
    for (QMdiSubWindow* window : area->subWindowList()) {
        if (window->isHidden())
            continue;
        // Hidden windows take no number, so the third shown window gets "&3 title", with 3 as its
        // access key.
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(window->widget()->windowTitle()));
        action->setProperty(listed, true);
        action->setCheckable(true);
        action->setChecked(window == area->currentSubWindow());
        // The guarded pointer turns the action into a no-op once its window has been closed.
        QObject::connect(action, &QAction::triggered, area, [area, window = QPointer<QMdiSubWindow>(window)] {
            if (!window)
                return;
            if (window->isMinimized())
                window->showNormal();
            area->setActiveSubWindow(window);
        });
    }
}

} // namespace vellumora
