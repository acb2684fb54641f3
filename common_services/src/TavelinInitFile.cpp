#include "TavelinInitFile.h"

#include "TavelinDebugTrace.h"

#include "platform/profile/Profile.h"
#include "platform/vbrt/Value.h"

#include <QDir>
#include <QHash>

#include <exception>

namespace tavelin {

namespace {

namespace profile = platform::profile;

// Carries an absent value between the levels of an include search; a value that is this
// text in the file counts as absent too.
const QString kNull = QStringLiteral("<null>");
const QString kIncludeSection = QStringLiteral("Include");
const QString kIncludeKey = QStringLiteral("IncludeFile");

// Include lists are followed this deep; [Include] entries themselves are read at kIncludeDepth.
constexpr int kMaxDepth = 10;
constexpr int kIncludeDepth = 99;
constexpr int kMaxIncludes = 99;

QString TrimBlanks(const QString& text) { return platform::vbrt::Trim(text); }

// A value as one level of the search found it, with the file it stands in (empty while absent).
struct FoundValue {
    QString text;
    QString origin;
};

// One client read. Within it every file is read once and every (read, file, depth) answered
// once: the answers cannot change during the read, and without this a file that lists itself
// several times would be searched a number of times exponential in the depth.
struct ReadContext {
    TavelinComObject& self;
    QHash<QString, profile::ProfileFile> files;
    QHash<QString, FoundValue> values;
    QHash<QString, QString> sections;

    TavelinComState& state() { return self.State(); }

    const profile::ProfileFile& File(const QString& path, bool isInclude)
    {
        auto it = files.find(path);
        if (it == files.end()) {
            it = files.insert(path, profile::ProfileFile::Load(path));
            if (isInclude)
                IncludeProblemLog(path, it.value());
        }
        return it.value();
    }

    // An include file that is skipped is named in the debug log, once for each way it failed.
    void IncludeProblemLog(const QString& path, const profile::ProfileFile& file)
    {
        if (file.State() == profile::FileState::Read)
            return;
        const QString line =
            FileProblemText(QStringLiteral("インクルードファイル"), path, file, QStringLiteral("読みません。"));
        if (state().IncludeProblemsLogged.contains(line))
            return;
        try {
            if (DebugLineWrite(self, line, 1))
                state().IncludeProblemsLogged.insert(line);
        } catch (const std::exception&) {
            // A log that cannot be written changes nothing of what is read.
        }
    }

    // What keeps the file from being read whole, as a sentence: kind names the file ("設定ファイル"),
    // refusal ends the sentence where a reason is given ("読めません。"); "" for a file read whole.
    static QString FileProblemText(const QString& kind, const QString& path, const profile::ProfileFile& file,
                                   const QString& refusal)
    {
        const QString named = kind + QLatin1Char(' ') + path;
        switch (file.State()) {
        case profile::FileState::Read: return {};
        case profile::FileState::Missing: return named + QStringLiteral(" がありません。");
        case profile::FileState::Unreadable: return named + QStringLiteral(" を読めません。");
        case profile::FileState::NotAFile: return named + QStringLiteral(" は通常のファイルではないため") + refusal;
        case profile::FileState::TooLarge:
            return named + QStringLiteral(" は %1 バイトを超えるため").arg(profile::FileByteLimit) + refusal;
        case profile::FileState::NulByte:
            return named + QStringLiteral(" の %1 行目に NUL 文字があるため").arg(file.FaultLine()) + refusal;
        case profile::FileState::NotText:
            return named + QStringLiteral(" の %1 行目が UTF-8 でも Shift_JIS でもないため").arg(file.FaultLine()) + refusal;
        case profile::FileState::MixedText:
            return named + QStringLiteral(" の %1 行目がほかの行と違う文字コードで書かれているため").arg(file.FaultLine()) +
                   refusal;
        }
        return named + QStringLiteral(" を読めません。");
    }
};

// The empty name is the default ini file. Include names written for the old platform use "\"
// between folder and name; a name without a folder is looked for in the program's folder.
QString IniFilePath(const TavelinComState& state, const QString& file)
{
    if (file.isEmpty())
        return DefaultIniFile(state);
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path))
        path = QDir(AppObjectText(state, "Path")).filePath(path);
    return QDir::cleanPath(path);
}

QString AnswerKey(const QString& section, const QString& key, const QString& path, int depth)
{
    return section + QChar(0) + key + QChar(0) + path + QChar(0) + QString::number(depth);
}

FoundValue ValueRead(ReadContext& context, const QString& section, const QString& key, const QString& file, int depth);

// The name of include file i of the file, keywords substituted; empty ends the list.
QString IncludeName(ReadContext& context, const QString& path, int i)
{
    return ValueRead(context, kIncludeSection, kIncludeKey + QString::number(i), path, kIncludeDepth).text;
}

FoundValue ValueRead(ReadContext& context, const QString& section, const QString& key, const QString& file, int depth)
{
    const QString path = IniFilePath(context.state(), file);
    const QString answerKey = AnswerKey(section, key, path, depth);
    if (const auto it = context.values.constFind(answerKey); it != context.values.constEnd())
        return it.value();

    FoundValue found{TrimBlanks(context.File(path, depth >= 1 && depth <= kMaxDepth).String(section, key, kNull)), path};
    if (found.text == kNull && depth < kMaxDepth) {
        for (int i = 1; i <= kMaxIncludes && found.text == kNull; ++i) {
            const QString name = IncludeName(context, path, i);
            if (name.isEmpty())
                break;
            found = ValueRead(context, section, key, name, depth + 1);
        }
    }
    // Between the levels the sentinel goes back up, so the level above tries its next include file.
    if (found.text == kNull) {
        found.origin.clear();
        if (depth == 0 || depth == kIncludeDepth)
            found.text.clear();
    }
    found.text = KeyWordApply(context.state(), found.text);
    context.values.insert(answerKey, found);
    return found;
}

// Below the client's level the lines stay separated by NUL.
QString SectionRead(ReadContext& context, const QString& section, const QString& file, int depth)
{
    const QString path = IniFilePath(context.state(), file);
    const QString answerKey = AnswerKey(section, QString(), path, depth);
    if (const auto it = context.sections.constFind(answerKey); it != context.sections.constEnd())
        return it.value();

    QString text;
    const QStringList lines = context.File(path, depth >= 1 && depth <= kMaxDepth).Section(section);
    if (lines.isEmpty()) {
        if (depth < kMaxDepth) {
            for (int i = 1; i <= kMaxIncludes && text.isEmpty(); ++i) {
                const QString name = IncludeName(context, path, i);
                if (name.isEmpty())
                    break;
                text = SectionRead(context, section, name, depth + 1);
            }
        }
    } else {
        text = lines.join(QChar(0));
    }

    QString result = text;
    if (depth == 0) {
        QStringList kept;
        for (const QString& line : text.split(QChar(0))) {
            const QString trimmed = TrimBlanks(line);
            if (!trimmed.startsWith(QLatin1Char(';')))
                kept.append(trimmed);
        }
        result = kept.join(QStringLiteral("\r\n"));
    }
    result = KeyWordApply(context.state(), result);
    context.sections.insert(answerKey, result);
    return result;
}

} // namespace

QString DefaultIniFile(const TavelinComState& state)
{
    const QString folder = AppObjectText(state, "Path");
    const QString name = AppObjectText(state, "EXEName");
    return QDir(folder).filePath(name + QStringLiteral(".ini"));
}

QString IniValueRead(TavelinComObject& self, const QString& section, const QString& key, const QString& file, int depth)
{
    ReadContext context{self, {}, {}, {}};
    return ValueRead(context, section, key, file, depth).text;
}

QString IniValueOrigin(TavelinComObject& self, const QString& section, const QString& key)
{
    ReadContext context{self, {}, {}, {}};
    return ValueRead(context, section, key, QString(), 0).origin;
}

QString IniSectionRead(TavelinComObject& self, const QString& section, const QString& file, int depth)
{
    ReadContext context{self, {}, {}, {}};
    return SectionRead(context, section, file, depth);
}

namespace {

// The file at the depth a read reaches it, then the include files it lists, as ValueRead follows
// them. visited: the least depth at which each file was looked at; a file reached again no
// shallower has nothing new to show, which also ends a cycle.
QString FileFault(ReadContext& context, const QString& file, int depth, QHash<QString, int>& visited)
{
    const QString path = IniFilePath(context.state(), file);
    if (const auto it = visited.constFind(path); it != visited.constEnd() && it.value() <= depth)
        return {};
    visited.insert(path, depth);
    const profile::ProfileFile& read = context.File(path, depth >= 1);
    const profile::FileState state = read.State();
    const bool passedOver = state == profile::FileState::Missing || state == profile::FileState::Unreadable ||
                            state == profile::FileState::NotAFile;
    if (depth == 0 || !passedOver) {
        const QString fault =
            ReadContext::FileProblemText(QStringLiteral("設定ファイル"), path, read, QStringLiteral("読めません。"));
        if (!fault.isEmpty())
            return fault;
    }
    if (state != profile::FileState::Read || depth >= kMaxDepth)
        return {};
    for (int i = 1; i <= kMaxIncludes; ++i) {
        const QString name = IncludeName(context, path, i);
        if (name.isEmpty())
            break;
        if (const QString fault = FileFault(context, name, depth + 1, visited); !fault.isEmpty())
            return fault;
    }
    return {};
}

} // namespace

QString IniFileFault(TavelinComObject& self)
{
    ReadContext context{self, {}, {}, {}};
    QHash<QString, int> visited;
    return FileFault(context, QString(), 0, visited);
}

void KeyWordKeep(TavelinComState& state, const QString& name, const QString& value)
{
    const QString keyword = QLatin1Char('%') + name + QLatin1Char('%');
    for (qsizetype i = 0; i < state.KeyWordNames.size(); ++i) {
        if (state.KeyWordNames.at(i).compare(keyword, Qt::CaseInsensitive) == 0) {
            state.KeyWordValues[i] = value;
            return;
        }
    }
    state.KeyWordNames.append(keyword);
    state.KeyWordValues.append(value);
}

// Keywords are applied in order of registration: a value put in is not searched again for its
// own keyword, but the keywords registered after it do search it.
QString KeyWordApply(const TavelinComState& state, const QString& text)
{
    QString result = text;
    for (qsizetype k = 0; k < state.KeyWordNames.size(); ++k) {
        const QString& keyword = state.KeyWordNames.at(k);
        const QString& value = state.KeyWordValues.at(k);
        QString out;
        qsizetype from = 0;
        for (qsizetype at; (at = result.indexOf(keyword, from, Qt::CaseInsensitive)) >= 0; from = at + keyword.size()) {
            out += QStringView(result).mid(from, at - from);
            out += value;
        }
        out += QStringView(result).mid(from);
        result = out;
    }
    return result;
}

QString TavelinComObject::GetInitFileSection(const QString& sectionName)
{
    return IniSectionRead(*this, sectionName, QString(), 0);
}

QString TavelinComObject::GetInitFile(const QString& sectionName, const QString& keyName)
{
    return IniValueRead(*this, sectionName, keyName, QString(), 0);
}

QString TavelinComObject::GetInitFileOrigin(const QString& sectionName, const QString& keyName)
{
    return IniValueOrigin(*this, sectionName, keyName);
}

QString TavelinComObject::GetInitFileFault()
{
    return IniFileFault(*this);
}

void TavelinComObject::AlternateKeyWordKeep(const QString& keyWordName, const QString& keyWordValue)
{
    KeyWordKeep(state_, keyWordName, keyWordValue);
}

QString TavelinComObject::AlternateKeyWordApply(const QString& sufferString)
{
    return KeyWordApply(state_, sufferString);
}

} // namespace tavelin
