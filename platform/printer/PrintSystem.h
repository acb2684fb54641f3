#pragma once

// The print system as a print needs it: which queue a print goes to and whether it takes jobs,
// and the hand-over of a finished job with the print system's answer. A print counts as made
// only when the print system has given the job a number.
//
// Every request ends within its bounds by itself, whatever its caller does meanwhile: it runs on a
// thread of its own, over a connection of its own, and gives up when it could not connect within
// ConnectLimit, when the print system has said nothing for SilenceLimit, when an answer is still
// coming AnswerSilences times SilenceLimit after the request went, or soon after the caller
// cancels it. Meanwhile the calling thread passes the wait as the program's RequestWait says, so
// that a window keeps answering.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPrinter;

namespace platform::printer {

// What the print system said.
enum class PrintAnswer {
    Ready,        // the queue takes jobs, or took the job
    NoPrinter,    // no queue is named and there is no default
    NotAnswering, // the print system cannot be reached, or gave no answer in time
    JobUnanswered, // the whole job was sent and no answer came in time: the job may have been taken
    JobUnconfirmed, // the whole job was sent and the user gave up waiting for the answer: the job may
                    // have been taken all the same
    Missing,      // the queue named does not exist
    NotAccepting, // the queue refuses jobs
    Refused,      // the job was refused for another reason
    Cancelled,    // the wait was given up by the user before an answer came
};

struct QueueAnswer {
    QueueAnswer(PrintAnswer answer = PrintAnswer::Ready, QString queue = {}, QString reason = {})
        : answer(answer), queue(std::move(queue)), reason(std::move(reason))
    {
    }

    PrintAnswer answer = PrintAnswer::Ready;
    QString queue;  // the queue asked about; empty when none is named
    QString reason; // the print system's own words, when it gave any; where it was looked for when
                    // it did not answer
    int job = 0;    // the job's number, once a job was taken
};

// How long a connection to the print system may take to be made, and how long the print system
// may say nothing within a request before it counts as not answering: the time since the last
// part of an answer came, or since the last part of the request went. An answer may come in
// parts (its headers, then its body) as far apart as this.
constexpr std::chrono::milliseconds ConnectLimit{10000};
constexpr std::chrono::milliseconds SilenceLimit{15000};
// How long an answer may take in all, counted from when the request has gone whole, in silences:
// a real answer is a few parts (headers, body) that each may come a silence after the last, and
// one that is still coming after four silences (a minute) is one that never ends.
constexpr int AnswerSilences = 4;

// The user's text of an answer that stops a print; empty for Ready and Cancelled.
QString PrintAnswerText(const QueueAnswer& answer);

// The user's text of a job that the print system took.
QString JobTakenText(const QueueAnswer& answer);

// The queue a print goes to, as the print system sees it now: the one named (LPDEST, else
// PRINTER, names it when no name is given; else the user's default chosen with lpoptions, else the
// print system's) and whether it takes jobs.
QueueAnswer QueueAsk(const QString& queue = {});

// Hands the file (a PDF) to the queue as one job on paper of the media given (a page-size key
// such as "A4"; empty: the queue's own), titled as given; the answer says whether it was taken.
// The job is sent as one request: a hand-over cut off before its end leaves no job behind.
QueueAnswer JobSubmit(const QString& queue, const QString& file, const QString& title, const QString& media);

// For an end forced from outside, on any thread: a hand-over under way is given up to limit to
// get the print system's answer. Then what can be said of this run's job: the last job the print
// system took, with its queue (Ready); a hand-over whose whole file went and whose answer has not
// come, or never came, so that the job may have been made (JobUnconfirmed); else none. A
// hand-over cut off before its whole file went leaves no job. Returns at once when no hand-over is
// under way.
std::optional<QueueAnswer> HandOverSettle(std::chrono::milliseconds limit);

// A printer to paint pages on the screen with (a preview), as a PDF printer. A printer that Qt
// makes by itself asks the print system for its default printer first, on the calling thread and
// without a bound of the program's: a print system that never finishes its answer holds it for
// good, one that never answers for minutes.
std::unique_ptr<QPrinter> ScreenPrinter();

// A request under way on its own thread.
class PendingRequest {
public:
    virtual ~PendingRequest() = default;
    virtual bool Finished() const = 0;
    // Waits at most limit for the request to finish; true when it has.
    virtual bool WaitFor(std::chrono::milliseconds limit) = 0;
    // Gives the wait up: the request finishes within a fraction of a second, Cancelled unless the
    // print system's answer was in already.
    virtual void Cancel() = 0;
    // True once the whole file of a job has gone to the print system.
    virtual bool SentWhole() const = 0;
    // What the request came to, once it has finished.
    virtual QueueAnswer Answer() const = 0;
};

// How the calling thread passes a wait: it returns once the request has finished, having
// cancelled it or not. An empty one (the default) waits without doing anything else.
using RequestWait = std::function<void(PendingRequest& request)>;
void SetRequestWait(RequestWait wait);

// Test seams: answers given in place of the print system's (empty functions: the print system
// answers again). A job that the fake submission takes goes nowhere, and counts as taken.
void SetQueueAnswer(std::function<QueueAnswer(const QString& queue)> answer);
void SetSubmissionAnswer(std::function<QueueAnswer(const QString& queue, const QString& file)> answer);
// Test seam: the silence a request waits out before it counts as not answering (zero: what the
// environment's VELLUMORA_PRINT_SILENCE_MS gives in milliseconds, the seam of a program run by a
// test, else SilenceLimit). An answer's whole bound follows it: AnswerSilences times as long.
void SetSilenceLimit(std::chrono::milliseconds limit);

} // namespace platform::printer
