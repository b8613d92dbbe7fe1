/*
 * Tests the RTF reader. Tables of small inputs go through both ReadRtf's document text and the
 * RtfPlainText fast path, and each must give the expected string. The inputs cover paragraphs,
 * code pages, Unicode escapes, skipped destinations, hidden text, and damaged or oversized input.
 * Further tests check character and paragraph formats, both forms of list numbering, hidden runs,
 * input that is not RTF, randomly mutated RTF, and the stored fuzz inputs. Nearly every test
 * compares the two readers with each other, so they stay in step on good and bad input alike.
 */
#include "platform/richtext/Rtf.h"
#include "tests/richtext/RichFormats.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <random>

using namespace vyn;

namespace {

// Builds an expected format with only the font name and size set; the default of 24 half-points is
// 12 pt. Every other field keeps RichCharFormat's default value.
RichCharFormat Named(const QString& font, int halfPoints = 24)
{
    RichCharFormat f;
    f.fontName = font;
    f.sizeHalfPoints = halfPoints;
    return f;
}

// Shorthand for decoding a UTF-8 literal, so expected non-ASCII text can be written as it reads.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Returns the first run, in paragraph order, whose text contains the substring, or null when none
// does. Callers that dereference the result without an ASSERT rely on the text being present.
const RichRun* FindRun(const RichDocument& d, const QString& text)
{
    for (const RichParagraph& p : d.Paragraphs())
        for (const RichRun& r : p.runs)
            if (r.text.contains(text))
                return &r;
    return nullptr;
}

// The plain-text fast path must agree with the document on every input, good or bad.
void ExpectFastPathAgrees(const QByteArray& rtf)
{
    // Streaming the input into the failure message shows which exact bytes made the two readers
    // disagree.
    EXPECT_EQ(RtfPlainText(rtf), ReadRtf(rtf).PlainText()) << rtf.toStdString();
}

} // namespace

TEST(RtfReader, TextOfEachConstruct)
{
    const struct
    {
        const char* name;
        QByteArray rtf;
        QString text;
    } table[] = {
        // paragraphs
        {"no paragraph", "{\\rtf1 }", ""},
        {"one unterminated", "{\\rtf1 abc}", "abc"},
        {"one terminated", "{\\rtf1 abc\\par}", "abc"},
        {"two", "{\\rtf1 a\\par b}", "a\nb"},
        {"empty last", "{\\rtf1 a\\par\\par}", "a\n"},
        {"backslash newline is \\par", "{\\rtf1 a\\\nb}", "a\nb"},
        {"line, tab and specials",
         "{\\rtf1 a\\line b\\tab c\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"
         "\\~\\-\\_}",
         U("a\u2028b\tc—–•‘’“”\u00a0\u00ad\u2011")},
        {"raw newlines ignored, raw tab kept", "{\\rtf1 a\r\nb\tc\x01}", "ab\tc"},
        {"escapes", "{\\rtf1 \\\\ \\{ \\}}", "\\ { }"},
        {"delimiter space only once", "{\\rtf1 \\b  two}", " two"},
        {"table cells", "{\\rtf1 a\\cell b\\cell\\row c}", "a\tb\nc"},
        // code pages
        {"ansi default 1252", "{\\rtf1\\ansi caf\\'e9 \\'80}", U("café €")},
        {"ansicpg 1251", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", U("Аб")},
        {"ansicpg 1250", "{\\rtf1\\ansi\\ansicpg1250 \\'9e\\'e8}", U("žč")},
        {"font charset wins",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}{\\f2\\fcharset161 "
         "G;}}\\f1\\'c0\\f0\\'c0\\f2\\'c1}",
         U("АÀΑ")},
        {"Shift-JIS pair", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0\\'82\\'a0\\'93\\'fa}",
         U("あ日")},
        {"Shift-JIS raw trail byte", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0\\'83A}",
         U("ア")},
        {"GBK", "{\\rtf1\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", U("你好")},
        {"raw 8-bit byte", "{\\rtf1\\ansi caf\xe9}", U("café")},
        {"bad hex", "{\\rtf1 a\\'g1\\'4}", "ag1\x04"},
        // Unicode
        {"\\u with one fallback", "{\\rtf1 \\u233?x}", U("éx")},
        {"\\u negative", "{\\rtf1 \\u-3913?}", U("\uf0b7")},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", U("😀")},
        {"\\uc2 skips two", "{\\rtf1\\uc2 \\u26085\\'93\\'fa!}", U("日!")},
        {"\\uc0 skips none", "{\\rtf1\\uc0 \\u26085 !}", U("日!")},
        {"\\uc scoped to group", "{\\rtf1 {\\uc2 \\u26085\\'93\\'fa}\\u233?}", U("日é")},
        {"fallback cut short by group end", "{\\rtf1\\uc3 {\\u233?}x}", U("éx")},
        {"fallback counts control words", "{\\rtf1 \\u233\\'e9x}", U("éx")},
        {"\\upr keeps the Unicode form", "{\\rtf1 {\\upr{ansi}{\\*\\ud{\\u233?t\\u233?}}}}",
         U("été")},
        // what is not text
        {"header tables",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
         "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}x}",
         "x"},
        {"ignorable destination", "{\\rtf1 a{\\*\\foo b{c}}d}", "ad"},
        {"unknown word ignored, unknown group kept", "{\\rtf1 a\\foo b{\\bar c}d}", "abcd"},
        {"picture", "{\\rtf1 a{\\pict\\pngblip 89504e47{\\*\\blipuid 0}}b}", "ab"},
        {"binary data with braces", "{\\rtf1 a{\\pict\\bin5 }{\\}\\b}c}", "ac"},
        {"\\bin outside a picture", "{\\rtf1 a\\bin3 xyzb}", "ab"},
        {"field shows its result",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
        {"unstarred field instruction", "{\\rtf1 {\\field{\\fldinst PAGE}{\\fldrslt 3}}}", "3"},
        {"list labels", "{\\rtf1 {\\pntext 1.\\tab}{\\listtext \\'95\\tab}item}", "item"},
        {"headers and footnotes", "{\\rtf1 {\\header h}a{\\footnote n}b}", "ab"},
        {"hidden text", "{\\rtf1\\ansi a {\\v secret} b\\par}", "a  b"},
        {"hidden until \\v0 or \\plain", "{\\rtf1 a\\v b\\v0 c\\v d\\plain e}", "ace"},
        {"hidden cell keeps the row's tabs right", "{\\rtf1 a\\cell{\\v b\\cell}c\\cell\\row}",
         "a\tc"},
        {"hidden paragraph is an empty line", "{\\rtf1 a\\par{\\v b}\\par c}", "a\n\nc"},
        {"hidden text alone after the last \\par", "{\\rtf1 a\\par{\\v b}}", "a\n"},
        {"nested table's fallback",
         "{\\rtf1\\ansi\\trowd\\cellx5000\\pard\\intbl\\itap2 X\\nestcell{\\*\\nesttableprops"
         "\\trowd\\cellx4000\\nestrow}{\\nonesttables FALLBACK\\par}\\pard\\intbl\\itap1 "
         "Y\\cell\\row}",
         "X\tY"},
        // damage
        {"truncated in a group", "{\\rtf1 abc{\\b def", "abcdef"},
        {"truncated in a control word", "{\\rtf1 abc\\pa", "abc"},
        {"truncated after backslash", "{\\rtf1 abc\\", "abc"},
        {"truncated in hex", "{\\rtf1 abc\\'e", U("abc\u000e")},
        {"unbalanced open", "{\\rtf1 {{{abc", "abc"},
        {"stray close ends the document", "{\\rtf1 a}b}", "a"},
        {"trailing bytes ignored", QByteArray("{\\rtf1 a}\r\n\0\0", 8), "a"},
        {"truncated font table", "{\\rtf1{\\fonttbl{\\f0 Ari", ""},
        {"truncated picture", "{\\rtf1 a{\\pict 0102", "a"},
        {"huge \\bin", "{\\rtf1 a\\bin99999999999 b}", "a"},
        {"huge parameters", "{\\rtf1\\fs99999999999999999999\\u99999999\\uc2147483647 a}", "a"},
        {"negative \\bin", "{\\rtf1 a\\bin-5 b}", "ab"},
    };
    // Each row is checked against both readers, so a construct that one of them handles
    // differently fails under that row's name.
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(ReadRtf(t.rtf).PlainText(), t.text);
        EXPECT_EQ(RtfPlainText(t.rtf), t.text);
    }
}

// Input that does not begin with {\rtf is read as plain text. Each of CRLF, CR and LF starts a
// paragraph, so "a\r\nb\rc\nd" gives four paragraphs, and a trailing line ending adds an empty
// last one, giving two. Bytes that are valid UTF-8 decode as UTF-8; otherwise they decode as
// Windows-1252. The leading-space row shows that the marker must be at the very first byte.
TEST(RtfReader, PlainTextWhenNotRtf)
{
    const struct
    {
        QByteArray in;
        QString text;
        size_t paragraphs;
    } table[] = {
        {"", "", 1},
        {"one", "one", 1},
        {"a\r\nb\rc\nd", "a\nb\nc\nd", 4},
        {"last line ends\r\n", "last line ends\n", 2},
        {"caf\xc3\xa9", U("café"), 1},    // UTF-8
        {"caf\xe9 \x80", U("café €"), 1}, // not UTF-8: Windows-1252
        {" {\\rtf1 not at start}", " {\\rtf1 not at start}", 1},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.in.toStdString());
        const RichDocument d = ReadRtf(t.in);
        EXPECT_EQ(d.PlainText(), t.text);
        EXPECT_EQ(d.Paragraphs().size(), t.paragraphs);
        EXPECT_EQ(RtfPlainText(t.in), t.text);
        EXPECT_FALSE(IsRtf(t.in));
    }
    // A QString holding RTF with characters beyond Latin-1 still reads them.
    const QString rtf = U("{\\rtf1 \\b 日本\\b0  x}");
    // The QString overloads take the characters themselves. In "\b0  x" one space delimits the
    // control word and the other is text, giving "日本 x", and the run before it keeps bold.
    EXPECT_TRUE(IsRtf(rtf));
    EXPECT_EQ(ReadRtf(rtf).PlainText(), U("日本 x"));
    EXPECT_EQ(RtfPlainText(rtf), U("日本 x"));
    EXPECT_TRUE(FindRun(ReadRtf(rtf), U("日本"))->format.bold);
    // The plain-text path for a QString also turns CRLF into a single newline.
    EXPECT_EQ(RtfPlainText(U("x\r\ny")), "x\ny");
}

TEST(RtfReader, CharacterFormatting)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman{\\*\\panose 0}Times New "
        "Roman{\\*\\falt Tms};}\\f2\\fmodern Courier New;}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "deffont {\\f0\\fs32\\b\\i\\ul\\strike\\cf1 all} {\\f2\\uldb dbl\\ulnone no}"
        " {\\b\\b0 off}{\\cf2\\plain plain}{\\cf9 badcolour}{\\f7 badfont}{\\fs0 zero}}";
    const RichDocument d = ReadRtf(rtf);
    const RichRun* r = FindRun(d, "deffont");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->format, Named("Times New Roman"));

    r = FindRun(d, "all");
    ASSERT_TRUE(r);
    RichCharFormat all{"Arial", 32, true, true, true, true, QColor(255, 0, 0)};
    EXPECT_EQ(r->format, all);

    r = FindRun(d, "dbl");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->format.fontName, "Courier New");
    EXPECT_TRUE(r->format.underline);
    EXPECT_FALSE(FindRun(d, "no")->format.underline);

    for (const char* text : {"off", "plain", "badcolour", "zero"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(FindRun(d, text));
        EXPECT_EQ(FindRun(d, text)->format, Named("Times New Roman"));
    }
    EXPECT_EQ(FindRun(d, "badfont")->format, RichCharFormat{});
}

// Paragraph properties persist across \par until \pard, and the ones in effect when \par is
// reached apply. So "right" gets \qr even though the word comes before it. Closing a group
// restores the properties from before it, so "after group" is right-aligned again. Text left after
// the last \par still forms a sixth paragraph.
TEST(RtfReader, ParagraphFormatting)
{
    const QByteArray rtf = "{\\rtf1 \\qc\\li100\\ri50\\fi-20 centred\\par "
                           "still centred\\par "
                           "\\pard right\\qr\\par"
                           "{\\qj grouped\\par}"
                           "after group\\par"
                           "\\pard\\qj last without par}";
    const RichDocument d = ReadRtf(rtf);
    ASSERT_EQ(d.Paragraphs().size(), 6u);
    const auto& p = d.Paragraphs();
    RichParaFormat centred;
    centred.alignment = RichAlignment::Center;
    centred.li = 100;
    centred.ri = 50;
    centred.fi = -20;
    EXPECT_EQ(p[0].format, centred);
    EXPECT_EQ(p[1].format, centred);
    EXPECT_EQ(p[2].format.alignment, RichAlignment::Right); // properties at \par count
    EXPECT_EQ(p[2].format.li, 0);
    EXPECT_EQ(p[3].format.alignment, RichAlignment::Justify);
    EXPECT_EQ(p[4].format.alignment, RichAlignment::Right); // the group restored it
    EXPECT_EQ(p[5].format.alignment, RichAlignment::Justify);
}

// The first three paragraphs use \pn: \pnlvlblt is a bullet, \pnucrm with \pnstart4 is UpperRoman
// from 4, and \pnlvl3 becomes level 2, so levels are stored from zero. \pard clears numbering.
// \ls1 leads through override 1 to list 7: level 0 is Arabic from 3, and the override's own
// \levelstartat9 is not applied. \ilvl1 gives list 7's second level, LowerRoman. An unknown \ls5
// falls back to a bullet. \ilvl5, a level list 7 lacks, keeps level 5 with the LowerRoman style of
// its last defined level.
TEST(RtfReader, NumberingInBothForms)
{
    // The older \pn form, as word processors of the 1990s wrote it, then the list-table form.
    const QByteArray rtf =
        "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}"
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext\\'02\\'00.;}}"
        "{\\listlevel\\levelnfc4\\levelnfcn2}\\listid7}"
        "{\\list{\\listlevel\\levelnfc23}\\listid8}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0{\\lfolevel"
        "\\levelstartat9}\\ls1}{\\listoverride\\listid8\\ls2}}"
        "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}bullet\\par"
        "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart4{\\pntxta .}}roman\\par"
        "{\\*\\pn\\pnlvl3\\pnlcltr}outline\\par"
        "\\pard plain\\par"
        "\\ls1 list one\\par"
        "\\ilvl1 level two\\par"
        "\\pard\\ls2\\ilvl0 list bullet\\par"
        "\\pard\\ls5 unknown override\\par"
        "\\pard\\ls1\\ilvl5 missing level\\par}";
    const RichDocument d = ReadRtf(rtf);
    ASSERT_EQ(d.Paragraphs().size(), 9u);
    EXPECT_EQ(d.PlainText(), "bullet\nroman\noutline\nplain\nlist one\nlevel two\nlist "
                             "bullet\nunknown override\nmissing level");
    const RichNumbering expected[] = {
        {RichNumberStyle::Bullet, 0, 1},      {RichNumberStyle::UpperRoman, 0, 4},
        {RichNumberStyle::LowerLetter, 2, 1}, {},
        {RichNumberStyle::Arabic, 0, 3},      {RichNumberStyle::LowerRoman, 1, 1},
        {RichNumberStyle::Bullet, 0, 1},      {RichNumberStyle::Bullet, 0, 1},
        {RichNumberStyle::LowerRoman, 5, 1},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.Paragraphs()[i].format.numbering, expected[i]);
    }
}

TEST(RtfReader, HiddenRunsAreKeptApart)
{
    const RichDocument d = ReadRtf(QByteArray("{\\rtf1\\ansi a {\\v secret} b\\par"
                                              "{\\b\\v bold hidden}\\par}"));
    // Hidden text stays in the document as runs of its own with the hidden flag, but is left out
    // of the plain text.
    const auto hidden = vyn::test::Fmt([](RichCharFormat& f) { f.hidden = true; });
    RichDocument expected;
    expected.AppendParagraph();
    expected.AppendText(QStringLiteral("a "));
    expected.AppendText(QStringLiteral("secret"), hidden);
    expected.AppendText(QStringLiteral(" b"));
    expected.AppendParagraph();
    expected.AppendText(QStringLiteral("bold hidden"),
                        vyn::test::Fmt([](RichCharFormat& f) { f.hidden = f.bold = true; }));
    EXPECT_EQ(d, expected);
    // "a " and " b" surround the hidden run, hence the two spaces. The all-hidden second paragraph
    // still adds its line, so the text ends in "\n".
    EXPECT_EQ(d.PlainText(), QStringLiteral("a  b\n"));
    EXPECT_EQ(d.Paragraphs()[0].Text(), QStringLiteral("a  b"));
    // Written back as hidden: read again, the same runs, and still out of the plain text.
    const QByteArray written = WriteRtf(d);
    // The writer marks hidden runs with \v followed by a delimiting space.
    EXPECT_TRUE(written.contains("\\v ")) << written.toStdString();
    EXPECT_EQ(ReadRtf(written), d);
    EXPECT_EQ(RtfPlainText(written), d.PlainText());
}

// When \ls names no list from the tables, the paragraph's \pn numbering applies, and without \pn
// it becomes a bullet. An override pointing to a missing list behaves the same way: \pnlvl2 gives
// level 1, and \pnucltr\pnstart4 gives UpperLetter from 4. A list that is defined takes precedence
// over \pn. In the last row the \pn bullet keeps level 0 even under \ilvl2.
TEST(RtfReader, AListTheTablesDoNotDefineFallsBackToTheParagraphsOwnNumbering)
{
    const struct
    {
        const char* name;
        QByteArray rtf;
        RichNumbering numbering;
    } table[] = {
        {"no override table",
         "{\\rtf1\\ansi{\\*\\pn\\pnlvlbody\\pndec}\\ls3 A\\par}",
         {RichNumberStyle::Arabic, 0, 1}},
        {"no \\pn either: a bullet", "{\\rtf1\\ansi\\ls3 A\\par}", {RichNumberStyle::Bullet, 0, 1}},
        {"override to a list that is missing",
         "{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid9\\ls3}}"
         "{\\*\\pn\\pnlvl2\\pnucltr\\pnstart4}\\ls3 A\\par}",
         {RichNumberStyle::UpperLetter, 1, 4}},
        {"a defined list wins over \\pn",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc2\\levelstartat2}\\listid9}}"
         "{\\*\\listoverridetable{\\listoverride\\listid9\\ls3}}"
         "{\\*\\pn\\pnlvlbody\\pndec}\\ls3 A\\par}",
         {RichNumberStyle::LowerRoman, 0, 2}},
        {"\\pn bullet under an undefined list",
         "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\ls1\\ilvl2 A\\par}",
         {RichNumberStyle::Bullet, 0, 1}},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        const RichDocument d = ReadRtf(t.rtf);
        ASSERT_EQ(d.Paragraphs().size(), 1u);
        EXPECT_EQ(d.Paragraphs()[0].format.numbering, t.numbering);
        EXPECT_EQ(d.PlainText(), QStringLiteral("A"));
    }
}

// \pnlvl at either end of the int range still gives a level from 0 to 8, the same nine levels the
// round-trip cases reach with "deepest level".
TEST(RtfReader, ExtremeParametersStayInRange)
{
    const QByteArray rtf = "{\\rtf1{\\*\\pn\\pnlvl-2147483648\\pnlcltr}low\\par"
                           "{\\*\\pn\\pnlvl2147483647\\pnlcltr}high\\par}";
    const RichDocument d = ReadRtf(rtf);
    ASSERT_EQ(d.Paragraphs().size(), 2u);
    EXPECT_EQ(d.Paragraphs()[0].format.numbering.level, 0);
    EXPECT_EQ(d.Paragraphs()[1].format.numbering.level, 8);
}

TEST(RtfReader, HostileInputStaysBounded)
{
    // Deep nesting, long words and long runs of escapes: all read, text kept.
    const int n = 200000;
    const struct
    {
        const char* name;
        QByteArray rtf;
        QString text;
    } table[] = {
        {"deep nesting", "{\\rtf1 " + QByteArray(n, '{') + "x" + QByteArray(n, '}') + "y}", "xy"},
        {"deep nesting with formats",
         "{\\rtf1 " + QByteArray("{\\b").repeated(n) + " x" + QByteArray(n, '}') + "y}", "xy"},
        {"deep skipped group", "{\\rtf1 {\\*\\x" + QByteArray(n, '{') + QByteArray(n, '}') + "}z}",
         "z"},
        {"long control word", "{\\rtf1 \\" + QByteArray(n, 'a') + " b}", "b"},
        {"long parameter", "{\\rtf1 \\fs" + QByteArray(n, '9') + " b}", "b"},
        {"many \\u", "{\\rtf1 " + QByteArray("\\u233?").repeated(n) + "}", QString(n, QChar(0xe9))},
        {"many paragraphs", "{\\rtf1 " + QByteArray("\\par").repeated(n) + "}",
         QString(n - 1, '\n')},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(ReadRtf(t.rtf).PlainText(), t.text);
        EXPECT_EQ(RtfPlainText(t.rtf), t.text);
    }
}

// The fixed seed makes the 3000 mutants repeatable. Each gets one to four edits: a byte replaced
// from the alphabet, 1 to 8 bytes deleted, or a truncation. Only mutants still beginning with
// {\rtf are compared, so the RTF path is exercised rather than the plain-text one.
TEST(RtfReader, FastPathAgreesOnDamagedInput)
{
    // Random cuts and byte changes of a rich sample: the reader survives and both ways of
    // reading give the same text.
    const QByteArray base =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset128 "
        "M;}}{\\colortbl;\\red255\\green0\\blue0;}{\\*\\listtable{\\list{\\listlevel\\levelnfc23}"
        "\\listid1}}{\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1\\qc "
        "{\\b\\cf1 bold}\\tab\\u233?\\line{\\f1\\'82\\'a0}\\par{\\pict\\bin3 {}}"
        "{\\field{\\*\\fldinst x}{\\fldrslt r}}\\cell\\row\\'e9\\uc2\\u26085\\'93\\'fa end\\par}";
    ExpectFastPathAgrees(base);
    std::mt19937 rng(12345);
    const char alphabet[] = "{}\\'*;09afuxcbp -\x80\xff";
    for (int i = 0; i < 3000; ++i) {
        QByteArray m = base;
        const int edits = 1 + int(rng() % 4);
        // The emptiness check keeps rng() % m.size() from dividing by zero.
        for (int e = 0; e < edits && !m.isEmpty(); ++e) {
            const int pos = int(rng() % m.size());
            switch (rng() % 3) {
            case 0:
                // sizeof(alphabet) - 1 leaves out the literal's terminating NUL, so only the
                // listed bytes are chosen.
                m[pos] = alphabet[rng() % (sizeof(alphabet) - 1)];
                break;
            case 1:
                m.remove(pos, 1 + int(rng() % 8));
                break;
            case 2:
                // The truncation keeps at least 5 bytes, the length of "{\rtf", so a cut near the
                // start can still leave a mutant that gets compared.
                m.truncate(std::max(5, pos));
                break;
            }
        }
        if (!m.startsWith("{\\rtf"))
            continue;
        ExpectFastPathAgrees(m);
        // Stopping at the first disagreement keeps one bad case from producing thousands of
        // reports.
        if (HasFailure())
            break;
    }
}

// Every file in the fuzz data directory must give the same text from both readers, and must come
// back as the same document after a write and a read. An empty directory fails rather than passing
// with nothing checked.
TEST(RtfReader, FuzzFindingsStayFixed)
{
    // Inputs the fuzzer once found failing, held to the fuzz target's own checks.
    const QDir dir(QStringLiteral(VYN_RTF_DATA_DIR "/fuzz"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray in = f.readAll();
        const RichDocument doc = ReadRtf(in);
        EXPECT_EQ(RtfPlainText(in), doc.PlainText());
        EXPECT_EQ(ReadRtf(WriteRtf(doc)), doc);
    }
}
