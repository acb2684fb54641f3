#include "platform/printer/PrintSystem.h"

#include <QByteArray>
#include <QFile>

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>

namespace platform::printer {

namespace {

std::function<QueueAnswer(const QString&)> gQueueAnswer;
std::function<QueueAnswer(const QString&, const QString&)> gSubmissionAnswer;

// The queue the user's environment names for a print, as the print system's own commands take
// it: LPDEST first, then PRINTER unless it is the historical "lp".
QString EnvironmentQueue()
{
    const char* dest = std::getenv("LPDEST");
    if (dest && *dest)
        return QString::fromLocal8Bit(dest);
    const char* printer = std::getenv("PRINTER");
    if (printer && *printer && std::strcmp(printer, "lp") != 0)
        return QString::fromLocal8Bit(printer);
    return {};
}

// Whether the print system takes a connection at all: a request that fails leaves the cause to
// guess, and "no such queue" must not stand for "nobody answered".
bool ServerAnswers()
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

// A print system that does not answer gives no reason: the answer names where it was looked for.
QueueAnswer NotAnswering(const QString& queue)
{
    return {PrintAnswer::NotAnswering, queue, QString::fromLocal8Bit(cupsServer())};
}

QString LastReason()
{
    const char* text = cupsLastErrorString();
    return text ? QString::fromUtf8(text) : QString();
}

// The answer to a request about the queue that failed, by the print system's status.
QueueAnswer FailedAnswer(const QString& queue)
{
    QueueAnswer answer{PrintAnswer::Refused, queue, LastReason()};
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        if (!ServerAnswers())
            return NotAnswering(queue);
        break;
    case IPP_STATUS_ERROR_NOT_FOUND:
        answer.answer = PrintAnswer::Missing;
        break;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        answer.answer = PrintAnswer::NotAccepting;
        break;
    default:
        break;
    }
    return answer;
}

// The default queue's name; empty when there is none or the print system does not answer.
QString DefaultQueue()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromLocal8Bit(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

QueueAnswer AskPrintSystem(QString queue)
{
    if (queue.isEmpty())
        queue = EnvironmentQueue();
    if (queue.isEmpty())
        queue = DefaultQueue();
    if (queue.isEmpty()) {
        return ServerAnswers() ? QueueAnswer{PrintAnswer::NoPrinter} : NotAnswering({});
    }

    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(response);
        return FailedAnswer(queue);
    }
    QueueAnswer answer{PrintAnswer::Ready, queue};
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !ippGetBoolean(accepting, 0)) {
        answer.answer = PrintAnswer::NotAccepting;
        if (ipp_attribute_t* message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            answer.reason = QString::fromUtf8(ippGetString(message, 0, nullptr));
    }
    ippDelete(response);
    return answer;
}

} // namespace

QString PrintAnswerText(const QueueAnswer& answer)
{
    const QString reason = answer.reason.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(answer.reason.trimmed());
    switch (answer.answer) {
    case PrintAnswer::Ready:
        return {};
    case PrintAnswer::NoPrinter:
        return QStringLiteral("ﾌﾟﾘﾝﾀｰがｲﾝｽﾄｰﾙされていません。");
    case PrintAnswer::NotAnswering:
        return QStringLiteral("印刷ｼｽﾃﾑが応答しません。") + reason;
    case PrintAnswer::Missing:
        return QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 が見つかりません。").arg(answer.queue);
    case PrintAnswer::NotAccepting:
        return QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 は印刷を受け付けていません。").arg(answer.queue) + reason;
    case PrintAnswer::Refused:
        break;
    }
    return QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 は印刷を受け付けませんでした。").arg(answer.queue) + reason;
}

QueueAnswer QueueAsk(const QString& queue)
{
    return gQueueAnswer ? gQueueAnswer(queue) : AskPrintSystem(queue);
}

QueueAnswer JobSubmit(const QString& queue, const QString& file, const QString& title, const QString& media)
{
    if (gSubmissionAnswer)
        return gSubmissionAnswer(queue, file);
    cups_option_t* options = nullptr;
    int count = 0;
    if (!media.isEmpty())
        count = cupsAddOption("media", media.toUtf8().constData(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), QFile::encodeName(file).constData(),
                                   title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0)
        return FailedAnswer(queue);
    QueueAnswer answer{PrintAnswer::Ready, queue};
    answer.job = job;
    return answer;
}

void SetQueueAnswer(std::function<QueueAnswer(const QString& queue)> answer)
{
    gQueueAnswer = std::move(answer);
}

void SetSubmissionAnswer(std::function<QueueAnswer(const QString& queue, const QString& file)> answer)
{
    gSubmissionAnswer = std::move(answer);
}

} // namespace platform::printer
