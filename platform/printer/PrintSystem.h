#pragma once

// The print system as a print needs it: which queue a print goes to and whether it takes jobs,
// and the hand-over of a finished job with the print system's answer. A print counts as made
// only when the print system has given the job a number.

#include <QString>

#include <functional>
#include <utility>

namespace platform::printer {

// What the print system said.
enum class PrintAnswer {
    Ready,        // the queue takes jobs, or took the job
    NoPrinter,    // no queue is named and there is no default
    NotAnswering, // the print system cannot be reached
    Missing,      // the queue named does not exist
    NotAccepting, // the queue refuses jobs
    Refused,      // the job was refused for another reason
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

// The user's text of an answer that stops a print; empty for Ready.
QString PrintAnswerText(const QueueAnswer& answer);

// The queue a print goes to, as the print system sees it now: the one named (LPDEST, else
// PRINTER, names it when no name is given; else the user's default) and whether it takes jobs.
QueueAnswer QueueAsk(const QString& queue = {});

// Hands the file (a PDF) to the queue as one job on paper of the media given (a page-size key
// such as "A4"; empty: the queue's own), titled as given; the answer says whether it was taken.
QueueAnswer JobSubmit(const QString& queue, const QString& file, const QString& title, const QString& media);

// Test seams: answers given in place of the print system's (empty functions: the print system
// answers again). A job that the fake submission takes goes nowhere.
void SetQueueAnswer(std::function<QueueAnswer(const QString& queue)> answer);
void SetSubmissionAnswer(std::function<QueueAnswer(const QString& queue, const QString& file)> answer);

} // namespace platform::printer
