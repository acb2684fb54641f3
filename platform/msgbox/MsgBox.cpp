/*
 * Shows a message box and returns the chosen answer as a 16-bit code. Each call is first recorded
 * in ShownBoxes and passed to the shown handler. Then the first of these that applies gives the
 * answer: an unattended run writes the box to standard error and returns the default, a queued
 * answer is taken first in first out, the offscreen platform returns the default, and otherwise a
 * modal QMessageBox is run. The queue, handler, unattended state and shown list are function-local
 * statics shared by every call; ClearQueue resets the queue, handler and list, but never the
 * unattended state.
 */
#include "platform/msgbox/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <deque>
#include <utility>

namespace platform::msgbox {

namespace {

// Answers lined up by QueueAnswer; a MsgBox call that gets this far takes the front one instead of
// showing a box.
std::deque<std::int16_t>& Queue()
{
    static std::deque<std::int16_t> queue;
    return queue;
}

std::function<void(const Shown&)>& ShownHandler()
{
    static std::function<void(const Shown&)> handler;
    return handler;
}

struct UnattendedState {
    bool on = false;
    std::function<void(const Shown&)> report;
};

UnattendedState& UnattendedRun()
{
    static UnattendedState state;
    return state;
}

// The low three bits of buttons choose the set; any value outside the named styles gives OK alone.
std::vector<std::int16_t> ButtonsOf(std::int32_t buttons)
{
    switch (buttons & 7) {
    case Style::OKCancel: return {Answer::OK, Answer::Cancel};
    case Style::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Style::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Style::YesNo: return {Answer::Yes, Answer::No};
    case Style::RetryCancel: return {Answer::Retry, Answer::Cancel};
    default: return {Answer::OK};
    }
}

QString Caption(std::int16_t answer)
{
    switch (answer) {
    case Answer::OK: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("キャンセル");
    case Answer::Abort: return QStringLiteral("中止(&A)");
    case Answer::Retry: return QStringLiteral("再試行(&R)");
    case Answer::Ignore: return QStringLiteral("無視(&I)");
    case Answer::Yes: return QStringLiteral("はい(&Y)");
    default: return QStringLiteral("いいえ(&N)");
    }
}

// Bits 0x70 of buttons choose the icon; any other value shows none.
QMessageBox::Icon IconOf(std::int32_t buttons)
{
    switch (buttons & 0x70) {
    case Style::Critical: return QMessageBox::Critical;
    case Style::Question: return QMessageBox::Question;
    case Style::Exclamation: return QMessageBox::Warning;
    case Style::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Cancel wherever the set has it, the single button of a one-button set, and otherwise 0, meaning
// Esc closes nothing; a Yes and No set gives 0.
std::int16_t EscapeAnswer(const std::vector<std::int16_t>& answers)
{
    for (std::int16_t a : answers)
        if (a == Answer::Cancel)
            return a;
    return answers.size() == 1 ? answers.front() : std::int16_t(0);
}

// A box raised while a dialog is in front belongs to that dialog, whoever asked for it: a modal
// one, or a modeless one the user works in. Closing, the box hands the activation back to its
// owner, so the dialog takes the keys again (Enter, Esc) instead of the window behind it.
QWidget* OwnerOf(QWidget* parent)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow()))
        return dialog;
    if (parent)
        return parent->window();
    return QApplication::activeWindow();
}

} // namespace

// Bits 0xF00, shifted down by 8, index the set, and an index past its end falls back to the first
// button: on a Yes and No set, 0x100 gives index 1, No, while 0x300 gives index 3 and so Yes.
std::int16_t DefaultAnswer(std::int32_t buttons)
{
    const auto answers = ButtonsOf(buttons);
    const std::size_t index = static_cast<std::size_t>((buttons & 0xF00) >> 8);
    return answers[index < answers.size() ? index : 0];
}

std::int16_t MsgBox(const QString& prompt, std::int32_t buttons, const QString& title, QWidget* parent)
{
    QWidget* owner = OwnerOf(parent);
    // Recorded before the answer is chosen, so queued, unattended and offscreen calls are listed
    // too.
    ShownBoxes().push_back({prompt, buttons, title, owner});
    if (ShownHandler())
        ShownHandler()(ShownBoxes().back());
    if (UnattendedRun().on) {
        // A copy: the report may show boxes of its own.
        const Shown box = ShownBoxes().back();
        StandardErrorWrite(box.title, box.prompt);
        if (UnattendedRun().report)
            UnattendedRun().report(box);
        return DefaultAnswer(buttons);
    }
    if (!Queue().empty()) {
        const std::int16_t answer = Queue().front();
        Queue().pop_front();
        return answer;
    }
    // No box could be seen or answered here, so the default answer comes back without blocking.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return DefaultAnswer(buttons);

    const auto answers = ButtonsOf(buttons);
    QMessageBox box(IconOf(buttons), title, prompt, QMessageBox::NoButton, owner);
    std::vector<std::pair<QAbstractButton*, std::int16_t>> made;
    for (std::int16_t a : answers) {
        // Every button takes the same role: the answer is found from the button pointer
        // afterwards, not from the role.
        QPushButton* b = box.addButton(Caption(a), QMessageBox::ActionRole);
        made.emplace_back(b, a);
        if (a == DefaultAnswer(buttons))
            box.setDefaultButton(b);
    }
    const std::int16_t escape = EscapeAnswer(answers);
    for (auto& [button, answer] : made)
        if (answer == escape)
            box.setEscapeButton(button);
    box.exec();
    for (auto& [button, answer] : made)
        if (box.clickedButton() == button)
            return answer;
    // When no button of the set is reported clicked, the Esc answer is returned, or the last
    // button where Esc has none.
    return escape ? escape : answers.back();
}

QByteArray StandardErrorText(const QString& title, const QString& prompt)
{
    // Lines end as the terminal ends them, whatever the text carries.
    QString text = title + QStringLiteral(": ") + prompt;
    // The pair is replaced first; otherwise each \r\n would become two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return (text + QLatin1Char('\n')).toLocal8Bit();
}

void StandardErrorWrite(const QString& title, const QString& prompt)
{
    const QByteArray bytes = StandardErrorText(title, prompt);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void SetUnattended(bool unattended, std::function<void(const Shown&)> report)
{
    // A report passed while switching off is dropped, so it is never called by a later run.
    UnattendedRun() = {unattended, unattended ? std::move(report) : nullptr};
}

bool Unattended() { return UnattendedRun().on; }

void QueueAnswer(std::int16_t answer) { Queue().push_back(answer); }

void SetShownHandler(std::function<void(const Shown&)> handler) { ShownHandler() = std::move(handler); }

void ClearQueue()
{
    Queue().clear();
    ShownHandler() = nullptr;
    ShownBoxes().clear();
}

// Grows by one entry on every MsgBox call until ClearQueue empties it.
std::vector<Shown>& ShownBoxes()
{
    static std::vector<Shown> shown;
    return shown;
}

QStringList ShownPrompts()
{
    QStringList prompts;
    for (const Shown& box : ShownBoxes())
        prompts << box.prompt;
    return prompts;
}

} // namespace platform::msgbox
