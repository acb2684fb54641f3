#include "platform/regexp/RegExp.h"

#include "platform/vbrt/Error.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <new>

namespace platform::regexp {

namespace {

bool IsHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// True when count hexadecimal digits follow position at.
bool HexFollows(const QString& text, qsizetype at, int count)
{
    if (at + count > text.size())
        return false;
    for (int k = 0; k < count; ++k)
        if (!IsHex(text.at(at + k)))
            return false;
    return true;
}

// One escape (the backslash at i) in the engine's syntax; i moves past it. Inside a class "\b"
// is the backspace character.
QString TranslateEscape(const QString& pattern, qsizetype& i, bool inClass)
{
    if (i + 1 >= pattern.size()) {
        ++i;
        return QStringLiteral("\\"); // a trailing backslash: the engine refuses it
    }
    const QChar c = pattern.at(i + 1);
    i += 2;
    if (c == u'u' || c == u'x') {
        const int digits = c == u'u' ? 4 : 2;
        if (!HexFollows(pattern, i, digits))
            return QString(c); // without its digits the escape is the letter itself
        const QString code = pattern.mid(i, digits);
        i += digits;
        return QStringLiteral("\\x{%1}").arg(code);
    }
    if (c == u'v')
        return QStringLiteral("\\x{0B}");
    if (c == u'b' && inClass)
        return QStringLiteral("\\x{08}");
    if (c == u'c') {
        if (i < pattern.size() && IsAsciiLetter(pattern.at(i))) {
            const QChar letter = pattern.at(i++);
            return QStringLiteral("\\c") + letter;
        }
        return QStringLiteral("\\\\c");
    }
    if (IsAsciiDigit(c) || QStringLiteral("dDwWsSfnrt").contains(c) || (!inClass && (c == u'b' || c == u'B')))
        return QStringLiteral("\\") + c;
    if (IsAsciiLetter(c))
        return QString(c); // the engine gives many letters a meaning of their own; here they are plain
    return QStringLiteral("\\") + c;
}

} // namespace

QString TranslatePattern(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size() + 8);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\\') {
            out += TranslateEscape(pattern, i, false);
        } else if (c == u'$') {
            out += QStringLiteral("\\z");
            ++i;
        } else if (c == u'[') {
            ++i;
            if (pattern.mid(i, 1) == QStringLiteral("]")) {
                out += QStringLiteral("(?!)");
                ++i;
                continue;
            }
            if (pattern.mid(i, 2) == QStringLiteral("^]")) {
                out += QStringLiteral("[\\s\\S]");
                i += 2;
                continue;
            }
            out += u'[';
            if (i < pattern.size() && pattern.at(i) == u'^')
                out += pattern.at(i++);
            while (i < pattern.size() && pattern.at(i) != u']') {
                const QChar k = pattern.at(i);
                if (k == u'\\') {
                    out += TranslateEscape(pattern, i, true);
                } else if (k == u'[') {
                    out += QStringLiteral("\\["); // never the start of a named class
                    ++i;
                } else {
                    out += k;
                    ++i;
                }
            }
            if (i < pattern.size()) {
                out += u']';
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The engine's form of a pattern, a match block and the stack of its compiled matcher. A match
// reads its result from the block before the next match runs: everything runs on one thread.
struct CompiledPattern {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    int groups = 0;
    bool compiledMatcher = false;

    CompiledPattern() = default;
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    ~CompiledPattern()
    {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

RegExp::RegExp() = default;
RegExp::~RegExp() = default;

void RegExp::SetPattern(const QString& pattern)
{
    pattern_ = pattern;
    compiled_.reset();
}

void RegExp::SetIgnoreCase(bool on)
{
    ignoreCase_ = on;
    compiled_.reset();
}

void RegExp::SetGlobal(bool on)
{
    global_ = on;
}

const std::shared_ptr<const CompiledPattern>& RegExp::compiled() const
{
    if (!compiled_) {
        // Lines end at LF alone, whatever the engine was built with, so "." matches a CR.
        // Without Unicode properties \w, \d, \s and \b know ASCII characters only; letter case
        // is folded for every letter.
        const QString pattern = QStringLiteral("(*LF)") + TranslatePattern(pattern_);
        const std::uint32_t options = PCRE2_UTF | (ignoreCase_ ? PCRE2_CASELESS : 0u);
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        auto made = std::make_shared<CompiledPattern>();
        made->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                                   &error, &errorOffset, nullptr);
        if (!made->code) {
            PCRE2_UCHAR message[256] = {};
            pcre2_get_error_message(error, message, sizeof message / sizeof message[0]);
            throw vbrt::Error(SyntaxError, QStringLiteral("RegExp"),
                              QStringLiteral("正規表現の構文エラーです。 (%1)")
                                  .arg(QString::fromUtf16(reinterpret_cast<const char16_t*>(message))));
        }
        // Without the compiled matcher (a machine the engine cannot compile for) the interpreter
        // finds the same matches.
        made->compiledMatcher = pcre2_jit_compile(made->code, PCRE2_JIT_COMPLETE) == 0;
        made->data = pcre2_match_data_create_from_pattern(made->code, nullptr);
        made->context = pcre2_match_context_create(nullptr);
        made->stack = pcre2_jit_stack_create(32 * 1024, 512 * 1024, nullptr);
        if (!made->data || !made->context || !made->stack)
            throw std::bad_alloc();
        pcre2_jit_stack_assign(made->context, nullptr, made->stack);
        std::uint32_t groups = 0;
        pcre2_pattern_info(made->code, PCRE2_INFO_CAPTURECOUNT, &groups);
        made->groups = static_cast<int>(groups);
        compiled_ = std::move(made);
    }
    return compiled_;
}

MatchScan::MatchScan(std::shared_ptr<const CompiledPattern> pattern, bool global, const QString& source)
    : pattern_(std::move(pattern)), source_(source), global_(global), ended_(false)
{
}

std::optional<MatchScan::Place> MatchScan::NextPlace()
{
    if (ended_ || offset_ > source_.size())
        return std::nullopt;
    // The first match checks the whole text; every later one starts where a match ended or one
    // whole character after it, so the text needs no second check. A text that is not whole
    // UTF-16, or a match the engine gives up on, has no (more) matches.
    const CompiledPattern& pattern = *pattern_;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(source_.utf16());
    // The compiled matcher called directly checks nothing: it serves once the text is checked.
    found_ = checked_ && pattern.compiledMatcher
                 ? pcre2_jit_match(pattern.code, subject, PCRE2_SIZE(source_.size()), PCRE2_SIZE(offset_), 0,
                                   pattern.data, pattern.context)
                 : pcre2_match(pattern.code, subject, PCRE2_SIZE(source_.size()), PCRE2_SIZE(offset_),
                               checked_ ? PCRE2_NO_UTF_CHECK : 0u, pattern.data, pattern.context);
    checked_ = true;
    if (found_ < 0) {
        ended_ = true;
        return std::nullopt;
    }
    const PCRE2_SIZE* spans = pcre2_get_ovector_pointer(pattern.data);
    const Place place{qsizetype(spans[0]), qsizetype(spans[1] - spans[0])};
    if (!global_) {
        ended_ = true;
        return place;
    }
    offset_ = place.FirstIndex + place.Length;
    if (place.Length == 0) {
        // One character on; a surrogate pair is one character to the engine.
        const bool pair = offset_ + 1 < source_.size() && source_.at(offset_).isHighSurrogate() &&
                          source_.at(offset_ + 1).isLowSurrogate();
        offset_ += pair ? 2 : 1;
    }
    return place;
}

Match MatchScan::MatchOf(const Place& place) const
{
    // The groups are read from the engine's block before anything else matches.
    const CompiledPattern& pattern = *pattern_;
    const PCRE2_SIZE* spans = pcre2_get_ovector_pointer(pattern.data);
    Match match;
    match.FirstIndex = static_cast<std::int32_t>(place.FirstIndex);
    match.Length = static_cast<std::int32_t>(place.Length);
    match.Value = source_.mid(place.FirstIndex, place.Length);
    // A group that took no part is "".
    match.SubMatches.reserve(pattern.groups);
    for (int g = 1; g <= pattern.groups; ++g) {
        const bool took = g < found_ && spans[2 * g] != PCRE2_UNSET;
        match.SubMatches.append(took ? source_.mid(qsizetype(spans[2 * g]), qsizetype(spans[2 * g + 1] - spans[2 * g]))
                                     : QString());
    }
    return match;
}

std::optional<Match> MatchScan::Next()
{
    const std::optional<Place> place = NextPlace();
    if (!place)
        return std::nullopt;
    return MatchOf(*place);
}

MatchScan RegExp::Scan(const QString& source) const
{
    return MatchScan(compiled(), global_, source);
}

bool RegExp::Test(const QString& source) const
{
    return Scan(source).NextPlace().has_value();
}

std::vector<Match> RegExp::Execute(const QString& source) const
{
    std::vector<Match> matches;
    MatchScan scan = Scan(source);
    while (std::optional<Match> match = scan.Next())
        matches.push_back(std::move(*match));
    return matches;
}

QString RegExp::Replace(const QString& source, const QString& replacement) const
{
    const std::vector<Match> matches = Execute(source);
    QString out;
    qsizetype done = 0;
    for (const Match& match : matches) {
        out += QStringView(source).mid(done, match.FirstIndex - done);
        out += ExpandReplacement(replacement, match, source);
        done = match.FirstIndex + match.Length;
    }
    out += QStringView(source).mid(done);
    return out;
}

bool ReplacementIsPlain(const QString& replacement)
{
    return !replacement.contains(u'$');
}

QString ExpandReplacement(const QString& replacement, const Match& match, const QString& source)
{
    QString out;
    const qsizetype size = replacement.size();
    const int groups = static_cast<int>(match.SubMatches.size());
    qsizetype i = 0;
    while (i < size) {
        const QChar c = replacement.at(i);
        if (c != u'$' || i + 1 >= size) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = replacement.at(i + 1);
        if (next == u'$') {
            out += u'$';
            i += 2;
        } else if (next == u'&') {
            out += match.Value;
            i += 2;
        } else if (next == u'`') {
            out += QStringView(source).left(match.FirstIndex);
            i += 2;
        } else if (next == u'\'') {
            out += QStringView(source).mid(match.FirstIndex + match.Length);
            i += 2;
        } else if (IsAsciiDigit(next)) {
            const int one = next.unicode() - u'0';
            if (i + 2 < size && IsAsciiDigit(replacement.at(i + 2))) {
                const int two = one * 10 + (replacement.at(i + 2).unicode() - u'0');
                if (two >= 1 && two <= groups) {
                    out += match.SubMatches.at(two - 1);
                    i += 3;
                    continue;
                }
            }
            if (one >= 1 && one <= groups) {
                out += match.SubMatches.at(one - 1);
                i += 2;
            } else {
                out += u'$';
                ++i;
            }
        } else {
            out += u'$';
            ++i;
        }
    }
    return out;
}

} // namespace platform::regexp
