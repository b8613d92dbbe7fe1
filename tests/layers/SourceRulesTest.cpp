// Two rules of the library's sources that a compiler does not check: every header opens with a
// line on what it owns, and every database error the library raises names its kind (code
// branches on the kind, never on the text).
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The six top-level folders under VYN_SOURCE_DIR whose files both rules scan; folders not listed
// here are never read.
const QStringList kLibraryFolders = {"platform", "common",   "dataset",
                                     "menus",    "richedit", "listfield"};

// An unreadable file throws instead of giving back an empty text, so it is not read as a file with
// no raises.
QString ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

// Appends the path of each file in folder and below that matches patterns, relative to root and
// joined with '/'. Subfolders are walked before the folder's own files. A missing folder gives
// empty entry lists and adds nothing.
void CollectFiles(const QDir& root, const QString& folder, const QStringList& patterns,
                  QStringList& out)
{
    const QDir dir(root.filePath(folder));
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        CollectFiles(root, folder + QLatin1Char('/') + sub, patterns, out);
    for (const QString& file : dir.entryList(patterns, QDir::Files))
        out << folder + QLatin1Char('/') + file;
}

// Paths come back relative to VYN_SOURCE_DIR, such as "platform/db/DataSet.h", which is the form
// the tests' contains checks look for.
QStringList LibraryFiles(const QStringList& patterns)
{
    const QDir root(QStringLiteral(VYN_SOURCE_DIR));
    QStringList files;
    for (const QString& folder : kLibraryFolders)
        CollectFiles(root, folder, patterns, files);
    return files;
}

// Whether the first line after "#pragma once" and blank lines is a comment.
bool OpensWithComment(const QString& text)
{
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line == QLatin1String("#pragma once"))
            continue;
        // Block comments count as well as line comments.
        return line.startsWith(QLatin1String("//")) || line.startsWith(QLatin1String("/*"));
    }
    return false;
}

// The top-level arguments of the call whose "(" is at text[open], without comments.
QStringList Arguments(const QString& text, qsizetype open)
{
    QStringList args;
    QString current;
    int depth = 0;
    bool inString = false;
    // The bracket depth counts '(', '{' and '[' alike, so a comma inside any nested bracket does
    // not split an argument.
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            current += c;
            // The character after a backslash is copied unchecked, so an escaped quote does not
            // end the string.
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text[++i];
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        // The scan stops on the newline and the loop's ++i steps past it, so the comment and its
        // line break are both dropped.
        if (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('/')) {
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        // The closing quote is searched from two characters on, or three after a backslash. For
        // '\'' that skips the escaped quote; for ')' it lands on the quote right after. An
        // unterminated literal ends the scan.
        if (c == QLatin1Char('\'') && i + 2 < text.size()) {
            // A character literal: '(' and ',' are no punctuation of the call.
            const qsizetype end =
                text.indexOf(QLatin1Char('\''), i + (text[i + 1] == QLatin1Char('\\') ? 3 : 2));
            if (end < 0)
                break;
            current += text.mid(i, end - i + 1);
            i = end;
            continue;
        }
        // The opening quote is not consumed here: it falls through and is copied at the end of the
        // loop body.
        if (c == QLatin1Char('"'))
            inString = true;
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            // Only the call's own opening bracket is left out of the text; nested brackets are
            // kept in the argument.
            if (depth++ == 0)
                continue;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            // Closing the outermost bracket pushes the last argument. If the text ends before
            // that, the pending argument is never pushed and only the arguments closed by a comma
            // come back.
            if (--depth == 0) {
                // simplified() collapses whitespace runs, newlines included. For example "\n
                // QStringLiteral(\"a (b\") // kind?\n  .arg(n)" becomes one argument,
                // "QStringLiteral(\"a (b\") .arg(n)".
                args << current.simplified();
                break;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << current.simplified();
            current.clear();
            continue;
        }
        current += c;
    }
    // An empty call such as "f()" pushes one empty string at the close. Clearing it gives zero
    // arguments, which KindlessRaises skips.
    if (args.size() == 1 && args[0].isEmpty())
        args.clear();
    return args;
}

// "file:line: ..." for each raise of a database error that names no kind: EDatabaseError with
// its message alone, DatabaseError with a message and at most a component.
QStringList KindlessRaises(const QString& file, const QString& text)
{
    QStringList found;
    for (const char* name : {"EDatabaseError(", "DatabaseError("}) {
        const QString call = QString::fromLatin1(name);
        // Only "EDatabaseError(" starts with 'E'. For that name a kind follows the message; for
        // DatabaseError the kind comes first.
        const bool exceptionClass = call.startsWith(QLatin1Char('E'));
        for (qsizetype at = text.indexOf(call); at >= 0; at = text.indexOf(call, at + 1)) {
            // "DatabaseError(" is also found inside "EDatabaseError(". A letter, digit or '_' just
            // before the match rejects it as part of a longer name.
            const QChar before = at > 0 ? text[at - 1] : QChar(' ');
            if (before.isLetterOrNumber() || before == QLatin1Char('_'))
                continue; // another name ending in it (EDatabaseError for DatabaseError)
            const QStringList args = Arguments(text, at + call.size() - 1);
            // A first argument that starts with a type is a parameter list, such as "const
            // QString& Message", not a raise.
            if (args.isEmpty() || args[0].startsWith(QLatin1String("const ")) ||
                args[0].startsWith(QLatin1String("QString ")) ||
                args[0].startsWith(QLatin1String("TDatabaseErrorKind ")))
                continue; // a declaration or definition
            // For EDatabaseError, a lone argument is a message with no kind. For DatabaseError, a
            // lone argument, or a first argument that is a message (QString..., QStringLiteral, a
            // literal, tr), has no kind. Any other first argument, such as dekState or e, passes.
            const bool kindless =
                exceptionClass ? args.size() == 1
                               : args.size() == 1 || args[0].startsWith(QLatin1String("QString")) ||
                                     args[0].startsWith(QLatin1Char('"')) ||
                                     args[0].startsWith(QLatin1String("tr("));
            if (kindless)
                found << QStringLiteral("%1:%2: %3 names no error kind")
                             .arg(file)
                             .arg(text.left(at).count(QLatin1Char('\n')) + 1)
                             .arg(call + args.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
    }
    return found;
}

TEST(SourceRules, TheCheckersFindWhatTheyLookFor)
{
    // Each snippet is paired with the number of kindless raises it holds.
    const std::vector<std::pair<const char*, int>> raises = {
        {"throw EDatabaseError(QStringLiteral(\"x\"));", 1},
        {"throw EDatabaseError(QStringLiteral(\"x, y\").arg(f(1, 2)));", 1},
        {"DatabaseError(QStringLiteral(\"x\"), this);", 1},
        {"DatabaseError(\n  QStringLiteral(\"a (b\") // kind?\n  .arg(n));", 1},
        {"throw EDatabaseError(QStringLiteral(\"x\"), dekLocked);", 0},
        {"throw EDatabaseError(what + message, kind);", 0},
        {"DatabaseError(dekState, QStringLiteral(\"x\"), this);", 0},
        {"DatabaseError(e, this);", 0},
        {"DatabaseError(dekInvalidValue, QStringLiteral(\"x\").arg(QLatin1Char(')')));", 0},
        {"DatabaseError(QString(QLatin1Char(',')) + s, this);", 1},
        {"void DatabaseError(const QString& Message, const TComponent* Component);", 0},
        {"catch (const EDatabaseError& e) { f(); }", 0},
    };
    // Streaming the snippet names the case that failed.
    for (const auto& [text, count] : raises)
        EXPECT_EQ(KindlessRaises(QStringLiteral("x.cpp"), QString::fromUtf8(text)).size(), count)
            << text;
    EXPECT_EQ(KindlessRaises(QStringLiteral("x.cpp"),
                             QStringLiteral("a;\nb;\nDatabaseError(QString());")),
              QStringList{"x.cpp:3: DatabaseError(QString()) names no error kind"});

    EXPECT_TRUE(OpensWithComment(QStringLiteral("#pragma once\n\n// Owns x.\n\n#include <y>")));
    EXPECT_FALSE(OpensWithComment(QStringLiteral("#pragma once\n\n#include <y>\n// x\n")));
    EXPECT_FALSE(OpensWithComment(QString()));
}

TEST(SourceRules, EveryLibraryHeaderOpensWithWhatItOwns)
{
    const QStringList headers = LibraryFiles({"*.h"});
    // Without this guard, a wrong VYN_SOURCE_DIR would find no headers and the loop would pass
    // with nothing checked.
    ASSERT_TRUE(headers.contains(QStringLiteral("platform/db/DataSet.h"))) << VYN_SOURCE_DIR;
    for (const QString& header : headers) {
        EXPECT_TRUE(OpensWithComment(ReadFile(QDir(VYN_SOURCE_DIR).filePath(header))))
            << header.toStdString() << " opens with no line on what it owns";
    }
}

TEST(SourceRules, EveryDatabaseErrorOfTheLibraryNamesItsKind)
{
    const QStringList sources = LibraryFiles({"*.h", "*.cpp"});
    ASSERT_TRUE(sources.contains(QStringLiteral("platform/db/Table.cpp"))) << VYN_SOURCE_DIR;
    // ADD_FAILURE reports every kindless raise in every file instead of stopping at the first.
    for (const QString& file : sources)
        for (const QString& problem :
             KindlessRaises(file, ReadFile(QDir(VYN_SOURCE_DIR).filePath(file))))
            ADD_FAILURE() << problem.toStdString();
}

} // namespace
