#include "app/core/TextFieldKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace vellumora {

namespace {

bool TakesTypedText(const QObject* receiver)
{
    if (const auto* list = qobject_cast<const QComboBox*>(receiver))
        return list->isEditable();
    return qobject_cast<const QLineEdit*>(receiver) || qobject_cast<const QTextEdit*>(receiver) ||
           qobject_cast<const QPlainTextEdit*>(receiver) || qobject_cast<const QAbstractSpinBox*>(receiver);
}

// An access key is a shortcut of its window, tried before the key reaches the focus: a key that
// comes to a text field with Alt found none. Alt with Ctrl is left alone: some keyboards type
// characters with it (AltGr).
class AltCharacterDrop : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || resending_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier) || key->text().isEmpty() ||
            !TakesTypedText(watched))
            return false;
        // The same key without its character goes the usual way: the window's own key handling
        // sees it, the field inserts nothing, and a key it leaves goes on to its parents. The key
        // with its character then goes nowhere.
        QKeyEvent bare = KeyWithText(*key, QString());
        resending_ = true;
        QCoreApplication::sendEvent(watched, &bare);
        resending_ = false;
        key->accept();
        return true;
    }

private:
    bool resending_ = false;
};

} // namespace

QKeyEvent KeyWithText(const QKeyEvent& key, const QString& text)
{
    return QKeyEvent(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                     key.nativeModifiers(), text, key.isAutoRepeat(), static_cast<quint16>(key.count()));
}

void TextFieldKeysUse()
{
    static QPointer<AltCharacterDrop> filter;
    if (filter || !qApp)
        return;
    filter = new AltCharacterDrop(qApp);
    qApp->installEventFilter(filter);
}

} // namespace vellumora
