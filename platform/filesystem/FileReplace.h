#pragma once

// The making and replacing of a user's file: written beside its target and put in place whole,
// made as any program makes a new file there, or keeping who may use the file it replaces; and
// the work files of a run, replaced where they stand. Errors carry the file-system object's
// numbers (see FileSystem.h).

#include "platform/system/EndedCopies.h"
#include "platform/system/System.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform::filesystem {

// What an atomic writer replaces.
enum class WriteTarget {
    // A file of the user's: written where a symbolic link at its name leads, refused (70) when it
    // is read-only or the user may not write it, and it keeps who may use it.
    Document,
    // A work file of this process, in a folder of its own: whatever is at the name, a link too,
    // is replaced and never followed, and the file is readable and writable by its owner alone.
    WorkFile,
};

// A file written beside its target and put in place by Commit, so the target is replaced whole
// or not at all; without Commit the partial file goes away.
// A new document is made as any program's new file is made there (open with O_CREAT and
// newFileMode): where the folder has a default ACL, the file takes it, limited by that mode, and
// the umask plays no part; elsewhere the umask limits the mode.
// A document replaced keeps who may use it: its owner, group, mode and access ACL are given to
// the new file before it takes the old one's place, and a save neither takes access from anyone
// nor gives any. Where the user may not give that group (they are not a member of it), the new
// file has the user's group with no more than the old file's rights for everyone else, and the
// old group's rights go into a named group entry of its ACL; on a file system without ACLs, where
// that would change who may use the file, the document is refused, naming the group. A document
// of another user's that the user may not give back to its owner (anyone but a process with the
// right to change owners) is refused, naming the owner, and so is one whose ACL cannot be given:
// the old file stays as it was. A refusal to replace a file ends with elsewhere, the next step of
// the user's command for writing another file instead.
// While it is written the file has no name (an unnamed file in the target's folder), so a process
// killed meanwhile leaves nothing beside the target; it gets a hidden name only for the moment
// between Commit's link and its rename. A file system without unnamed files gets a hidden named
// file instead. The hidden name is ".<name>.saving" where nothing stands at that name, else one
// of the write's own, that name followed by a dot and six letters and digits: what stands at a
// hidden name (another write's file, a file or a link of anyone's, a folder, what a killed write
// left) stays as it is, and is never followed nor named. A user's file that gets a hidden name
// is recorded in the run folder first (HiddenFileRecord; a named file as soon as it is made), so
// that the start of a later copy removes what a killed write left there, and nothing else.
// A document that is a symbolic link is written where the link leads; the link stays. A document
// that has further names (hard links) is refused rather than parted from them, and so is one that
// is read-only or that the user may not write, which the rename alone would not ask.
class AtomicWriter {
public:
    // Raises like the host refuses (76 for a missing folder, 70 for a folder in the way, a file
    // with several names, one the user may not write or may not give back to its owner, ...).
    // An empty elsewhere is a document's: 「名前を付けて保存」.
    AtomicWriter(QString target, QString procedure, WriteTarget kind = WriteTarget::Document,
                 QString elsewhere = {}, unsigned newFileMode = 0666);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    void Write(const char* data, qsizetype size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    // Gives the file the group, mode and access ACL of the file at source, which it copies or
    // moves, under the same rule as a replaced document's, a group that cannot be given included.
    // The file's owner stays as the writer settled it.
    void SetPermissionsOf(const QString& source);
    void SetModificationTime(std::int64_t seconds, long nanoseconds = 0);
    // For output that can be made again (a PDF): from now on an end forced from outside does not
    // wait for this write but drops it, file and all; only Commit is still waited for.
    void AbandonOnForcedEnd();
    // Puts the file in place; with sync the data reaches the disk first (a file that only lives
    // as long as the process needs no more than the whole replacement).
    void Commit(bool sync = true);

private:
    // Closes the file and removes its hidden name, if it has one.
    void Drop();

    QString target_;
    QString procedure_;
    QString elsewhere_;
    QString tempPath_; // empty while the file has no name
    bool document_ = false;
    int fd_ = -1;
    unsigned special_ = 0; // set-user, set-group and sticky bits, given again after the writes
    qint64 written_ = 0;
    std::optional<platform::system::WriteInProgress> writing_{std::in_place};
    std::optional<platform::system::AbandonedOnEnd> abandoned_;
    std::optional<platform::system::HiddenFileRecord> hiddenFileRecord_;
};

void WriteFileAtomically(const QString& path, const QByteArray& bytes, bool sync = true);
// A work file put in place whole (WriteTarget::WorkFile), not forced to the disk: it lives no
// longer than the process.
void WriteWorkFile(const QString& path, const QByteArray& bytes);
// Gives a finished work file another name in its folder in one step, replacing whatever stands at
// that name: a link there is replaced, never followed.
void RenameWorkFile(const QString& source, const QString& destination);

// The name of the target whose hidden file beside it (see AtomicWriter) is named name, by the
// plain hidden name or one of a write's own; empty for any other name. A target whose name is too
// long for a hidden name that holds it whole is not recognised.
QString HiddenNameTarget(const QString& name);

// The rights (read 4, write 2, execute 1) that the file at path gives a user in the groups
// named, by its owner, its group, its mode and its access ACL, each right as the host's check
// grants it (a process with the right to pass that check aside); 0 where the file cannot be
// looked at.
unsigned AccessRights(const QString& path, unsigned user, const std::vector<unsigned>& groups);

// Testing seams: unnamed files off (the hidden named file of file systems without them), and a
// call after each write of an AtomicWriter with its target and the bytes written so far.
void SetUnnamedTemporaryFiles(bool enabled);
void SetAtomicWriteHook(std::function<void(const QString& target, qint64 written)> hook);
// The steps of a user's file's write at which the step hook is called: the file has its hidden
// name beside the target (a named file once made, an unnamed one once linked), and it has taken
// the target's place (its record of the hidden name still there). An empty hook calls nothing.
enum class AtomicStep { Named, Placed };
void SetAtomicStepHook(std::function<void(const QString& target, AtomicStep step)> hook);
// Asked before each write of an atomic writer with the bytes written so far and the size of the
// next piece; a non-zero host error number fails that write as the host would (a full disk, a
// lost device), whoever runs the test. An empty hook restores plain writing.
void SetAtomicWriteFault(std::function<int(qint64 written, qint64 size)> fault);
// Asked before an atomic writer opens its file beside the target; a non-zero host error number
// fails the opening as the host would (a folder the user may not write, which is then named),
// whoever runs the test.
void SetAtomicOpenFault(std::function<int(const QString& target)> fault);

// Asked before the file that replaces a document is given the document's group, with the
// target's path: a non-zero host error number refuses the change as the host would (a group the
// user is not a member of), whoever runs the test. An empty hook restores the host's answer.
void SetGroupChangeFault(std::function<int(const QString& target)> fault);
// Asked before the file that replaces a document is given the document's access ACL, with the
// target's path: a non-zero host error number refuses it as the host would (ENOTSUP: a file
// system without ACLs), whoever runs the test. An empty hook restores the host's answer.
void SetAclChangeFault(std::function<int(const QString& target)> fault);
// Asked before the file that replaces a document is given the document's owner, with the
// target's path: a non-zero host error number refuses it as the host refuses an ordinary user
// (the save is then refused as for another user's file), whoever runs the test and whoever owns
// the file. An empty hook restores the host's answer.
void SetOwnerChangeFault(std::function<int(const QString& target)> fault);
// The group the writer takes a document at path to have, in place of its own (none: its own), so
// that a test's file counts as one of a group the user is not in, whoever runs the test. An empty
// hook restores the host's answer.
void SetDocumentGroupFault(std::function<std::optional<unsigned>(const QString& path)> fault);
// Who the program takes itself to be where it compares a file's or a folder's owner with the
// user it writes for: the files and folders a test makes then count as another user's, whoever
// runs the test. An empty value restores the process's own user.
void SetOwnUserFault(std::optional<unsigned> user);

// Asked before an atomic writer removes a file beside its target, with the file's path: a
// non-zero host error number refuses the removal as the host would (EPERM: a file of another
// user's in a folder with the sticky bit), whoever runs the test. An empty hook restores the
// host's answer.
void SetRemoveFault(std::function<int(const QString& path)> fault);

// Asked before a document is replaced, with the file's path: a non-zero host error number refuses
// it as the host's access check would (a file of another user's, a read-only mount), whoever runs
// the test. An empty hook restores the host's check.
void SetWriteAccessFault(std::function<int(const QString& path)> fault);

} // namespace platform::filesystem
