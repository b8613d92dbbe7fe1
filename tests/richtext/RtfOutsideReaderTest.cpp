// What our writer produces, read by a small outside reader (unrtf) where it is installed: every
// word comes through.
#include "platform/richtext/Rtf.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace vyn;

namespace {

// unrtf's HTML (its text output has no characters beyond ASCII) as words.
QStringList UnrtfWords(const QString& file)
{
    // Runs the unrtf found on PATH with --html on the file. If unrtf has not finished within 20
    // seconds or exits with a nonzero code, the test records a failure with unrtf's stderr and
    // returns an empty list. The caller's word search then fails on the first word.
    QProcess p;
    p.start(QStandardPaths::findExecutable("unrtf"), {"--html", file});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        ADD_FAILURE() << "unrtf failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // QTextDocument turns unrtf's HTML into plain text and decodes its entities, so non-ASCII
    // words compare equal to the document's own QString text.
    QTextDocument html;
    html.setHtml(QString::fromUtf8(p.readAllStandardOutput()));
    const QString text = html.toPlainText();
    return text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

// Every case shares one font and 24 half-points (12 pt) and differs only in the three style flags.
// The writer's control words for bold, italic and underline therefore sit right against the text,
// and unrtf has to end each one in the right place.
RichCharFormat Styled(bool bold, bool italic, bool underline)
{
    RichCharFormat f;
    f.fontName = QStringLiteral("Liberation Serif");
    f.sizeHalfPoints = 24;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    return f;
}

} // namespace

TEST(RtfOutsideReader, UnrtfReadsTheSameWords)
{
    if (QStandardPaths::findExecutable("unrtf").isEmpty())
        GTEST_SKIP() << "unrtf is not on PATH; install the unrtf package to check that an outside "
                        "reader gets every word of the RTF this writer produces";
    const RichCharFormat plain = Styled(false, false, false);
    const struct
    {
        const char* name;
        std::vector<std::pair<QString, RichCharFormat>> runs; // "\n" starts a paragraph
        RichNumberStyle list = RichNumberStyle::None;
    } cases[] = {
        {"styles",
         {{"Plain ", plain},
          {"bold", Styled(true, false, false)},
          {" and ", plain},
          {"italic", Styled(false, true, false)},
          {" words", plain}}},
        {"punctuation after control words",
         {{"Hello ", plain},
          {"under", Styled(false, false, true)},
          {", world; ", plain},
          {"bold", Styled(true, false, false)},
          {"! (done) ", plain},
          {"it", Styled(false, true, false)},
          {"'s 12-3 {x}", plain}}},
        {"non-Latin text",
         {{QString::fromUtf8("Жук, ель; 日本語テキスト ok "), plain},
          {QString::fromUtf8("ü€x ") + QString::fromUtf8("\xF0\x9F\x98\x80") + "q end", plain}}},
        {"lists",
         {{"first item", plain}, {"\n", plain}, {"second item", plain}},
         RichNumberStyle::Arabic},
    };
    const vyn::test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The document starts with one paragraph carrying the case's numbering. Each "\n" run
        // appends another paragraph with the same format, so "lists" becomes two Arabic-numbered
        // paragraphs.
        RichDocument doc;
        RichParaFormat para;
        para.numbering.style = c.list;
        doc.AppendParagraph(para);
        for (const auto& [text, format] : c.runs) {
            if (text == "\n")
                doc.AppendParagraph(para);
            else
                doc.AppendText(text, format);
        }
        const QString file = dir.File(QStringLiteral("doc.rtf"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(WriteRtf(doc));
        f.close();
        // Our words, in order, among unrtf's (which may add list labels).
        const QStringList theirs = UnrtfWords(file);
        // An in-order match: at only moves forward, so our words must appear in unrtf's output in
        // the same order, with extra words skipped. For example, "first item second item" matches
        // "1. first item 2. second item", with at stepping past "1." and "2.".
        int at = 0;
        for (const QString& word :
             doc.PlainText().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
            while (at < theirs.size() && theirs[at] != word)
                ++at;
            EXPECT_LT(at, theirs.size()) << "unrtf lost '" << word.toStdString() << "' of "
                                         << theirs.join(' ').toStdString();
            // Once at reaches the end, every later word would also be missing, so the loop stops
            // after the first lost word.
            if (at == theirs.size())
                break;
            ++at;
        }
    }
}
