#pragma once

// Work files that copies of the program left behind when they ended without cleaning up (killed,
// or crashed), and what this copy made, which its own end removes. Every copy names its own
// folder in the temporary folder, and its files in the folder its copies share,
// "<program>.<process id>.<anything>".

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace platform::system {

// The names a copy of the program gives what it makes for its work, each matched whole against
// what follows "<program>.<process id>." (the id written as a number is, no leading zero).
struct WorkFileShapes {
    QString program;
    // A work file.
    QRegularExpression file;
    // A work folder among the work files; the whole names of the files one may hold.
    QRegularExpression folder;
    QRegularExpression folderFile;
};

// Removes from the temporary folder what copies of the program that no longer work there left:
// a copy's run folder ("<program>.<process id>." and six letters and digits, a folder of this
// user's that nobody else may enter, 0700, as CreatePrivateFolder makes it) with all it holds,
// when all it holds is that copy's work files and work folders (regular files, and folders holding
// only files of their shape). A work file may also be under the hidden name its writer gives it
// for a moment (HiddenNameTarget). Nothing else at the top of the temporary folder goes: the
// program makes nothing else there, and a file named like an earlier version's work file may as
// well be the user's. A copy holds its run folder's lock (WorkFolderMade) for as long as it works
// there, and the lock decides, whatever runs under the process id of the folder's name: a copy in
// another PID namespace runs under an id that looks ended here, and a copy that was process 1 of
// its namespace, or whose id was given to another process since, looks alive. A folder whose lock
// is free goes; one the file system cannot lock stays. Also goes the run folder of a copy that
// ended as it made it, still empty under its starting name (the run folder's name with a "."
// before it) with its lock free a minute after it was made (Now). Only this user's entries, never
// this process's. A link is never followed nor removed, and a folder holding anything else stays
// whole. A hidden file that such a copy recorded in its run folder (HiddenFileRecord) goes with
// the folder, while its name still leads to the file the copy made. Gives the number of entries
// removed.
int RemoveWorkFilesOfEndedCopies(const QString& folder, const WorkFileShapes& shapes);
// The same for the folder the user's copies share their exchange files in: only work files go.
int RemoveExchangeFilesOfEndedCopies(const QString& folder, const WorkFileShapes& shapes);
// Testing seam: the user whose entries the two removals above take for this user's (unset: the
// real user), so that another user's entries can be made by whoever runs the test.
void SetWorkFileOwner(std::optional<uid_t> owner);

// A folder as this copy made it: its path and which folder stood there, so that whatever comes to
// stand at the path later (a link, a folder made by someone after a cleaner removed this one) is
// never taken for it.
struct MadeFolder {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t born = -1;  // when it was made, in nanoseconds, where the file system tells
};
// The folder at path as it stands now, when it is a real folder (no link) of this user's.
std::optional<MadeFolder> MadeFolderAt(const QString& path);
// Whether the path still leads to that very folder, a real folder of this user's that nobody else
// may enter.
bool IsPrivateFolderAsMade(const MadeFolder& folder);
// Removes a folder this copy made, with everything in it, only while its path still leads to that
// very folder, a real folder of this user's, whatever its mode has become. It leaves its name in
// one step, renamed aside under the same shape with six new characters, so that whoever still
// uses the name finds nothing there and the start of a later copy knows what a cut-off removal
// left; then it goes. What was moved aside is looked at once more: anything but that very folder
// (put at the path after the first look) goes back to its name, or stays aside when the name is
// taken again, and is never emptied; the folder is emptied through the descriptor that was found
// to be it, never by its path. Entries already gone (removed by someone else meanwhile) are no
// fault, a link inside goes as itself and is never followed. True when nothing of it is left at
// its path, also when something else stands there now, which stays. Touches nothing but the file
// system, so it may run on any thread.
bool RemoveMadeFolder(const MadeFolder& folder);
// Testing seam: called by RemoveMadeFolder with the folder's path after the folder there was found
// to be the one made and before it is moved aside (empty function: nothing is called).
void SetBeforeFolderMovedAside(std::function<void(const QString& path)> seam);

// What this copy made for its work, kept for every end to remove exactly that and never anything
// merely named like it: the folders it made (its run folder, any it made again after a cleaner
// removed one, one it stopped using because someone changed its mode), and the files it named in
// the folder it shares with the user's other copies. Kept for any thread: an end that cannot wait
// for the window thread reads it on a thread of its own.
//
// Makes a run folder in parent, named namePrefix and six letters and digits (CreatePrivateFolder,
// whose refusal it raises), records it and gives it back. The folder is locked for as long as this
// copy works there (a BSD lock on the folder itself, which every PID namespace sees and which no
// program this one starts inherits), and locked before it comes to its name: it is made under the
// starting name, with a "." before, and renamed once locked, so that the start of another copy
// never takes it for left between the making and the lock. None when the start of another copy
// took it all the same (this one stood still for a minute in between): make another. On a file
// system without such locks the folder is kept unlocked.
std::optional<MadeFolder> WorkFolderMade(const QString& parent, const QString& namePrefix);
// Testing seam: called by WorkFolderMade with the starting name's path once the folder is made
// there and before it is locked (empty function: nothing is called).
void SetBeforeFolderLocked(std::function<void(const QString& path)> seam);
// This copy works no longer in the folder WorkFolderMade gave: its lock goes, and the folder stays
// recorded, for the end to remove while it is still the folder made.
void WorkFolderLeft(const MadeFolder& folder);
void SharedFileNamed(const QString& path);
void SharedFileGone(const QString& path);
// The hidden file that a write of a user's file names beside its target (see AtomicWriter),
// recorded in this copy's run folder, with the device and inode of the file open at fd, for as
// long as this object lives: from before the file takes that name until it has taken the
// target's place or gone. The start of a later copy that removes the run folder of this one,
// killed meanwhile, removes that file too, only while the name still leads to that very file
// (same device, inode and, where the file system tells, making time), a regular file with no
// other name (RemoveWorkFilesOfEndedCopies). A file made under its hidden name has an inode only
// once made, so it is recorded right after: a file found at that name without a record of its
// inode cannot be told from one someone else put there, and stays. Nothing is recorded where this
// copy works in no run folder, or the record cannot be written: the file then stays, for nothing
// can tell it from a file someone else put there.
class HiddenFileRecord {
public:
    HiddenFileRecord(const QString& path, int fd);
    ~HiddenFileRecord();
    HiddenFileRecord(const HiddenFileRecord&) = delete;
    HiddenFileRecord& operator=(const HiddenFileRecord&) = delete;

private:
    int folder_ = -1;  // the run folder, open
    QByteArray name_;  // of the record in it
};

// Removes what the copy made, and forgets it: each folder with everything in it (RemoveMadeFolder),
// its lock given up only after it went, each shared file (a link at its name as itself). Touches nothing but the file system and the
// record, so it may run on any thread.
void RemoveWorkOfThisCopy();

} // namespace platform::system
