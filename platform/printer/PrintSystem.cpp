#include "platform/printer/PrintSystem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::printer {

namespace {

using Clock = std::chrono::steady_clock;

// How long a request given up is let end by itself before it counts as ended: the library's wait
// ends within a fraction of a second once its connection is cut, but looking up the print
// system's address is no wait that can be cut.
constexpr std::chrono::seconds GiveUpGrace{1};

std::function<QueueAnswer(const QString&)> gQueueAnswer;
std::function<QueueAnswer(const QString&, const QString&)> gSubmissionAnswer;
RequestWait gRequestWait;
std::atomic<std::int64_t> gSilenceMilliseconds{0};

std::chrono::milliseconds Silence()
{
    const std::int64_t seam = gSilenceMilliseconds.load();
    if (seam > 0)
        return std::chrono::milliseconds(seam);
    static const std::int64_t environment = qEnvironmentVariableIntValue("VELLUMORA_PRINT_SILENCE_MS");
    return environment > 0 ? std::chrono::milliseconds(environment) : SilenceLimit;
}

// A request on a thread of its own. The calling thread waits for it and may cancel it; the
// request's thread alone talks to the print system. Each wait of the CUPS library on the print
// system lasts the whole silence limit and begins once the last part of what came has been read
// (or the last part of what was sent has gone), so that an answer in parts is read whole however
// far apart its parts come within the limit; a cancel cuts the connection under the wait.
// A watch of its own, on another thread, holds the request to its bounds: a connection that is
// not made in time and an answer that keeps coming without end are cut like a cancel, and a
// request that still has not ended a moment later ends all the same, without an answer.
class Request final : public PendingRequest {
public:
    bool Finished() const override
    {
        const std::lock_guard lock(mutex_);
        return finished_;
    }

    bool WaitFor(std::chrono::milliseconds limit) override
    {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, limit, [this] { return finished_; });
    }

    // Waits until the request has finished, which its watch sees to.
    void Wait()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return finished_; });
    }

    void Cancel() override
    {
        const std::lock_guard lock(mutex_);
        cancelled_.store(true);
        Cut();
        // The watch gives the request its moment to end from now.
        deadline_ = Clock::now();
        done_.notify_all();
    }

    bool Cancelled() const { return cancelled_.load(); }

    bool SentWhole() const override { return sentWhole_.load(); }

    QueueAnswer Answer() const override
    {
        const std::lock_guard lock(mutex_);
        return answer_;
    }

    // The first end counts: the request's own, or its watch's when the request outlived its bound.
    void Finish(QueueAnswer answer)
    {
        {
            const std::lock_guard lock(mutex_);
            if (finished_)
                return;
            answer_ = std::move(answer);
            finished_ = true;
        }
        done_.notify_all();
    }

    // Where no answer came: given up by the user, or the print system said nothing, or not to the
    // end, named by where it was looked for. Once the whole job is out, a print system that says
    // nothing more may have made it all the same.
    QueueAnswer Unanswered(const QString& queue) const
    {
        const bool sentWhole = SentWhole();
        if (Cancelled())
            return {sentWhole ? PrintAnswer::JobUnconfirmed : PrintAnswer::Cancelled, queue};
        return {sentWhole ? PrintAnswer::JobUnanswered : PrintAnswer::NotAnswering, queue, server_};
    }

    // The watch, on a thread of its own until the request has finished.
    void Watch()
    {
        std::unique_lock lock(mutex_);
        while (!finished_) {
            const Clock::time_point until = deadline_;
            if (until == Clock::time_point::max())
                done_.wait(lock);
            else if (Clock::now() >= until)
                break;
            else
                done_.wait_until(lock, until);
        }
        if (finished_)
            return;
        if (!cancelled_.load())
            overdue_ = true;
        Cut();
        if (done_.wait_for(lock, GiveUpGrace, [this] { return finished_; }))
            return;
        const QueueAnswer lost = Unanswered(queue);
        lock.unlock();
        Finish(lost);
    }

    // The request's own thread from here on, but for what the watch reads.

    // Where the print system is, as the request's thread sees it; set before it connects.
    void Server(const QString& server)
    {
        const std::lock_guard lock(mutex_);
        server_ = server;
    }

    // The CUPS library stops connecting once this holds 1.
    int* ConnectCancel() { return &connectCancel_; }

    // The connection's socket, which a cancel cuts, from when it is made until just before it is
    // closed (-1): a socket number closed may be another file's the next moment. Once the
    // connection is made, a request that goes out is bounded by the silence of each part alone.
    void Connected(int socket)
    {
        const std::lock_guard lock(mutex_);
        socket_ = socket;
        if (socket_ >= 0 && (cancelled_.load() || overdue_))
            ::shutdown(socket_, SHUT_RDWR);
        if (socket_ >= 0)
            Until(Clock::time_point::max());
    }

    // The request has gone whole (true) and its answer is awaited, which may take AnswerSilences
    // silences in all; or the answer is in (false).
    void Answering(bool awaited)
    {
        const std::lock_guard lock(mutex_);
        Until(awaited ? Clock::now() + AnswerSilences * Silence() : Clock::time_point::max());
    }

    // Told by the CUPS library that the print system said nothing for a whole wait, which then
    // ends: a cancel that cut the connection is no silence.
    static int SilenceEnds(http_t*, void* data)
    {
        auto* request = static_cast<Request*>(data);
        const std::lock_guard lock(request->mutex_);
        if (!request->Cancelled())
            request->silent_ = true;
        return 0;
    }

    // True once a wait of the request was given up because the print system said nothing, or
    // did not finish its answer in time.
    bool Silent() const
    {
        const std::lock_guard lock(mutex_);
        return silent_ || overdue_;
    }

    // The whole file of a job has gone: from here on the print system may make the job, whether
    // or not its answer comes.
    void Sent() { sentWhole_.store(true); }

    // The queue a hand-over goes to; set before the request's threads start.
    QString queue;

private:
    // Called with the mutex held.
    void Until(Clock::time_point deadline)
    {
        // A request given up stays given up.
        if (cancelled_.load() || overdue_)
            return;
        deadline_ = deadline;
        done_.notify_all();
    }

    // Called with the mutex held: the connection is cut and one not yet made is not made.
    void Cut()
    {
        std::atomic_ref<int>(connectCancel_).store(1);
        if (socket_ >= 0)
            ::shutdown(socket_, SHUT_RDWR);
    }

    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    QueueAnswer answer_;
    std::atomic<bool> cancelled_{false};
    int connectCancel_ = 0;
    int socket_ = -1;
    bool silent_ = false;
    bool overdue_ = false;
    std::atomic<bool> sentWhole_{false};
    QString server_;
    // Until a connection is made, the bound of making it.
    Clock::time_point deadline_ = Clock::now() + ConnectLimit;
};

std::mutex gTakenMutex;
std::optional<QueueAnswer> gTaken;
// The hand-over under way; once it has ended, what its answer says of its job is in gTaken.
std::weak_ptr<Request> gHandOver;

// What the answer of a hand-over says of its job: taken (Ready, with its number), or may have
// been (JobUnconfirmed), whether the answer never came or the user gave up waiting for it.
std::optional<QueueAnswer> JobOf(const QueueAnswer& answer)
{
    if (answer.answer == PrintAnswer::Ready && answer.job > 0)
        return answer;
    if (answer.answer == PrintAnswer::JobUnanswered || answer.answer == PrintAnswer::JobUnconfirmed)
        return QueueAnswer{PrintAnswer::JobUnconfirmed, answer.queue};
    return std::nullopt;
}

// Keeps what the answer of a submission says of its job, when it says anything.
void Taken(const QueueAnswer& answer)
{
    const std::optional<QueueAnswer> job = JobOf(answer);
    if (!job)
        return;
    const std::lock_guard lock(gTakenMutex);
    gTaken = job;
}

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

// The default the user chose with lpoptions, as the print system's commands take it: the user's
// own choice first, then the one for every user; empty when none. An instance's name is no part
// of the queue's.
QString OptionsQueue()
{
    const QByteArray root = qgetenv("CUPS_SERVERROOT");
    for (const QString& path : {QDir::homePath() + QStringLiteral("/.cups/lpoptions"),
                                QFile::decodeName(root.isEmpty() ? QByteArrayLiteral("/etc/cups") : root) +
                                    QStringLiteral("/lpoptions")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().simplified().split(' ');
            if (words.size() >= 2 && words.front().compare("Default", Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(words.at(1).split('/').front());
        }
    }
    return {};
}

// A connection of the request's own to the print system, whose waits the request bounds.
class Connection {
public:
    explicit Connection(Request& request) : request_(request)
    {
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             static_cast<int>(ConnectLimit.count()), request.ConnectCancel());
        if (!http_)
            return;
        // Every wait of the library is a wait for the next part, bounded by the silence limit
        // alone: a shorter wait per read would take an answer whose body comes after its headers
        // for none at all.
        httpSetTimeout(http_, std::chrono::duration<double>(Silence()).count(), &Request::SilenceEnds, &request_);
        request_.Connected(httpGetFd(http_));
    }
    ~Connection()
    {
        if (!http_)
            return;
        request_.Connected(-1);
        httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* Http() const { return http_; }

    // Sends the request about the queue (with the file's contents from its current place, when
    // one is given) and reads the answer: the print system's response when it did what was asked
    // (the caller deletes it), else nullptr with failed saying why. The request is deleted.
    ipp_t* Send(ipp_t* request, const char* resource, const QString& queue, QueueAnswer& failed, int file = -1)
    {
        http_status_t status = HTTP_STATUS_ERROR;
        ipp_t* response = Exchange(request, resource, file, status);
        ippDelete(request);
        if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE)
            return response;
        failed = Failed(queue, response, status);
        ippDelete(response);
        return nullptr;
    }

private:
    // The request and, once the print system is ready for it, the file; then the answer, read
    // whole or not at all. Read here, not by cupsDoIORequest: after an answer cut short by
    // silence, that reads on for whatever may still come, the silence limit once more.
    ipp_t* Exchange(ipp_t* request, const char* resource, int file, http_status_t& status)
    {
        std::size_t length = ippLength(request);
        struct stat info {};
        if (file >= 0 && ::fstat(file, &info) == 0)
            length += static_cast<std::size_t>(std::max<off_t>(0, info.st_size - ::lseek(file, 0, SEEK_CUR)));
        status = cupsSendRequest(http_, request, resource, length);
        if (status == HTTP_STATUS_CONTINUE && file >= 0) {
            char part[32768];
            ssize_t read = 0;
            while (status == HTTP_STATUS_CONTINUE && (read = ::read(file, part, sizeof part)) > 0)
                status = cupsWriteRequestData(http_, part, static_cast<std::size_t>(read));
            if (read == 0 && (status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_OK))
                request_.Sent();
        }
        if (status != HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK)
            return nullptr;
        request_.Answering(true);
        ipp_t* response = Answer(status);
        request_.Answering(false);
        return response;
    }

    ipp_t* Answer(http_status_t& status)
    {
        do
            status = httpUpdate(http_);
        while (status == HTTP_STATUS_CONTINUE);
        if (status != HTTP_STATUS_OK)
            return nullptr;
        ipp_t* response = ippNew();
        for (ipp_state_t state = ippRead(http_, response); state != IPP_STATE_DATA; state = ippRead(http_, response))
            if (state == IPP_STATE_ERROR) {
                ippDelete(response);
                return nullptr;
            }
        return response;
    }

    // The answer to a request about the queue that failed. Only what the print system said is a
    // refusal, in its words; a request that got no answer (silence, a connection cut, an answer
    // that could not be read) is no refusal.
    QueueAnswer Failed(const QString& queue, ipp_t* response, http_status_t status) const
    {
        if (request_.Cancelled() || request_.Silent() || (!response && status < HTTP_STATUS_BAD_REQUEST))
            return request_.Unanswered(queue);
        if (!response)
            return Refusal(queue, status == HTTP_STATUS_NOT_FOUND ? IPP_STATUS_ERROR_NOT_FOUND : IPP_STATUS_ERROR_INTERNAL,
                           QString::fromUtf8(httpStatus(status)));
        const ipp_status_t code = ippGetStatusCode(response);
        ipp_attribute_t* message = ippFindAttribute(response, "status-message", IPP_TAG_TEXT);
        return Refusal(queue, code, QString::fromUtf8(message ? ippGetString(message, 0, nullptr) : ippErrorString(code)));
    }

    static QueueAnswer Refusal(const QString& queue, ipp_status_t code, const QString& reason)
    {
        QueueAnswer answer{PrintAnswer::Refused, queue, reason};
        switch (code) {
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

    Request& request_;
    http_t* http_ = nullptr;
};

QByteArray PrinterUri(const QString& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.toUtf8().constData());
    return uri;
}

QueueAnswer AskPrintSystem(Request& request, QString queue)
{
    if (queue.isEmpty())
        queue = EnvironmentQueue();
    if (queue.isEmpty())
        queue = OptionsQueue();
    Connection connection(request);
    if (!connection.Http())
        return request.Unanswered(queue);
    if (queue.isEmpty()) {
        ipp_t* ask = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
        ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
        QueueAnswer failed;
        ipp_t* response = connection.Send(ask, "/", {}, failed);
        // The print system that says it has no default has answered.
        if (!response)
            return failed.answer == PrintAnswer::Missing ? QueueAnswer{PrintAnswer::NoPrinter} : failed;
        ipp_attribute_t* name = ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
        queue = name ? QString::fromUtf8(ippGetString(name, 0, nullptr)) : QString();
        ippDelete(response);
        if (queue.isEmpty())
            return {PrintAnswer::NoPrinter};
    }

    ipp_t* ask = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).constData());
    static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    QueueAnswer failed;
    ipp_t* response = connection.Send(ask, "/", queue, failed);
    if (!response)
        return failed;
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

QueueAnswer SubmitToPrintSystem(Request& request, const QString& queue, const QString& file, const QString& title,
                                const QString& media)
{
    const int data = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (data < 0)
        return {PrintAnswer::Refused, queue, QString::fromLocal8Bit(std::strerror(errno))};
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{data};
    Connection connection(request);
    if (!connection.Http())
        return request.Unanswered(queue);

    ipp_t* job = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(job, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).constData());
    ippAddString(job, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(job, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    ippAddString(job, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    if (!media.isEmpty()) {
        cups_option_t* options = nullptr;
        const int count = cupsAddOption("media", media.toUtf8().constData(), 0, &options);
        cupsEncodeOptions2(job, count, options, IPP_TAG_JOB);
        cupsFreeOptions(count, options);
    }
    const QByteArray resource = QByteArrayLiteral("/printers/") + queue.toUtf8();
    QueueAnswer failed;
    ipp_t* response = connection.Send(job, resource.constData(), queue, failed, data);
    if (!response)
        return failed;
    QueueAnswer answer{PrintAnswer::Ready, queue};
    if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
        answer.job = ippGetInteger(id, 0);
    ippDelete(response);
    if (answer.job <= 0)
        return {PrintAnswer::Refused, queue};
    // Known at once: an end forced from outside may ask before the caller has the answer.
    Taken(answer);
    return answer;
}

// Nobody is there to type a password: a print system that asks for one refuses the request.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*)
{
    return nullptr;
}

// Runs the work on a thread of its own, held to its bounds by a watch of its own, and passes the
// wait as the program says; the answer once the request has ended, which it does within its
// bounds whether the wait ends or not.
QueueAnswer Run(std::function<QueueAnswer(Request&)> work, const std::optional<QString>& handOverQueue = {})
{
    auto request = std::make_shared<Request>();
    if (handOverQueue) {
        request->queue = *handOverQueue;
        const std::lock_guard lock(gTakenMutex);
        gHandOver = request;
    }
    // Both left to end by themselves: a request given up for lost must not hold the program.
    std::thread([request, work = std::move(work)] {
        cupsSetPasswordCB2(NoPassword, nullptr);
        // The CUPS library reads where the print system is once per thread.
        request->Server(QString::fromLocal8Bit(cupsServer()));
        QueueAnswer answer{PrintAnswer::NotAnswering};
        try {
            answer = work(*request);
        } catch (...) {
            answer = QueueAnswer{PrintAnswer::Refused};
        }
        request->Finish(std::move(answer));
    }).detach();
    std::thread([request] { request->Watch(); }).detach();
    if (gRequestWait)
        gRequestWait(*request);
    request->Wait();
    // Kept while the request is still held, so that an end forced meanwhile finds one or the
    // other.
    if (handOverQueue)
        Taken(request->Answer());
    return request->Answer();
}

// Never a refusal: the job may be in the queue, and a print made again would print twice.
QString JobMaybeTakenText(const QString& queue)
{
    return QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 は印刷を受け付けた可能性があります。ｼﾞｮﾌﾞ一覧 (lpstat -o %1) で確かめて下さい。").arg(queue);
}

} // namespace

QString PrintAnswerText(const QueueAnswer& answer)
{
    const QString reason = answer.reason.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(answer.reason.trimmed());
    switch (answer.answer) {
    case PrintAnswer::Ready:
    case PrintAnswer::Cancelled:
        return {};
    case PrintAnswer::NoPrinter:
        return QStringLiteral("ﾌﾟﾘﾝﾀｰがｲﾝｽﾄｰﾙされていません。");
    case PrintAnswer::NotAnswering:
        return QStringLiteral("印刷ｼｽﾃﾑが応答しません。") + reason;
    case PrintAnswer::JobUnanswered:
        return QStringLiteral("印刷ｼｽﾃﾑが応答しません。") + reason + QStringLiteral("\r\n") + JobMaybeTakenText(answer.queue);
    case PrintAnswer::JobUnconfirmed:
        return JobMaybeTakenText(answer.queue);
    case PrintAnswer::Missing:
        return QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 が見つかりません。").arg(answer.queue);
    case PrintAnswer::NotAccepting:
        return QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 は印刷を受け付けていません。").arg(answer.queue) + reason;
    case PrintAnswer::Refused:
        break;
    }
    return QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 は印刷を受け付けませんでした。").arg(answer.queue) + reason;
}

QString JobTakenText(const QueueAnswer& answer)
{
    // One call for both: a queue's name may hold "%2", which a second call would fill in.
    return QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 は印刷を受け付けました。 (ｼﾞｮﾌﾞ %1-%2)").arg(answer.queue, QString::number(answer.job));
}

QueueAnswer QueueAsk(const QString& queue)
{
    if (gQueueAnswer)
        return gQueueAnswer(queue);
    return Run([queue](Request& request) { return AskPrintSystem(request, queue); });
}

QueueAnswer JobSubmit(const QString& queue, const QString& file, const QString& title, const QString& media)
{
    if (gSubmissionAnswer) {
        const QueueAnswer answer = gSubmissionAnswer(queue, file);
        Taken(answer);
        return answer;
    }
    return Run([=](Request& request) { return SubmitToPrintSystem(request, queue, file, title, media); }, queue);
}

std::optional<QueueAnswer> HandOverSettle(std::chrono::milliseconds limit)
{
    std::shared_ptr<Request> handOver;
    {
        const std::lock_guard lock(gTakenMutex);
        handOver = gHandOver.lock();
    }
    // Whether the answer is still to come or never came, a job whose whole file went may be in
    // the queue.
    if (handOver) {
        const bool ended = handOver->WaitFor(limit);
        if (!ended && handOver->SentWhole())
            return QueueAnswer{PrintAnswer::JobUnconfirmed, handOver->queue};
        if (const std::optional<QueueAnswer> job = ended ? JobOf(handOver->Answer()) : std::nullopt)
            return job;
    }
    const std::lock_guard lock(gTakenMutex);
    return gTaken;
}

std::unique_ptr<QPrinter> ScreenPrinter()
{
    // The CUPS library keeps where the print system is for each thread: only this thread's calls
    // are turned away, at once, and only while the printer is made; none of the program's own
    // requests runs on it.
    cupsSetServer("/dev/null");
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    cupsSetServer(nullptr);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

void SetRequestWait(RequestWait wait)
{
    gRequestWait = std::move(wait);
}

void SetQueueAnswer(std::function<QueueAnswer(const QString& queue)> answer)
{
    gQueueAnswer = std::move(answer);
}

void SetSubmissionAnswer(std::function<QueueAnswer(const QString& queue, const QString& file)> answer)
{
    gSubmissionAnswer = std::move(answer);
}

void SetSilenceLimit(std::chrono::milliseconds limit)
{
    gSilenceMilliseconds.store(limit.count());
}

} // namespace platform::printer
