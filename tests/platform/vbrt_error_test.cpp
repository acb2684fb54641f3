/*
 * Checks the runtime's Error value and the functions that raise it. It covers the number, source
 * and description an Error carries, the Japanese description tied to each error number, and that
 * file-system failures and value conversions raise with those same texts. Raised runs a call and
 * returns the Error it threw; a call that throws nothing becomes a test failure, so the table
 * tests can still compare fields. Where a description carries a detail, such as a path or a method
 * name, the detail follows the standard text after one space, in parentheses.
 */
#include "platform/filesystem/HostError.h"
#include "platform/vbrt/Value.h"
#include "support/RaisedError.h"

#include <cerrno>
#include <functional>

using platform::vbrt::Error;
namespace ErrorNumber = platform::vbrt::ErrorNumber;

TEST(VbError, RaiseCarriesNumberSourceAndDescription)
{
    try {
        // Raise with only a source and a text raises the Application number.
        platform::vbrt::Raise(QStringLiteral("GetPadInfo"), QStringLiteral("タグがありません。"));
        FAIL() << "nothing raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrorNumber::Application);
        EXPECT_EQ(e.source(), QStringLiteral("GetPadInfo"));
        EXPECT_EQ(e.description(), QStringLiteral("タグがありません。"));
    }
    // EXPECT_RAISES runs the statement and compares the number of the Error it throws.
    EXPECT_RAISES(throw Error(ErrorNumber::Overflow, "x", "y"), ErrorNumber::Overflow);
    // A description or source holding what looks like a place marker (a file name) stands as it is.
    const Error marked(ErrorNumber::FileNotFound, QStringLiteral("Open%1"), QStringLiteral("/tmp/a%2b%3.pad"));
    // what() reads as the description, the number in parentheses, then the source. Worked:
    // "/tmp/a%2b%3.pad (53) Open%1" shows the percent markers pass through with no argument put
    // into them.
    EXPECT_STREQ(marked.what(), QStringLiteral("/tmp/a%2b%3.pad (53) Open%1").toStdString().c_str());
}

namespace {

// What a raise delivered, or a failure when it raised nothing.
template <class Call>
Error Raised(Call call)
{
    try {
        call();
    } catch (const Error& e) {
        // The Error is returned by value, so the caller keeps it after the catch block ends.
        return e;
    }
    ADD_FAILURE() << "nothing raised";
    // Returning number 0 makes the caller's number check fail as well, instead of reading a
    // garbage value.
    return Error(0, {}, {});
}

} // namespace

TEST(VbError, EveryRaisedNumberHasItsJapaneseText)
{
    struct Row {
        std::int32_t number;
        const char* text;
    };
    // Each known number maps to one fixed text; the last row shows that any other number gets the
    // general application-defined text.
    const Row rows[] = {
        {ErrorNumber::InvalidProcedureCall, "プロシージャの呼び出し、または引数が不正です。"},
        {ErrorNumber::Overflow, "オーバーフローしました。"},
        {ErrorNumber::OutOfMemory, "メモリが不足しています。"},
        {ErrorNumber::SubscriptOutOfRange, "インデックスが有効範囲にありません。"},
        {ErrorNumber::DivisionByZero, "0 で除算しました。"},
        {ErrorNumber::TypeMismatch, "型が一致しません。"},
        {ErrorNumber::BadFileNameOrNumber, "ファイル名または番号が不正です。"},
        {ErrorNumber::FileNotFound, "ファイルが見つかりません。"},
        {ErrorNumber::BadFileMode, "ファイルのモードが不正です。"},
        {ErrorNumber::FileAlreadyOpen, "ファイルは既に開かれています。"},
        {ErrorNumber::IoError, "デバイス I/O エラーです。"},
        {ErrorNumber::FileAlreadyExists, "既に同名のファイルが存在しています。"},
        {ErrorNumber::DiskFull, "ディスクの空き容量が不足しています。"},
        {ErrorNumber::InputPastEndOfFile, "ファイルにこれ以上データがありません。"},
        {ErrorNumber::TooManyFiles, "ファイルが多すぎます。"},
        {ErrorNumber::PermissionDenied, "書き込みできません。"},
        {ErrorNumber::PathFileAccessError, "パス名が無効です。"},
        {ErrorNumber::PathNotFound, "パスが見つかりません。"},
        {ErrorNumber::ObjectVariableNotSet, "オブジェクト変数または With ブロック変数が設定されていません。"},
        {ErrorNumber::ControlArrayElementMissing, "コントロール配列の要素が存在しません。"},
        {ErrorNumber::ObjectAlreadyLoaded, "オブジェクトは既に読み込まれています。"},
        {ErrorNumber::CannotUnloadDesignControl, "デザイン時に作成されたコントロールはアンロードできません。"},
        {ErrorNumber::ObjectRequired, "オブジェクトが必要です。"},
        {ErrorNumber::CannotCreateObject, "コンポーネントはオブジェクトを作成できません。"},
        {ErrorNumber::ObjectDoesNotSupport, "オブジェクトは、このプロパティまたはメソッドをサポートしていません。"},
        {ErrorNumber::WrongNumberOfArguments, "引数の数が一致していません。または不正なプロパティを指定しています。"},
        {ErrorNumber::CancelSelected, "キャンセルが選択されました。"},
        // A number nobody gave a text to still reads as an error, not as an empty line.
        {12345, "アプリケーション定義またはオブジェクト定義のエラーです。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        const QString text = QString::fromUtf8(row.text);
        // ErrorDescription and RaiseNumber must give the same text for a number, so messages match
        // however they were raised.
        EXPECT_EQ(platform::vbrt::ErrorDescription(row.number), text);
        const Error e = Raised([&] { platform::vbrt::RaiseNumber(row.number, QStringLiteral("Somewhere")); });
        EXPECT_EQ(e.number(), row.number);
        EXPECT_EQ(e.source(), QStringLiteral("Somewhere"));
        EXPECT_EQ(e.description(), text);
    }
}

TEST(VbError, RaiseNumberPutsTheDetailAfterTheText)
{
    const Error e = Raised([] {
        // The third argument is the detail that goes after the text.
        platform::vbrt::RaiseNumber(ErrorNumber::ObjectDoesNotSupport, QStringLiteral("TavelinCom"),
                                    QStringLiteral("NoSuchMethod"));
    });
    EXPECT_EQ(e.number(), ErrorNumber::ObjectDoesNotSupport);
    EXPECT_EQ(e.description(),
              QStringLiteral("オブジェクトは、このプロパティまたはメソッドをサポートしていません。 (NoSuchMethod)"));
}

TEST(VbError, HostErrorsAndValueRulesUseTheSameTexts)
{
    namespace fs = platform::filesystem;
    struct Row {
        const char* why;
        std::function<void()> call;
        std::int32_t number;
        QString description;
    };
    const QString path = QStringLiteral("/nowhere/x.pad");
    // ENOENT with Missing::File gives FileNotFound, ENOMEM gives OutOfMemory and EACCES gives
    // PermissionDenied. Refused::Reading switches the permission text from writing to reading. The
    // path becomes the detail. The conversion rows raise with no detail: CInt of 40000 overflows,
    // and CLng of a non-numeric string is a type mismatch.
    const Row rows[] = {
        {"missing file", [&] { fs::RaiseHostError(ENOENT, QStringLiteral("OpenTextFile"), path, fs::Missing::File); },
         ErrorNumber::FileNotFound, QStringLiteral("ファイルが見つかりません。 (/nowhere/x.pad)")},
        {"no memory", [&] { fs::RaiseHostError(ENOMEM, QStringLiteral("OpenTextFile"), path, fs::Missing::File); },
         ErrorNumber::OutOfMemory, QStringLiteral("メモリが不足しています。 (/nowhere/x.pad)")},
        {"numbered raise", [&] { fs::RaiseNumber(ErrorNumber::PermissionDenied, QStringLiteral("CopyFile"), path); },
         ErrorNumber::PermissionDenied, QStringLiteral("書き込みできません。 (/nowhere/x.pad)")},
        {"a refused write", [&] { fs::RaiseHostError(EACCES, QStringLiteral("Write"), path, fs::Missing::Path); },
         ErrorNumber::PermissionDenied, QStringLiteral("書き込みできません。 (/nowhere/x.pad)")},
        {"a refused read",
         [&] {
             fs::RaiseHostError(EACCES, QStringLiteral("ReadMember"), path, fs::Missing::Path,
                                platform::vbrt::Refused::Reading);
         },
         ErrorNumber::PermissionDenied, QStringLiteral("読み込みできません。 (/nowhere/x.pad)")},
        {"narrowing", [] { platform::vbrt::CInt(40000.0); }, ErrorNumber::Overflow,
         QStringLiteral("オーバーフローしました。")},
        {"not a number", [] { platform::vbrt::CLng(QVariant(QStringLiteral("abc"))); }, ErrorNumber::TypeMismatch,
         QStringLiteral("型が一致しません。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const Error e = Raised(row.call);
        EXPECT_EQ(e.number(), row.number);
        EXPECT_EQ(e.description(), row.description);
    }
    // A host failure without a number of its own keeps the host's words after the usual text.
    const Error io = Raised([&] { fs::RaiseHostError(EIO, QStringLiteral("ReadLine"), path, fs::Missing::File); });
    EXPECT_EQ(io.number(), ErrorNumber::IoError);
    EXPECT_TRUE(io.description().startsWith(QStringLiteral("デバイス I/O エラーです。 "))) << io.what();
    EXPECT_TRUE(io.description().endsWith(QStringLiteral(" (/nowhere/x.pad)"))) << io.what();
}
