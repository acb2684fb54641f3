#include "platform/filesystem/FileReplace.h"

#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/HostCalls.h"
#include "platform/filesystem/HostError.h"
#include "platform/vbrt/Error.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

namespace platform::filesystem {

using namespace host;

namespace {

namespace E = vbrt::ErrorNumber;

// The testing seams of the writer (see FileReplace.h); with none set the host answers.
struct Seams {
    PathFault groupChange;
    PathFault aclChange;
    PathFault ownerChange;
    PathFault writeAccess;
    PathFault open;
    std::function<int(qint64 written, qint64 size)> write;
    std::function<void(const QString& target, qint64 written)> written;
    std::function<void(const QString& target, AtomicStep step)> step;
    PathFault remove;
    std::function<std::optional<unsigned>(const QString& path)> documentGroup;
    std::optional<uid_t> ownUser;
    bool unnamedFilesDisabled = false;
};

Seams& Seam()
{
    static Seams seams;
    return seams;
}

void Step(const QString& target, AtomicStep step)
{
    if (Seam().step)
        Seam().step(target, step);
}

// Removes a file the writer made beside a target, as the host lets it.
void RemoveBeside(const QString& path)
{
    if (FaultFor(Seam().remove, path) == 0)
        ::unlink(N(path).constData());
}

// The user the program writes for, as a file's or a folder's owner is compared with it.
uid_t OwnUser()
{
    return Seam().ownUser ? *Seam().ownUser : ::geteuid();
}

// Who may use a file: its owner, group and mode, and its access ACL. The ACL is the whole story
// where it has entries beyond the mode's: the mode's group bits are then its mask, the most any
// named user or group and the owning group may have, not the group's rights.
struct Readers {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::shared_ptr<std::remove_pointer_t<acl_t>> acl; // null where the file system has no ACLs
};

bool NoAcls(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

std::shared_ptr<std::remove_pointer_t<acl_t>> HeldAcl(acl_t acl)
{
    return {acl, [](acl_t a) {
                if (a)
                    acl_free(a);
            }};
}

// The readers of a file, from its status and its ACL (read by fd, else by path); a host error
// number when its ACL cannot be read, for a file whose ACL is unknown must not be copied as a mode.
int ReadersOf(const struct stat& st, int fd, const QString& path, Readers& readers)
{
    readers = {st.st_mode & 07777, st.st_uid, st.st_gid, nullptr};
    if (const auto group = !path.isEmpty() && Seam().documentGroup ? Seam().documentGroup(path) : std::nullopt)
        readers.group = static_cast<gid_t>(*group);
    const acl_t acl = fd >= 0 ? acl_get_fd(fd) : acl_get_file(N(path).constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return NoAcls(errno) ? 0 : errno;
    readers.acl = HeldAcl(acl);
    return 0;
}

// An entry's rights as the mode's three bits (read 4, write 2, execute 1).
unsigned RightsOf(acl_entry_t entry)
{
    acl_permset_t permissions;
    if (!entry || acl_get_permset(entry, &permissions) != 0)
        return 0;
    unsigned rights = 0;
    for (const acl_perm_t right : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if (acl_get_perm(permissions, right) == 1)
            rights |= right;
    return rights;
}

void SetRights(acl_entry_t entry, unsigned rights)
{
    acl_permset_t permissions;
    if (acl_get_permset(entry, &permissions) != 0)
        return;
    acl_clear_perms(permissions);
    for (const acl_perm_t right : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if (rights & right)
            acl_add_perm(permissions, right);
    acl_set_permset(entry, permissions);
}

// Who may use a file, as the host's check of its access ACL decides: its owner by the owner's
// entry, a named user by theirs, anyone in a group that has entries (the owning group's, named
// ones) by those entries alone, even where everyone else may do more, and everyone else by the
// last entry. Each right is the entry's as the mask lets it be used.
struct Access {
    unsigned ownerRights = 0;
    std::map<uid_t, unsigned> users;
    std::map<gid_t, std::vector<unsigned>> groups;
    unsigned other = 0;
};

Access AccessOf(acl_t acl, gid_t owningGroup)
{
    Access access;
    unsigned mask = 07;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK)
            mask = RightsOf(entry);
    }
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) != 0)
            continue;
        const unsigned rights = RightsOf(entry);
        if (tag == ACL_USER_OBJ)
            access.ownerRights = rights;
        else if (tag == ACL_OTHER)
            access.other = rights;
        else if (tag == ACL_GROUP_OBJ)
            access.groups[owningGroup].push_back(rights & mask);
        else if (tag == ACL_USER || tag == ACL_GROUP) {
            void* qualifier = acl_get_qualifier(entry);
            if (!qualifier)
                continue;
            if (tag == ACL_USER)
                access.users[*static_cast<uid_t*>(qualifier)] = rights & mask;
            else
                access.groups[*static_cast<gid_t*>(qualifier)].push_back(rights & mask);
            acl_free(qualifier);
        }
    }
    return access;
}

// Whether one of the entries allows all of what is asked at once (an open for reading and
// writing asks both of one entry).
bool Allows(const std::vector<unsigned>& entries, unsigned asked)
{
    return std::any_of(entries.begin(), entries.end(), [asked](unsigned rights) { return (rights & asked) == asked; });
}

// Whether a user other than the owner, in the groups given, may do all of what is asked at once.
bool Grants(const Access& access, uid_t user, const std::vector<gid_t>& groups, unsigned asked)
{
    if (const auto named = access.users.find(user); named != access.users.end())
        return (named->second & asked) == asked;
    bool matched = false;
    for (const gid_t group : groups) {
        const auto entries = access.groups.find(group);
        if (entries == access.groups.end())
            continue;
        if (Allows(entries->second, asked))
            return true;
        matched = true;
    }
    return !matched && (access.other & asked) == asked;
}

// Whether some user other than the owner may do with after what they may not with before, by
// any groups they may be in. Named users are compared entry by entry (one named in only one of
// the two counts as a gain). For what is asked, a user in the groups S gains where after allows
// it through a group h of S while every entry before that matches S refuses it (S is h, with a
// group refused before where h had none and everyone else was allowed), or through everyone
// else's entry while before refused them (S empty) or refused a group that after no longer names.
bool AnyoneGains(const Access& before, const Access& after)
{
    if (before.users.size() != after.users.size())
        return true;
    for (unsigned asked = 1; asked <= 07; ++asked) {
        for (const auto& [user, rights] : after.users) {
            const auto was = before.users.find(user);
            if (was == before.users.end() || ((rights & asked) == asked && (was->second & asked) != asked))
                return true;
        }
        std::vector<gid_t> refusedBefore;
        for (const auto& [group, entries] : before.groups)
            if (!Allows(entries, asked))
                refusedBefore.push_back(group);
        const bool otherBefore = (before.other & asked) == asked;
        for (const auto& [group, entries] : after.groups) {
            if (!Allows(entries, asked))
                continue;
            const auto was = before.groups.find(group);
            if (was != before.groups.end() ? !Allows(was->second, asked) : !otherBefore || !refusedBefore.empty())
                return true;
        }
        if ((after.other & asked) == asked) {
            if (!otherBefore)
                return true;
            for (const gid_t group : refusedBefore)
                if (!after.groups.contains(group))
                    return true;
        }
    }
    return false;
}

// The ACL to give a file whose group could not be made the original's (group): the file's group
// is then another (newGroup, the user's own), whose members used the file as everyone else did,
// or as its named entry let them, and that entry goes to the owning group; the old group's rights
// go into a named entry of that group where they are needed. Every named entry keeps what it
// could use, so the mask, the union of their rights, gives nobody more. Null where no such ACL
// gives every user what they had and no more: an entry grants, so a member of both groups would
// have what either may, and the old group's members, where it had less than the new one or than
// everyone else, could not be kept out.
acl_t GroupRightsKept(acl_t original, gid_t group, gid_t newGroup)
{
    const Access before = AccessOf(original, group);
    // Without a named entry for the old group first, so that a file whose group had what
    // everyone else had stays plain.
    for (const bool namedEntry : {false, true}) {
        acl_t copy = acl_dup(original);
        if (!copy)
            return nullptr;
        acl_entry_t entry;
        acl_entry_t owningGroup = nullptr;
        acl_entry_t other = nullptr;
        acl_entry_t mask = nullptr;
        acl_entry_t named = nullptr;
        acl_entry_t namedNew = nullptr;
        std::vector<acl_entry_t> namedEntries;
        for (int which = ACL_FIRST_ENTRY; acl_get_entry(copy, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
            acl_tag_t tag;
            if (acl_get_tag_type(entry, &tag) != 0)
                continue;
            if (tag == ACL_GROUP_OBJ)
                owningGroup = entry;
            else if (tag == ACL_OTHER)
                other = entry;
            else if (tag == ACL_MASK)
                mask = entry;
            else if (tag == ACL_USER || tag == ACL_GROUP)
                namedEntries.push_back(entry);
            if (tag == ACL_GROUP) {
                auto* qualifier = static_cast<gid_t*>(acl_get_qualifier(entry));
                if (qualifier && *qualifier == group)
                    named = entry;
                if (qualifier && *qualifier == newGroup)
                    namedNew = entry;
                acl_free(qualifier);
            }
        }
        const unsigned limit = mask ? RightsOf(mask) : 07;
        const unsigned groupRights = RightsOf(owningGroup) & limit;
        for (const acl_entry_t e : namedEntries)
            SetRights(e, RightsOf(e) & limit);
        SetRights(owningGroup, namedNew ? RightsOf(namedNew) : RightsOf(other));
        bool made = true;
        if (namedEntry || named) {
            if (!named)
                made = acl_create_entry(&copy, &named) == 0 && acl_set_tag_type(named, ACL_GROUP) == 0 &&
                       acl_set_qualifier(named, &group) == 0;
            if (made)
                SetRights(named, RightsOf(named) | groupRights);
        }
        if (made && (named || !namedEntries.empty()))
            made = acl_calc_mask(&copy) == 0;
        if (made) {
            const Access after = AccessOf(copy, newGroup);
            if (!AnyoneGains(before, after) && !AnyoneGains(after, before))
                return copy;
        }
        acl_free(copy);
    }
    return nullptr;
}

// Gives a file written to take another's place the other's owner; 0, or why the user may not
// (EPERM: only a process with the right to change owners gives a file to someone else).
int GiveOwner(int fd, const QString& target, uid_t owner)
{
    int err = FaultFor(Seam().ownerChange, target);
    if (err == 0 && owner != OwnUser() && ::fchown(fd, owner, static_cast<gid_t>(-1)) != 0)
        err = errno;
    return err;
}

// Gives a file its set-user, set-group and sticky bits again, with the rights bits as they are
// (for a file with an ACL, the group's are its mask): the host drops them with a change of the
// ACL, and with each write of a process that has no right to keep them.
void GiveSpecialBits(int fd, mode_t special)
{
    struct stat now;
    if (special != 0 && ::fstat(fd, &now) == 0 && (now.st_mode & 07000) != special)
        ::fchmod(fd, (now.st_mode & 0777) | special);
}

// What GiveReaders answers, beside the host's error numbers, where the group could not be given
// and the file system keeps no ACL to hold the group's rights, and where no ACL could keep who
// may use the file without that group.
constexpr int GroupNotKept = -1;
constexpr int GroupRightsNotKept = -2;

// The one place a file written to take another's place gets who may use it, once its owner is
// settled (a change of owner or group would drop a set-user or set-group bit given before it):
// the other's group, then its mode and its access ACL. A group the user may not give (one they
// are not a member of, a file system without groups) is not given, and its set-group bit goes
// with it: the file's group is then the user's own, which must never gain what another group
// had, and the other group must not lose it (GroupRightsKept). A file whose owner is not the
// other's does not take its set-user bit.
// Answers 0, GroupNotKept, GroupRightsNotKept, or why the ACL could not be given: such a file
// must not take the other's place. special receives the set-user, set-group and sticky bits
// given, for GiveSpecialBits.
int GiveReaders(int fd, const QString& target, const Readers& readers, mode_t& special)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return errno;
    const uid_t owner = now.st_uid;
    int err = FaultFor(Seam().groupChange, target);
    if (err == 0 && ::fchown(fd, static_cast<uid_t>(-1), readers.group) != 0)
        err = errno;
    const bool groupRefused = err != 0;
    mode_t mode = readers.mode & 07777;
    if (groupRefused)
        mode = (mode & ~(S_IRWXG | S_ISGID)) | ((mode & S_IRWXO) << 3);
    if (owner != readers.owner)
        mode &= ~S_ISUID;
    ::fchmod(fd, mode);
    special = mode & 07000;
    const auto original = readers.acl ? readers.acl : HeldAcl(acl_from_mode(readers.mode));
    if (!original)
        return ENOMEM;
    const auto given = groupRefused ? HeldAcl(GroupRightsKept(original.get(), readers.group, now.st_gid)) : original;
    if (!given)
        return GroupRightsNotKept;
    // A file with no more than its mode needs no ACL, but a file made in a folder with a default
    // ACL has one of its own, which the plain one from the mode replaces.
    const bool plain = acl_equiv_mode(given.get(), nullptr) == 0;
    err = FaultFor(Seam().aclChange, target);
    if (err == 0 && acl_set_fd(fd, given.get()) != 0)
        err = errno;
    if (err != 0 && NoAcls(err))
        return plain ? 0 : groupRefused ? GroupNotKept : err;
    if (err != 0)
        return err;
    GiveSpecialBits(fd, special);
    return 0;
}

const QLatin1String HiddenNameEnd(".saving");
// A hidden name of a write's own ends so, followed by a dot and this many letters and digits.
constexpr int kOwnHiddenNameMark = 6;
// How many hidden names a write tries beside its target: the plain one, then names of its own.
constexpr int kHiddenNameAttempts = 100;

bool IsLetterOrDigit(QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); }

// The hidden name a target's file takes beside it for the moment before the rename onto the
// target: the plain one, ".<name>.saving", at the first attempt, and at every further one a name
// of the write's own, the plain one followed by a dot and six random letters and digits, for
// anyone may have put something at the plain name in a folder others can write. A name too long
// for its folder keeps as much of the target's name as fits, with a digest of the whole.
QString HiddenNameBeside(const QString& target, int attempt)
{
    static const QLatin1String lettersAndDigits("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString end = HiddenNameEnd;
    if (attempt > 0) {
        end += QLatin1Char('.');
        for (int i = 0; i < kOwnHiddenNameMark; ++i)
            end += lettersAndDigits.at(QRandomGenerator::global()->bounded(int(lettersAndDigits.size())));
    }
    const QString name = GetFileName(target);
    QString hidden = QStringLiteral(".") + name + end;
    if (N(hidden).size() > NAME_MAX) {
        const QByteArray digest = QCryptographicHash::hash(N(name), QCryptographicHash::Sha1).toHex().left(16);
        const QString rest = QLatin1Char('.') + QString::fromLatin1(digest) + end;
        // Counted in the host's bytes: a letter may take several.
        QString kept = name.left(100);
        while (!kept.isEmpty() && (kept.back().isHighSurrogate() || N(QLatin1Char('.') + kept + rest).size() > NAME_MAX))
            kept.chop(1);
        hidden = QLatin1Char('.') + kept + rest;
    }
    return ParentOrCurrent(target) + QLatin1Char('/') + hidden;
}

// A hidden file beside the target, to be renamed onto it once complete, made with mode as the
// host makes a new file, at the first hidden name where nothing stands: whatever does (another
// write's file, anyone's file or link, a folder) stays as it is and is never followed.
int OpenNamedTempBeside(const QString& target, QString& tempPath, mode_t mode)
{
    for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
        const QString name = HiddenNameBeside(target, attempt);
        const int fd = ::open(N(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            tempPath = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// The file a target is written to before it takes the target's place: an unnamed file in the
// target's folder, so that a process killed while writing leaves nothing behind; where the file
// system has no unnamed files, a hidden named one (tempPath set). Either is made with mode as the
// host makes a new file there: the folder's default ACL, else the umask, applies.
int OpenTempBeside(const QString& target, QString& tempPath, mode_t mode)
{
    tempPath.clear();
#ifdef O_TMPFILE
    if (!Seam().unnamedFilesDisabled) {
        const int fd = ::open(N(ParentOrCurrent(target)).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
    }
#endif
    return OpenNamedTempBeside(target, tempPath, mode);
}

// Gives an unnamed file a hidden name beside the target, the first where nothing stands, as
// OpenNamedTempBeside takes one; the name exists only until the rename that follows. A user's
// file is recorded (record) under each name before it may take it.
int LinkUnnamed(int fd, const QString& target, QString& linked,
                std::optional<platform::system::HiddenFileRecord>* record)
{
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
        const QString name = HiddenNameBeside(target, attempt);
        if (record)
            record->emplace(name, fd);
        int err = 0;
        if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, N(name).constData(), AT_SYMLINK_FOLLOW) != 0) {
            err = errno;
            // Without /proc, the file's own descriptor (needs the right to read any file).
            if (err != EEXIST)
                err = ::linkat(fd, "", AT_FDCWD, N(name).constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
        }
        if (err == 0) {
            linked = name;
            return 0;
        }
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

// Copies what was written to an unnamed file that cannot be linked into a named file beside the
// target, with the unnamed file's owner, group, mode and ACL; a user's file is recorded (record)
// as soon as it is made.
int CopyToNamed(int fd, const QString& target, QString& tempPath, mode_t special,
                std::optional<platform::system::HiddenFileRecord>* record)
{
    mode_t given = 0; // the unnamed file's own set bits may have gone with its writes
    const int out = OpenNamedTempBeside(target, tempPath, 0600);
    if (out < 0)
        return errno;
    if (record) {
        record->emplace(tempPath, out);
        Step(target, AtomicStep::Named);
    }
    struct stat st;
    Readers readers;
    int err = ::fstat(fd, &st) == 0 ? ReadersOf(st, fd, {}, readers) : errno;
    if (err == 0)
        err = GiveOwner(out, target, readers.owner);
    if (err == 0)
        err = GiveReaders(out, target, readers, given);
    if (err == GroupNotKept || err == GroupRightsNotKept)
        err = EOPNOTSUPP;
    char buffer[65536];
    off_t offset = 0;
    for (; err == 0;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0)
            break;
        if ((err = WriteAll(out, buffer, n)) != 0)
            break;
        offset += n;
    }
    GiveSpecialBits(out, special);
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        RemoveBeside(tempPath);
        tempPath.clear();
    }
    return err;
}

// The path a write through a symbolic link must replace: the file at the end of the links, or
// where a dangling link points. Renaming onto the link itself would turn it into a plain file
// and leave the file it names as it was.
QString FileBehindLinks(const QString& path, const QString& procedure)
{
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (!LStat(current, st) || !S_ISLNK(st.st_mode))
            return current;
        const QString link = QFile::symLinkTarget(current);
        if (link.isEmpty())
            return current;
        current = link;
    }
    RaiseHostError(ELOOP, procedure, path, Missing::Path);
}

bool IsAccessRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS; }

QString FolderOf(const QString& target) { return GetAbsolutePathName(ParentOrCurrent(target)); }

// A file that cannot be made or put in place beside its target because the folder may not be
// written is the folder's refusal, and the user is told which folder; anything else (a sticky
// folder refusing another user's file, a full disk) is the target's.
[[noreturn]] void RaiseWriteInFolder(int err, const QString& procedure, const QString& target)
{
    if (IsAccessRefusal(err) && ::faccessat(AT_FDCWD, N(FolderOf(target)).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        RaiseFolderRefused(procedure, FolderOf(target));
    RaiseHostError(err, procedure, target, Missing::Path);
}

// The name the system's lookup gives a user or a group, or its number where it knows no name.
template <typename Id, typename Entry>
QString NameOf(int (*lookup)(Id, Entry*, char*, size_t, Entry**), Id id, char* Entry::*name)
{
    Entry entry;
    Entry* found = nullptr;
    char buffer[4096];
    if (lookup(id, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->*name);
    return QString::number(id);
}

QString UserName(uid_t user) { return NameOf(::getpwuid_r, user, &passwd::pw_name); }

QString GroupName(gid_t id) { return NameOf(::getgrgid_r, id, &group::gr_name); }

// The next step of a document's save, for a file it may not replace.
QString DocumentElsewhere() { return QStringLiteral("「名前を付けて保存」で別のファイルに保存してください。"); }

// A file of another user's that the user may not give back to its owner is not replaced: the new
// file would be the user's, and its owner could lose it. In a folder with the sticky bit that is
// not the user's, the folder itself lets no one replace another user's file.
[[noreturn]] void RaiseAnotherUsersFile(const QString& procedure, const QString& target, uid_t owner,
                                        const QString& elsewhere)
{
    struct stat folder;
    const bool sticky = Stat(FolderOf(target), folder) && (folder.st_mode & S_ISVTX) && folder.st_uid != OwnUser();
    const QString text = sticky ? QStringLiteral("このフォルダでは、ほかのユーザー(%1)のファイルを置き換えることはできません。%3 (%2)")
                                : QStringLiteral("ユーザー %1 のファイルには、持ち主を変えずに上書きすることはできません。%3 (%2)");
    throw vbrt::Error(E::PermissionDenied, procedure, text.arg(UserName(owner), target, elsewhere));
}

// A file of a group the user is not in is not replaced where the new file, which can only have
// another group, cannot keep who may use it: on a file system without ACLs where the group's
// rights differ from everyone else's, and anywhere where the group had less than everyone else
// or than the new group would get (kept, the group's members would lose their rights or others
// gain them). err is GiveReaders' answer.
[[noreturn]] void RaiseGroupNotKept(int err, const QString& procedure, const QString& target, gid_t group,
                                    const QString& elsewhere)
{
    const QString why = err == GroupRightsNotKept
                            ? QStringLiteral("(グループ %1 の権限は、ほかのユーザーに権限を与えずには新しいファイルに残せません)")
                                  .arg(GroupName(group))
                            : QStringLiteral("(このファイルシステムでは、グループの権限を残せません)");
    throw vbrt::Error(E::PermissionDenied, procedure,
                      QStringLiteral("グループ %1 のファイルには、そのグループに属していないユーザーは上書きできません"
                                     "%4。%3 (%2)")
                          .arg(GroupName(group), target, elsewhere, why));
}

// Why the user may not write the file, as a host error number; 0 when they may. The rename that
// replaces a file needs only the folder's permission: the file's own is asked here, as the open
// of a write in place would ask it.
int WriteRefusal(const QString& path)
{
    if (const int err = FaultFor(Seam().writeAccess, path))
        return err;
    if (::faccessat(AT_FDCWD, N(path).constData(), W_OK, AT_EACCESS) == 0)
        return 0;
    const int err = errno;
    return IsAccessRefusal(err) || err == ETXTBSY ? err : 0;
}

} // namespace

void SetGroupChangeFault(std::function<int(const QString& target)> fault)
{
    Seam().groupChange = std::move(fault);
}

void SetAclChangeFault(std::function<int(const QString& target)> fault)
{
    Seam().aclChange = std::move(fault);
}

void SetOwnerChangeFault(std::function<int(const QString& target)> fault)
{
    Seam().ownerChange = std::move(fault);
}

void SetDocumentGroupFault(std::function<std::optional<unsigned>(const QString& path)> fault)
{
    Seam().documentGroup = std::move(fault);
}

void SetRemoveFault(std::function<int(const QString& path)> fault)
{
    Seam().remove = std::move(fault);
}

void SetOwnUserFault(std::optional<unsigned> user)
{
    Seam().ownUser = user ? std::optional<uid_t>(static_cast<uid_t>(*user)) : std::nullopt;
}

void SetAtomicOpenFault(std::function<int(const QString& target)> fault)
{
    Seam().open = std::move(fault);
}

void SetWriteAccessFault(std::function<int(const QString& path)> fault)
{
    Seam().writeAccess = std::move(fault);
}

void SetAtomicWriteFault(std::function<int(qint64 written, qint64 size)> fault)
{
    Seam().write = std::move(fault);
}

void SetUnnamedTemporaryFiles(bool enabled)
{
    Seam().unnamedFilesDisabled = !enabled;
}

void SetAtomicWriteHook(std::function<void(const QString& target, qint64 written)> hook)
{
    Seam().written = std::move(hook);
}

void SetAtomicStepHook(std::function<void(const QString& target, AtomicStep step)> hook)
{
    Seam().step = std::move(hook);
}

AtomicWriter::AtomicWriter(QString target, QString procedure, WriteTarget kind, QString elsewhere,
                           unsigned newFileMode)
    : procedure_(std::move(procedure)), elsewhere_(elsewhere.isEmpty() ? DocumentElsewhere() : std::move(elsewhere))
{
    const bool document = kind == WriteTarget::Document;
    document_ = document;
    // A work file's name is replaced as it is: a link there leads nowhere the program writes.
    target_ = document ? FileBehindLinks(target, procedure_) : std::move(target);
    struct stat st;
    const bool exists = document ? Stat(target_, st) : LStat(target_, st);
    if (exists && S_ISDIR(st.st_mode))
        RaiseNumber(E::PermissionDenied, procedure_, target_);
    if (document && exists) {
        // A rename would part the file from its other names, which would keep the old text;
        // writing in place could leave it half written. Such a file is not replaced.
        if (S_ISREG(st.st_mode) && st.st_nlink > 1)
            throw vbrt::Error(E::PermissionDenied, procedure_,
                              QStringLiteral("ほかの名前(ハードリンク)からも使われているファイルには上書きできません。"
                                             "別の名前で保存してください。 (%1)")
                                  .arg(target_));
        if (IsReadOnly(st))
            RaiseNumber(E::PermissionDenied, procedure_, target_);
        if (const int err = WriteRefusal(target_))
            RaiseHostError(err, procedure_, target_, Missing::File);
    }
    if (const int err = FaultFor(Seam().open, target_)) {
        if (IsAccessRefusal(err))
            RaiseFolderRefused(procedure_, FolderOf(target_));
        RaiseHostError(err, procedure_, target_, Missing::Path);
    }
    // A new document is made as the host makes any new file in its folder; the file that
    // replaces one, and a work file, are their owner's alone until they are given their readers.
    const bool newDocument = document && !exists;
    fd_ = OpenTempBeside(target_, tempPath_, newDocument ? static_cast<mode_t>(newFileMode & 0777) : 0600);
    if (fd_ < 0)
        RaiseWriteInFolder(errno, procedure_, target_);
    if (document && !tempPath_.isEmpty()) {
        hiddenFileRecord_.emplace(tempPath_, fd_);
        Step(target_, AtomicStep::Named);
    }
    if (newDocument)
        return;
    if (!document) {
        // Whatever a default ACL of the folder would give.
        ::fchmod(fd_, 0600);
        return;
    }
    // The new file takes the old one's owner, group, mode and ACL before anything is written: a
    // file that cannot keep them does not replace the old one, which stays as it was.
    Readers readers;
    int err = ReadersOf(st, -1, target_, readers);
    const bool ownerRefused = err == 0 && GiveOwner(fd_, target_, readers.owner) != 0;
    mode_t special = 0;
    if (err == 0 && !ownerRefused)
        err = GiveReaders(fd_, target_, readers, special);
    special_ = special;
    if (err == 0 && !ownerRefused)
        return;
    Drop();
    if (ownerRefused)
        RaiseAnotherUsersFile(procedure_, target_, readers.owner, elsewhere_);
    if (err == GroupNotKept || err == GroupRightsNotKept)
        RaiseGroupNotKept(err, procedure_, target_, readers.group, elsewhere_);
    RaiseHostError(err, procedure_, target_, Missing::File);
}

void AtomicWriter::Drop()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (!tempPath_.isEmpty())
        RemoveBeside(tempPath_);
    hiddenFileRecord_.reset();
}

AtomicWriter::~AtomicWriter() { Drop(); }

void AtomicWriter::Write(const char* data, qsizetype size)
{
    if (fd_ < 0)
        RaiseNumber(E::BadFileNameOrNumber, procedure_, target_);
    if (const int err = Seam().write ? Seam().write(written_, size) : 0) {
        // Part of the piece lands first, as a write that fails on the way does.
        WriteAll(fd_, data, size / 2);
        RaiseHostError(err, procedure_, target_, Missing::Path);
    }
    if (const int err = WriteAll(fd_, data, size))
        RaiseHostError(err, procedure_, target_, Missing::Path);
    written_ += size;
    if (Seam().written)
        Seam().written(target_, written_);
}

void AtomicWriter::SetPermissionsOf(const QString& source)
{
    if (fd_ < 0)
        return;
    struct stat st;
    Readers readers;
    int err = Stat(source, st) ? ReadersOf(st, -1, source, readers) : errno;
    mode_t special = 0;
    if (err == 0)
        err = GiveReaders(fd_, target_, readers, special);
    special_ = special;
    if (err == GroupNotKept || err == GroupRightsNotKept)
        RaiseGroupNotKept(err, procedure_, target_, readers.group, elsewhere_);
    if (err != 0)
        RaiseHostError(err, procedure_, err == ENOENT ? source : target_, Missing::File);
}

void AtomicWriter::SetModificationTime(std::int64_t seconds, long nanoseconds)
{
    if (fd_ < 0)
        return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = nanoseconds;
    ::futimens(fd_, times);
}

void AtomicWriter::AbandonOnForcedEnd()
{
    abandoned_.emplace(tempPath_);
    writing_.reset();
}

void AtomicWriter::Commit(bool sync)
{
    if (fd_ < 0)
        RaiseNumber(E::BadFileNameOrNumber, procedure_, target_);
    // A write that is dropped on a forced end is still put in place whole once its commit began.
    std::optional<platform::system::WriteInProgress> committing;
    if (!writing_)
        committing.emplace();
    abandoned_.reset();
    GiveSpecialBits(fd_, special_);
    int err = !sync || ::fsync(fd_) == 0 ? 0 : errno;
    if (err == 0 && tempPath_.isEmpty()) {
        // The unnamed file gets a name only now, for the moment until the rename.
        err = LinkUnnamed(fd_, target_, tempPath_, document_ ? &hiddenFileRecord_ : nullptr);
        if (err == 0 && document_)
            Step(target_, AtomicStep::Named);
        if (err != 0 && err != ENOSPC && err != EDQUOT && err != EROFS)
            err = CopyToNamed(fd_, target_, tempPath_, special_, document_ ? &hiddenFileRecord_ : nullptr);
    }
    if (::close(fd_) != 0 && err == 0)
        err = errno;
    fd_ = -1;
    if (err == 0 && ::rename(N(tempPath_).constData(), N(target_).constData()) != 0)
        err = errno;
    if (err == 0 && document_)
        Step(target_, AtomicStep::Placed);
    if (err != 0 && !tempPath_.isEmpty())
        RemoveBeside(tempPath_);
    hiddenFileRecord_.reset();
    if (err != 0)
        RaiseWriteInFolder(err, procedure_, target_);
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, bool sync)
{
    AtomicWriter out(path, QStringLiteral("WriteFile"));
    out.Write(bytes);
    out.Commit(sync);
}

void WriteWorkFile(const QString& path, const QByteArray& bytes)
{
    AtomicWriter out(path, QStringLiteral("WriteFile"), WriteTarget::WorkFile);
    out.Write(bytes);
    out.Commit(false);
}

void RenameWorkFile(const QString& source, const QString& destination)
{
    if (::rename(N(source).constData(), N(destination).constData()) != 0)
        RaiseHostError(errno, QStringLiteral("MoveFile"), destination, Missing::Path);
}

unsigned AccessRights(const QString& path, unsigned user, const std::vector<unsigned>& groups)
{
    struct stat st;
    Readers readers;
    if (!Stat(path, st) || ReadersOf(st, -1, path, readers) != 0)
        return 0;
    const auto acl = readers.acl ? readers.acl : HeldAcl(acl_from_mode(readers.mode));
    if (!acl)
        return 0;
    const Access access = AccessOf(acl.get(), readers.group);
    const std::vector<gid_t> in(groups.begin(), groups.end());
    unsigned rights = 0;
    for (const unsigned right : {4u, 2u, 1u}) {
        const bool granted = user == readers.owner ? (access.ownerRights & right) != 0 : Grants(access, user, in, right);
        if (granted)
            rights |= right;
    }
    return rights;
}

QString HiddenNameTarget(const QString& name)
{
    QStringView hidden(name);
    // A name of the write's own: the plain one, a dot and its letters and digits.
    const qsizetype mark = hidden.size() - kOwnHiddenNameMark - 1;
    if (mark > 0 && hidden.at(mark) == QLatin1Char('.') &&
        std::all_of(hidden.begin() + mark + 1, hidden.end(), IsLetterOrDigit) && hidden.first(mark).endsWith(HiddenNameEnd))
        hidden = hidden.first(mark);
    if (!hidden.startsWith(QLatin1Char('.')) || !hidden.endsWith(HiddenNameEnd) ||
        hidden.size() <= 1 + HiddenNameEnd.size())
        return {};
    return hidden.mid(1, hidden.size() - 1 - HiddenNameEnd.size()).toString();
}

} // namespace platform::filesystem
