#include "app/core/AccessKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QShortcutEvent>

namespace vellumora {

namespace {

// The toolkit answers a button's access key with a click shown pressed for a moment and made
// when the moment ends: a key typed meanwhile is read first. The shortcut events a button gets
// are those of its own key (its caption's or one set on it); a key shared by several buttons
// moves the keys among them, as the toolkit does, and clicks none.
class AccessKeyClick : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button)
            return false;
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
};

} // namespace

void AccessKeysUse()
{
    static QPointer<AccessKeyClick> filter;
    if (filter || !qApp)
        return;
    filter = new AccessKeyClick(qApp);
    qApp->installEventFilter(filter);
}

} // namespace vellumora
