#pragma once

// The regular-expression object: a pattern in the old engine's syntax, its options, and the
// matches of a text with their offsets and lengths counted in UTF-16 characters.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::regexp {

// One match of a text.
struct Match {
    std::int32_t FirstIndex = 0;  // offset in the text, from 0
    std::int32_t Length = 0;
    QString Value;
    QStringList SubMatches;       // one per group of the pattern; a group that took no part is ""

    friend bool operator==(const Match&, const Match&) = default;
};

// Error number raised for a pattern that cannot be used.
inline constexpr std::int32_t SyntaxError = 5017;

// A pattern made ready for matching (the engine's own form, kept out of this header).
struct CompiledPattern;

// The matches of one text, one at a time, left to right, as Execute finds them all. The text is
// checked to be whole UTF-16 once, at the first match, never again: one check per match would
// cost the text's length at every match.
class MatchScan {
public:
    MatchScan() = default;

    // The next match, none when there is no more.
    std::optional<Match> Next();
    // The same match without its texts: where it starts in the text and how long it is; MatchOf
    // gives the texts of the place found last, before the next is looked for.
    struct Place {
        qsizetype FirstIndex = 0;
        qsizetype Length = 0;
    };
    std::optional<Place> NextPlace();
    Match MatchOf(const Place& place) const;

private:
    friend class RegExp;
    MatchScan(std::shared_ptr<const CompiledPattern> pattern, bool global, const QString& source);

    std::shared_ptr<const CompiledPattern> pattern_;
    QString source_;
    qsizetype offset_ = 0;
    int found_ = 0; // the engine's answer for the match found last
    bool global_ = false;
    bool checked_ = false;
    bool ended_ = true;
};

class RegExp {
public:
    RegExp();
    ~RegExp();
    RegExp(const RegExp&) = delete;
    RegExp& operator=(const RegExp&) = delete;

    QString Pattern() const { return pattern_; }
    void SetPattern(const QString& pattern);
    bool IgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool on);
    // True: every match of a text; false: the first one alone.
    bool Global() const { return global_; }
    void SetGlobal(bool on);

    // Each raises SyntaxError when the pattern cannot be used; setting a pattern never does.
    bool Test(const QString& source) const;
    // The matches of source as Execute finds them, one at a time; it keeps the pattern and options
    // it was made with, and the source as given.
    MatchScan Scan(const QString& source) const;
    // The matches left to right, never overlapping; after an empty match the search goes on one
    // character further.
    std::vector<Match> Execute(const QString& source) const;
    // The source with every match (the first alone unless Global) replaced by the replacement,
    // expanded as ExpandReplacement says.
    QString Replace(const QString& source, const QString& replacement) const;

private:
    const std::shared_ptr<const CompiledPattern>& compiled() const;

    QString pattern_;
    bool ignoreCase_ = false;
    bool global_ = false;
    mutable std::shared_ptr<const CompiledPattern> compiled_;
};

// The replacement text for one match of source: "$1".."$99" the group's text ("$nn" takes two
// digits only when the pattern has that many groups; a number beyond them stays as written),
// "$&" the match, "$`" the text before it, "$'" the text after it, "$$" one "$".
QString ExpandReplacement(const QString& replacement, const Match& match, const QString& source);
// True when the replacement refers to nothing of a match ("$" is in none of its forms): it is the
// same text for every match.
bool ReplacementIsPlain(const QString& replacement);

// The pattern in the matching engine's own syntax: "$" outside a class is the end of the input
// only, "\uhhhh" a UTF-16 character, "\v" the vertical tab, a backslash before a letter without
// a meaning of its own that letter, "[]" nothing and "[^]" anything.
QString TranslatePattern(const QString& pattern);

} // namespace platform::regexp
