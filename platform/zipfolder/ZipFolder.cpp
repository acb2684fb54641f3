/*
 * Reads, checks, extracts and writes zip archives through libzip: a copy between folders and
 * archives in any direction, listing, extraction of one member, and a reader that finds and reads
 * members by name. An Archive opens the file either read-only straight from disk or, to be
 * changed, from an in-memory copy of its bytes; only Close writes the result back, and only when
 * the bytes differ. Every member passes CheckMember (name, links, encryption, method, size) before
 * Unpack streams its bytes, and PrepareFolders creates the folders on the way so nothing is
 * written outside the target. libzip's errors become the program's own texts, raised with the
 * procedure's name as source.
 */
#include "platform/zipfolder/ZipFolder.h"

#include "platform/codepage/CodePage.h"
#include "platform/filesystem/FileReplace.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/HostError.h"
#include "platform/vbrt/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace platform::zipfolder {

// Gives the reason a member name may not be unpacked, or an empty string when it may. Example:
// "a\..\b" becomes "a/../b" and is refused for its ".." part; "C:x" is refused as a drive path;
// "..a" passes, since only a whole ".." component counts.
QString MemberNameRefusal(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/')); // some old tools store backslashes
    // A drive is an ASCII letter and then a colon, so a name whose first character is a non-ASCII
    // letter followed by ":" is not taken for one.
    const bool drive = path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter() &&
                       path.at(0).unicode() < 128;
    if (path.startsWith(QLatin1Char('/')) || drive)
        return QStringLiteral("絶対パスの項目は展開できません。");
    // SkipEmptyParts makes "a//b" two parts; "." parts pass here and are dropped later by
    // CheckMember.
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return QStringLiteral("\"..\" を含む項目は展開できません。");
    return {};
}

namespace {

namespace E = vbrt::ErrorNumber;
using filesystem::Missing;
using filesystem::RaiseHostError;
using filesystem::RaiseNumber;

// Paths reach libzip and the POSIX calls in the encoding Qt uses for local file names.
QByteArray N(const QString& path) { return QFile::encodeName(path); }

// Raises the program's own application error, with the reason first and the path after it in
// parentheses.
[[noreturn]] void Refuse(const QString& procedure, const QString& path, const QString& why)
{
    vbrt::Raise(procedure, QStringLiteral("%1 (%2)").arg(why, path));
}

// libzip's error, said once in the program's own words: its English text never reaches the user.
QString LibzipReason(int code)
{
    // Codes with one cause for the user share one text; a code not listed shows its number in the
    // message.
    switch (code) {
    case ZIP_ER_NOZIP: return QStringLiteral("zip 書庫ではありません。");
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
    case ZIP_ER_TELL: return QStringLiteral("zip 書庫が壊れています。");
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("項目のデータが壊れています。");
    case ZIP_ER_MULTIDISK: return QStringLiteral("複数に分割された zip 書庫は扱えません。");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("この圧縮方式の項目は扱えません。");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("暗号化された項目は扱えません。");
    case ZIP_ER_EXISTS: return QStringLiteral("同じ名前の項目が既にあります。");
    case ZIP_ER_MEMORY: return QStringLiteral("メモリが足りません。");
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE: return QStringLiteral("ファイルに書き込めません。");
    case ZIP_ER_RDONLY: return QStringLiteral("読み取り専用の zip 書庫です。");
    default: return QStringLiteral("zip 書庫を扱えません (予期しないエラー %1)。").arg(code);
    }
}

// zip_error_code_zip takes libzip's own code, not the system errno it may also hold.
QString LibzipReason(zip_error_t* error)
{
    return LibzipReason(zip_error_code_zip(error));
}

// Set by SetOpenFault; when set, each Archive asks it with the path first, and a nonzero answer is
// raised as that host error before libzip is tried.
std::function<int(const QString&)>& OpenFault()
{
    static std::function<int(const QString&)> fault;
    return fault;
}

// An open archive, discarded (left as it was) unless Close writes it.
class Archive {
public:
    // Either leaves za_ open or raises: the constructor never returns with za_ null.
    Archive(const QString& path, int flags, const QString& procedure) : path_(path), procedure_(procedure)
    {
        // An archive opened only to be read that the host will not open was refused reading.
        const vbrt::Refused refused = (flags & ZIP_RDONLY) ? vbrt::Refused::Reading : vbrt::Refused::Writing;
        if (OpenFault()) {
            if (const int err = OpenFault()(path))
                RaiseHostError(err, procedure, path, Missing::Path, refused);
        }
        int code = 0;
        // A read-only open lets libzip read the file itself; any other open reads the whole file
        // into original_ first, so that Close can compare against it.
        if (flags & ZIP_RDONLY)
            za_ = zip_open(N(path).constData(), flags, &code);
        else
            code = OpenToWrite(flags);
        if (za_)
            return;
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // zip_error_code_system gives the errno libzip kept with the code, 0 when there is none.
        const int system = zip_error_code_system(&error);
        const QString reason = LibzipReason(code);
        zip_error_fini(&error);
        // A missing file raises 76; a failed open or read raises the host error from errno, EIO
        // when libzip kept none, so a refusal of access reads as 70 with the Reading text for
        // read-only opens; anything else raises the program's own error with the translated
        // reason.
        if (code == ZIP_ER_NOENT)
            RaiseNumber(E::PathNotFound, procedure, path);
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            RaiseHostError(system ? system : EIO, procedure, path, Missing::Path, refused);
        Refuse(procedure, path, reason);
    }
    // zip_discard drops any change made to an archive still open; written_ is freed here because
    // zip_source_keep gave it a reference of its own.
    ~Archive()
    {
        if (za_)
            zip_discard(za_);
        if (written_)
            zip_source_free(written_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    zip_t* get() const { return za_; }
    const QString& path() const { return path_; }
    const QString& procedure() const { return procedure_; }

    // Writes the archive. libzip builds the new archive in memory, and the file takes it as every
    // replaced file of the user's does, keeping its group and mode (libzip's own rename would give
    // it the user's group). An archive left without members is not written: libzip would delete
    // the file instead.
    void Close()
    {
        // Returns without writing and leaves za_ open, so the destructor discards the changes and
        // the file keeps its old bytes.
        if (zip_get_num_entries(za_, 0) <= 0)
            return;
        // zip_close writes the new archive into the buffer source written_, not into the file; on
        // failure za_ stays set and the destructor discards it.
        if (zip_close(za_) != 0)
            Refuse(procedure_, path_,
                   QStringLiteral("zip 書庫に書き込めません。") + LibzipReason(zip_get_error(za_)));
        // zip_close freed the archive, so za_ is cleared at once and the destructor does not
        // discard it again.
        za_ = nullptr;
        const QByteArray bytes = WrittenBytes();
        if (bytes == original_)
            return; // nothing changed: the file stays as it was
        filesystem::AtomicWriter out(path_, procedure_);
        out.Write(bytes);
        out.Commit();
    }

private:
    // Opens the archive to be changed in memory; a libzip error code, 0 when opened.
    int OpenToWrite(int flags)
    {
        // O_CLOEXEC keeps the descriptor from programs started meanwhile; QFile then owns it and
        // closes it (AutoCloseHandle).
        const int fd = ::open(N(path_).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            RaiseHostError(errno, procedure_, path_, Missing::Path);
        QFile file;
        const bool read = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        original_ = read ? file.readAll() : QByteArray();
        if (!read || file.error() != QFileDevice::NoError)
            RaiseHostError(EIO, procedure_, path_, Missing::Path);
        zip_error_t error;
        zip_error_init(&error);
        // The buffer source points into original_ (its last argument 0 leaves the bytes to their
        // owner), so original_ must stay alive and unchanged while written_ exists; the destructor
        // body frees written_ before any member goes.
        written_ =
            zip_source_buffer_create(original_.constData(), static_cast<zip_uint64_t>(original_.size()), 0, &error);
        if (written_ && (za_ = zip_open_from_source(written_, flags, &error)))
            zip_source_keep(written_); // it still holds the new archive once libzip closes it
        if (!za_ && written_) {
            zip_source_free(written_); // the constructor raises: no destructor will
            written_ = nullptr;
        }
        // The libzip code handed back to the constructor: 0 when opened.
        const int code = za_ ? 0 : zip_error_code_zip(&error);
        zip_error_fini(&error);
        return code;
    }

    // Reads the whole source after zip_close and raises unless exactly st.size bytes come back; a
    // read that ends early, say at 10 of 12 bytes, leaves done at 10 and refuses.
    QByteArray WrittenBytes() const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        QByteArray bytes;
        if (zip_source_stat(written_, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(written_) == 0) {
            bytes.resize(static_cast<qsizetype>(st.size));
            qsizetype done = 0;
            while (done < bytes.size()) {
                const zip_int64_t n =
                    zip_source_read(written_, bytes.data() + done, static_cast<zip_uint64_t>(bytes.size() - done));
                // 0 is the end and a negative count an error; either stops the loop, and the size
                // check below decides.
                if (n <= 0)
                    break;
                done += n;
            }
            zip_source_close(written_);
            if (done == bytes.size())
                return bytes;
        }
        Refuse(procedure_, path_, QStringLiteral("zip 書庫に書き込めません。") + LibzipReason(zip_source_error(written_)));
    }

    zip_t* za_ = nullptr;
    // Null for read-only opens, where the destructor has nothing to free.
    zip_source_t* written_ = nullptr; // an archive opened to be changed: its bytes, old then new
    // The file as read when opened to be changed, empty for read-only opens; Close compares the
    // new bytes with it so an unchanged archive is not rewritten.
    QByteArray original_;
    QString path_;
    QString procedure_;
};

// Names stored without the UTF-8 flag come from tools that wrote the system code page: on the
// old platform that is Shift_JIS, elsewhere the zip format's own code page 437.
QString MemberName(zip_t* za, zip_uint64_t index)
{
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return {};
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return asUtf8;
    if (codepage::IsValidShiftJis(bytes))
        return codepage::FromShiftJis(bytes);
    return QString::fromUtf8(zip_get_name(za, index, ZIP_FL_ENC_GUESS));
}

// The limit in whole megabytes, rounded down: 100 MiB shows 100, and 1.5 MiB shows 1.
QString TooLarge(std::int64_t maxSize)
{
    return QStringLiteral("%1 MB より大きい項目は展開できません。").arg(maxSize / (1024 * 1024));
}

struct Member {
    zip_uint64_t index = 0;
    QStringList parts; // the relative path, component by component
    bool folder = false;
    // 0 when the archive gives no time; ExtractOne then leaves the time the writer gives.
    time_t modified = 0;
};

// Checks one entry and gives its safe relative path, or refuses the archive.
Member CheckMember(const Archive& archive, zip_uint64_t index, std::int64_t maxSize = MaxMemberSize)
{
    const QString name = MemberName(archive.get(), index);
    const QString shown = name.isEmpty() ? QStringLiteral("#%1").arg(index) : name;
    const QString where = archive.path() + QStringLiteral(" : ") + shown;
    auto refuse = [&](const QString& why) { Refuse(archive.procedure(), where, why); };

    zip_stat_t st;
    zip_stat_init(&st);
    // A stat that fails means libzip cannot describe the entry, taken as damage.
    if (zip_stat_index(archive.get(), index, 0, &st) != 0)
        refuse(QStringLiteral("zip 書庫が壊れています。"));

    const QString refusal = MemberNameRefusal(name);
    if (!refusal.isEmpty())
        refuse(refusal);
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/')); // some old tools store backslashes
    Member member;
    member.index = index;
    member.folder = path.endsWith(QLatin1Char('/'));
    member.modified = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
    // "./a/./b" gives the parts a and b; "./" alone leaves no part and is refused as nameless.
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part != QLatin1String("."))
            member.parts.append(part);
    if (member.parts.isEmpty())
        refuse(QStringLiteral("名前のない項目は展開できません。"));

    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // Unix external attributes keep st_mode in the upper 16 bits, the layout AddFile writes
        // too.
        const mode_t mode = static_cast<mode_t>(attributes >> 16);
        if (S_ISLNK(mode))
            refuse(QStringLiteral("リンクの項目は展開できません。"));
        if ((mode & S_IFMT) == S_IFDIR)
            member.folder = true;
    }
    if (member.folder)
        return member;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        refuse(QStringLiteral("暗号化された項目は展開できません。"));
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
        refuse(QStringLiteral("この圧縮方式の項目は展開できません。"));
    // The stored size may lie; Unpack also counts the bytes as they come.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(maxSize))
        refuse(TooLarge(maxSize));
    return member;
}

// All members are checked, and any refusal raises, before the caller writes anything.
std::vector<Member> CheckMembers(const Archive& archive)
{
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<Member> members;
    for (zip_int64_t i = 0; i < count; ++i)
        members.push_back(CheckMember(archive, static_cast<zip_uint64_t>(i)));
    return members;
}

// Creates the folders of a member below the target; an existing link on the way is refused, so
// nothing is ever written outside the target.
// Unpacks a file member piece by piece into piece. A damaged archive is refused naming
// damagedAt, a member whose bytes pass maxBytes naming largeAt: the stored size may lie, so the
// bytes themselves are counted.
void Unpack(const Archive& archive, const Member& member, const QString& damagedAt, const QString& largeAt,
            std::int64_t maxBytes, const std::function<void(const char*, qsizetype)>& piece)
{
    // Closer closes the member on every way out, the raises below included.
    zip_file_t* file = zip_fopen_index(archive.get(), member.index, 0);
    if (!file)
        Refuse(archive.procedure(), damagedAt,
               LibzipReason(zip_get_error(archive.get())));
    struct Closer {
        zip_file_t* f;
        ~Closer() { zip_fclose(f); }
    } closer{file};

    std::int64_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0)
            Refuse(archive.procedure(), damagedAt,
                   LibzipReason(zip_file_get_error(file)));
        if (n == 0)
            break;
        total += n;
        // The count is checked before piece is called, so the sink never receives bytes past
        // maxBytes: with maxBytes 100000 and full 65536-byte reads, the second read brings the
        // total to 131072 and raises after only the first piece was passed on.
        if (total > maxBytes)
            Refuse(archive.procedure(), largeAt, TooLarge(maxBytes));
        piece(buffer.data(), static_cast<qsizetype>(n));
    }
}

// The member of that name, checked, when it is a file; raises 53 when the archive holds no file
// of that name.
Member FileMember(const Archive& archive, const QString& memberName, std::int64_t maxSize)
{
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (MemberName(archive.get(), static_cast<zip_uint64_t>(i)) != memberName)
            continue;
        const Member member = CheckMember(archive, static_cast<zip_uint64_t>(i), maxSize);
        if (member.folder)
            break;
        return member;
    }
    RaiseNumber(E::FileNotFound, archive.procedure(), archive.path() + QStringLiteral(" : ") + memberName);
}

// Walks the components down from target, creating each missing folder with mode 0777 as the umask
// allows; lstat keeps a link on the way from being followed, and a file in the way raises 58.
// Gives the deepest folder, or target itself when folders is empty.
QString PrepareFolders(const Archive& archive, const QString& target, const QStringList& folders)
{
    QString current = target;
    for (const QString& part : folders) {
        current += QLatin1Char('/') + part;
        struct stat st;
        if (::lstat(N(current).constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                Refuse(archive.procedure(), current, QStringLiteral("展開先にリンクがあります。"));
            if (!S_ISDIR(st.st_mode))
                RaiseNumber(E::FileAlreadyExists, archive.procedure(), current);
        } else if (::mkdir(N(current).constData(), 0777) != 0) {
            RaiseHostError(errno, archive.procedure(), current, Missing::Path);
        }
    }
    return current;
}

// A folder member only creates its folders; a file member creates its parent folders and writes
// the file, replacing an existing file, while an existing folder at its path raises 58.
void ExtractOne(const Archive& archive, const Member& member, const QString& target)
{
    if (member.folder) {
        PrepareFolders(archive, target, member.parts);
        return;
    }
    const QString folder = PrepareFolders(archive, target, member.parts.mid(0, member.parts.size() - 1));
    const QString path = folder + QLatin1Char('/') + member.parts.last();
    struct stat st;
    if (::lstat(N(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        RaiseNumber(E::FileAlreadyExists, archive.procedure(), path);

    filesystem::AtomicWriter out(path, archive.procedure());
    // Damage is reported against the archive's path and too many bytes against the destination's
    // path.
    Unpack(archive, member, archive.path(), path, MaxMemberSize,
           [&](const char* data, qsizetype size) { out.Write(data, size); });
    if (member.modified)
        out.SetModificationTime(member.modified);
    out.Commit();
}

void ExtractAll(const QString& archivePath, const QString& targetFolder, const QString& procedure)
{
    // ZIP_CHECKCONS has libzip check the archive's consistency while opening it.
    const Archive archive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, procedure);
    const std::vector<Member> members = CheckMembers(archive); // all checked before anything is written
    for (const Member& member : members)
        ExtractOne(archive, member, targetFolder);
}

// Hidden and system items count too; sorting by name makes the order of adding the same from run
// to run.
QFileInfoList ItemsOf(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

// libzip reads the file's bytes only when zip_close writes the archive. ZIP_FL_OVERWRITE replaces
// a member of the same name; on a failed add the source still belongs to this code and is freed
// here.
void AddFile(Archive& archive, const QString& file, const QString& memberName)
{
    zip_source_t* source = zip_source_file(archive.get(), N(file).constData(), 0, -1);
    if (!source)
        RaiseHostError(zip_error_code_system(zip_get_error(archive.get())), archive.procedure(), file,
                       Missing::File);
    const QByteArray name = memberName.toUtf8();
    const zip_int64_t index =
        zip_file_add(archive.get(), name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        Refuse(archive.procedure(), archive.path(),
               QStringLiteral("zip 書庫に追加できません。") + LibzipReason(zip_get_error(archive.get())));
    }
    struct stat st;
    // The time and Unix mode are stored for CheckMember and ExtractOne to find on extraction; when
    // stat fails, libzip's defaults stay.
    if (::stat(N(file).constData(), &st) == 0) {
        zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(index), st.st_mtim.tv_sec, 0);
        zip_file_set_external_attributes(archive.get(), static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | (st.st_mode & 0777)) << 16);
    }
}

// Adds the "name/" entry only when the archive lacks one, then its items recursively; a linked
// folder is skipped, and exists() follows links, so a broken link is left out.
void AddFolder(Archive& archive, const QString& folder, const QString& memberName)
{
    const QByteArray name = (memberName + QLatin1Char('/')).toUtf8();
    if (zip_name_locate(archive.get(), name.constData(), 0) < 0 &&
        zip_dir_add(archive.get(), name.constData(), ZIP_FL_ENC_UTF_8) < 0)
        Refuse(archive.procedure(), archive.path(),
               QStringLiteral("zip 書庫に追加できません。") + LibzipReason(zip_get_error(archive.get())));
    for (const QFileInfo& entry : ItemsOf(folder)) {
        const QString child = memberName + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!entry.isSymLink()) // a linked folder could hold the archive's own tree
                AddFolder(archive, entry.filePath(), child);
        } else if (entry.exists()) {
            AddFile(archive, entry.filePath(), child);
        }
    }
}

// The item goes into the archive's root under its own last path component.
void AddItem(Archive& archive, const QString& item)
{
    const QFileInfo info(item);
    const QString name = filesystem::GetFileName(item);
    if (info.isDir())
        AddFolder(archive, item, name);
    else
        AddFile(archive, item, name);
}

enum class Kind { Missing, Folder, File };

// stat follows links; an empty path counts as Missing.
Kind KindOf(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(N(path).constData(), &st) != 0)
        return Kind::Missing;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
}

} // namespace

void SetOpenFault(std::function<int(const QString& path)> fault)
{
    OpenFault() = std::move(fault);
}

// Gives the 22 bytes of a zip file holding no members, a file a caller can write and later add to,
// since Archive::Close never writes an archive left without members.
QByteArray EmptyArchive()
{
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

// Opens with the consistency check and discards at once; any failure gives false, and nothing here
// raises.
bool IsArchive(const QString& path)
{
    if (KindOf(path) != Kind::File)
        return false;
    int code = 0;
    zip_t* za = zip_open(N(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return false;
    zip_discard(za);
    return true;
}

// Chooses by the kinds of both paths, a file being taken for an archive: archive to folder
// extracts; archive to archive extracts into a temporary folder first; folder to folder copies
// each item; folder to archive adds each item and writes once. A missing source or target raises
// 76.
void CopyHere(const QString& source, const QString& target)
{
    const QString procedure = QStringLiteral("CopyHere");
    const Kind from = KindOf(source);
    const Kind to = KindOf(target);
    if (from == Kind::Missing)
        RaiseNumber(E::PathNotFound, procedure, source);
    if (to == Kind::Missing)
        RaiseNumber(E::PathNotFound, procedure, target);

    if (from == Kind::File && to == Kind::Folder) {
        ExtractAll(source, target, procedure);
    } else if (from == Kind::File) {
        // Archive to archive goes through a folder of its own, so both checks apply.
        QTemporaryDir work(filesystem::TemporaryFolder() + QStringLiteral("/zipfolder-XXXXXX"));
        // The temporary folder and everything in it go when work goes, after the recursive copy
        // has finished.
        if (!work.isValid())
            RaiseNumber(E::PathNotFound, procedure, filesystem::TemporaryFolder());
        ExtractAll(source, work.path(), procedure);
        // work.path() is a folder and target a file, so this call takes the last branch and adds
        // the extracted items.
        CopyHere(work.path(), target);
    } else if (to == Kind::Folder) {
        for (const QFileInfo& item : ItemsOf(source))
            CopyItemHere(item.filePath(), target);
    } else {
        Archive archive(target, 0, procedure);
        for (const QFileInfo& item : ItemsOf(source))
            AddItem(archive, item.filePath());
        // One Close after every item, so the archive file is rewritten at most once.
        archive.Close();
    }
}

// A missing item raises 53, a missing target 76; into a folder the item is copied by the file
// system's own copy, into an archive it is added and the archive written.
void CopyItemHere(const QString& item, const QString& target)
{
    const QString procedure = QStringLiteral("CopyHere");
    const Kind what = KindOf(item);
    const Kind to = KindOf(target);
    if (what == Kind::Missing)
        RaiseNumber(E::FileNotFound, procedure, item);
    if (to == Kind::Missing)
        RaiseNumber(E::PathNotFound, procedure, target);
    if (to == Kind::Folder) {
        // A slash is added only when target does not already end with one.
        const QString into = target.endsWith(QLatin1Char('/')) ? target : target + QLatin1Char('/');
        if (what == Kind::Folder)
            filesystem::CopyFolder(item, into, true);
        else
            filesystem::CopyFile(item, into, true);
        return;
    }
    Archive archive(target, 0, procedure);
    AddItem(archive, item);
    archive.Close();
}

// The decoded names in archive order, folder entries included, without the checks extraction
// makes.
QStringList MemberNames(const QString& archivePath)
{
    const Archive archive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, QStringLiteral("MemberNames"));
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.append(MemberName(archive.get(), static_cast<zip_uint64_t>(i)));
    return names;
}

void ExtractMember(const QString& archivePath, const QString& memberName, const QString& targetFolder)
{
    const QString procedure = QStringLiteral("ExtractMember");
    // The target is checked before the archive is opened, so a bad target raises 76 even for an
    // archive that would not open.
    if (KindOf(targetFolder) != Kind::Folder)
        RaiseNumber(E::PathNotFound, procedure, targetFolder);
    const Archive archive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, procedure);
    ExtractOne(archive, FileMember(archive, memberName, MaxMemberSize), targetFolder);
}

// Keeps the archive open, read-only, for the reader's whole life; its errors name ReadMember as
// their source.
struct ArchiveReader::Open {
    Archive archive;
};

ArchiveReader::ArchiveReader(const QString& archivePath)
    : open_(new Open{{archivePath, ZIP_RDONLY | ZIP_CHECKCONS, QStringLiteral("ReadMember")}})
{
}

ArchiveReader::~ArchiveReader() = default;

// Gives each member whose name matches without regard to case, and each member whose name is
// unsafe, with its refusal. Example: looking for "Data.TXT", the raw name "data.txt" passes
// qstricmp and is decoded and matched, "other.txt" is skipped without decoding, and "../x" is
// never plain, so it is decoded and reported with its refusal.
std::vector<ArchiveReader::Finding> ArchiveReader::Find(const QString& name) const
{
    zip_t* za = open_->archive.get();
    bool asciiName = true;
    for (const QChar c : name)
        asciiName = asciiName && c.unicode() < 128;
    // Used only when asciiName holds; any other name always takes the decoding path.
    const QByteArray wanted = name.toLatin1();
    std::vector<Finding> findings;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        // A name of ASCII alone reads the same in every code page, and no other code page's
        // character holds "/", ":" or ".": such a name without them where a name turns unsafe is
        // safe, and matches a name looked for in ASCII by its bytes alone.
        bool plain = raw[0] != '/' && raw[0] != '\\' && !(raw[0] != '\0' && raw[1] == ':') && !std::strstr(raw, "..");
        for (const char* c = raw; plain && *c; ++c)
            plain = static_cast<unsigned char>(*c) < 128;
        if (plain && asciiName && qstricmp(raw, wanted.constData()) != 0)
            continue;
        const QString decoded = MemberName(za, static_cast<zip_uint64_t>(i));
        QString refusal = MemberNameRefusal(decoded);
        if (!refusal.isEmpty() || decoded.compare(name, Qt::CaseInsensitive) == 0)
            findings.push_back({i, decoded, std::move(refusal)});
    }
    return findings;
}

// Checks the member with maxBytes as its limit and raises 53 for a folder. head, when given, sees
// all bytes read so far after each piece until it returns true and is not called again; reading
// still goes on to the end.
QByteArray ArchiveReader::Read(std::int64_t index, std::int64_t maxBytes,
                               const std::function<bool(const QByteArray&)>& head) const
{
    const Archive& archive = open_->archive;
    const Member member = CheckMember(archive, static_cast<zip_uint64_t>(index), maxBytes);
    const QString where = archive.path() + QStringLiteral(" : ") + MemberName(archive.get(), member.index);
    if (member.folder)
        RaiseNumber(E::FileNotFound, archive.procedure(), where);
    QByteArray bytes;
    bool judged = !head;
    Unpack(archive, member, where, where, maxBytes, [&](const char* data, qsizetype size) {
        bytes.append(data, size);
        if (!judged)
            judged = head(bytes);
    });
    return bytes;
}

} // namespace platform::zipfolder
