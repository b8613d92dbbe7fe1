/*
 * Converts between the codec's RichDocument and a QTextDocument for the rich edit control.
 * InsertDocument walks the paragraphs: SetParaFormat and BlockFormatOf format each block, shown
 * runs go in through CharFormatOf, and hidden runs are packed as RTF into a numbered format
 * property beside them. ExtractDocument reverses this for a range of positions. Exact values come
 * from the custom properties where they exist, and from Qt's own values otherwise. The numbers
 * come from one counter shared by every PackHidden call, so extraction can return each packed
 * group once even after the editor has copied a format onto several fragments.
 */
#include "platform/richtext/RichTextDocument.h"

#include "platform/richtext/Rtf.h"
#include "platform/ui/Graphics.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace vyn::richtext {

namespace {

// Document units are pixels at 96 per inch: 15 twips each.
constexpr double kTwipsPerUnit = 15.0;

// Code points that EditorText turns into U+FFFD, so inserted text never brings them into the
// editor.
constexpr char16_t kBeginFrame = 0xFDD0;
constexpr char16_t kEndFrame = 0xFDD1;
constexpr char16_t kObject = 0xFFFC;

// Qt's display style for a numbering kind. Every kind not listed, Arabic included, shows as
// decimal; ListFormatOf stores the exact kind separately in NumberStyle.
QTextListFormat::Style ListStyleOf(RichNumberStyle Style)
{
    switch (Style) {
    case RichNumberStyle::Bullet:
        return QTextListFormat::ListDisc;
    case RichNumberStyle::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    case RichNumberStyle::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case RichNumberStyle::UpperLetter:
        return QTextListFormat::ListUpperAlpha;
    case RichNumberStyle::LowerLetter:
        return QTextListFormat::ListLowerAlpha;
    default:
        return QTextListFormat::ListDecimal;
    }
}

// A list pasted from elsewhere has only Qt's style.
RichNumberStyle NumberStyleOf(QTextListFormat::Style Style)
{
    // Circle and square markers collapse to Bullet, and any style not listed reads as Arabic.
    switch (Style) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return RichNumberStyle::Bullet;
    case QTextListFormat::ListUpperRoman:
        return RichNumberStyle::UpperRoman;
    case QTextListFormat::ListLowerRoman:
        return RichNumberStyle::LowerRoman;
    case QTextListFormat::ListUpperAlpha:
        return RichNumberStyle::UpperLetter;
    case QTextListFormat::ListLowerAlpha:
        return RichNumberStyle::LowerLetter;
    default:
        return RichNumberStyle::Arabic;
    }
}

// Pairs Qt's closest style with the exact kind, level and start in custom properties. NumberingOf
// prefers those properties, so a kind Qt cannot show survives a round trip: Ordinal displays as
// decimal but reads back as Ordinal.
QTextListFormat ListFormatOf(const RichNumbering& n)
{
    QTextListFormat f;
    f.setStyle(ListStyleOf(n.style));
    f.setProperty(NumberStyle, int(n.style));
    f.setProperty(NumberLevel, n.level);
    f.setProperty(NumberStart, n.start);
    return f;
}

// A block in no list gives a default-constructed RichNumbering. A level or start missing from the
// list format keeps RichNumbering's default.
RichNumbering NumberingOf(const QTextBlock& Block)
{
    RichNumbering n;
    const QTextList* list = Block.textList();
    if (!list)
        return n;
    const QTextListFormat f = list->format();
    n.style = f.hasProperty(NumberStyle) ? RichNumberStyle(f.intProperty(NumberStyle))
                                         : NumberStyleOf(f.style());
    if (f.hasProperty(NumberLevel))
        n.level = f.intProperty(NumberLevel);
    if (f.hasProperty(NumberStart))
        n.start = f.intProperty(NumberStart);
    return n;
}

// Prefers the exact twips that BlockFormatOf stored. Otherwise it converts Qt's pixel margin: a
// pasted paragraph with a 24-unit margin gives lround(24 × 15) = 360 twips.
int TwipsOf(const QTextBlockFormat& f, int Prop, double Units)
{
    return f.hasProperty(Prop) ? f.intProperty(Prop) : int(std::lround(Units * kTwipsPerUnit));
}

// Hidden runs as a format property holds them: a number of their own, and the runs as RTF.
QVariant PackHidden(const std::vector<RichRun>& Runs)
{
    // Shared by all calls and never reset, so every packed group gets a distinct number from 1 up.
    // HiddenId reserves 0 for no group.
    static int serial = 0;
    // The runs are written as a one-paragraph RTF document; UnpackHidden reads back that first
    // paragraph's runs.
    RichDocument d;
    d.AppendParagraph();
    for (const RichRun& r : Runs)
        d.AppendText(r.text, r.format);
    // Element 0 is the number that HiddenId reads, element 1 the RTF that UnpackHidden reads.
    return QVariantList{++serial, WriteRtf(d)};
}

// Returns 0 when the format lacks the property, which callers treat as no hidden runs.
int HiddenId(const QTextFormat& f, int Prop)
{
    return f.hasProperty(Prop) ? f.property(Prop).toList().value(0).toInt() : 0;
}

// Empty when the property is absent or its RTF yields no paragraph.
std::vector<RichRun> UnpackHidden(const QTextFormat& f, int Prop)
{
    if (!f.hasProperty(Prop))
        return {};
    RichDocument d = ReadRtf(f.property(Prop).toList().value(1).toByteArray());
    return d.Paragraphs().empty() ? std::vector<RichRun>{} : d.Paragraphs().front().runs;
}

void AppendRuns(RichDocument& Doc, const std::vector<RichRun>& Runs)
{
    for (const RichRun& r : Runs)
        Doc.AppendText(r.text, r.format);
}

// Builds on the block's existing format, so properties set elsewhere, such as HiddenAtEnd,
// survive. Exact twips go into properties, and the displayed margins are twips / 15: li = 720
// shows a 48-pixel left margin.
QTextBlockFormat BlockFormatOf(QTextBlockFormat f, const RichParaFormat& p)
{
    static constexpr Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                              Qt::AlignJustify};
    // Indexed by the RichAlignment value, so the array's order must match that enum's.
    f.setAlignment(align[int(p.alignment)]);
    f.setProperty(LeftTwips, p.li);
    f.setProperty(FirstTwips, p.fi);
    f.setProperty(RightTwips, p.ri);
    f.setLeftMargin(p.li / kTwipsPerUnit);
    // A list's marker hangs in the indent: the first line starts with the others.
    f.setTextIndent(p.numbering.IsNone() ? p.fi / kTwipsPerUnit : 0);
    f.setRightMargin(p.ri / kTwipsPerUnit);
    return f;
}

} // namespace

// Works on its own copy. '\r' and U+2029 become '\n' so each counts as one paragraph break, and
// the reserved code points become U+FFFD, keeping one position per character.
QString EditorText(QString Text)
{
    for (QChar& c : Text) {
        switch (c.unicode()) {
        case u'\r':
        case QChar::ParagraphSeparator:
            c = QLatin1Char('\n');
            break;
        case kBeginFrame:
        case kEndFrame:
        case kObject:
            c = QChar::ReplacementCharacter;
            break;
        default:
            break;
        }
    }
    return Text;
}

// The Qt family comes from FontFamilyFor, while FontName keeps the name as written for FontNameOf.
// An empty name sets no family, so the editor's default font shows. A size of 24 half-points gives
// 12 points. An invalid colour leaves the foreground unset, which is the automatic colour.
QTextCharFormat CharFormatOf(const RichCharFormat& r)
{
    QTextCharFormat f;
    if (!r.fontName.isEmpty()) {
        f.setFontFamilies({FontFamilyFor(r.fontName)});
        f.setProperty(FontName, r.fontName);
    }
    f.setFontPointSize(r.sizeHalfPoints / 2.0);
    f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.italic);
    f.setFontUnderline(r.underline);
    f.setFontStrikeOut(r.strikeOut);
    if (r.color.isValid())
        f.setForeground(r.color);
    return f;
}

// FontName comes first, so a classic name survives even where Qt shows a substitute. Next comes
// the first Qt family (as in pasted text), and otherwise the result is empty.
QString FontNameOf(const QTextCharFormat& f)
{
    if (f.hasProperty(FontName))
        return f.stringProperty(FontName);
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

RichCharFormat RichCharFormatOf(const QTextCharFormat& f, const QFont& d)
{
    RichCharFormat r;
    r.fontName = FontNameOf(f);
    // The size is the format's points, else the default font's points, else its pixel size at 0.75
    // points per pixel. A 16-pixel default gives 12 points, which is 24 half-points and never less
    // than 1.
    const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                          : d.pointSizeF() > 0                      ? d.pointSizeF()
                                                                    : d.pixelSize() * 0.75;
    r.sizeHalfPoints = std::max(1, int(std::lround(points * 2)));
    // Any weight from DemiBold up counts as bold.
    r.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : d.bold();
    r.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : d.italic();
    // Either underline property counts as set, because Qt may record underline through its style
    // property alone.
    r.underline =
        f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle)
            ? f.fontUnderline()
            : d.underline();
    r.strikeOut = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : d.strikeOut();
    // No brush is the automatic colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        r.color = f.foreground().color();
    return r;
}

RichParaFormat ParaFormatOf(const QTextBlock& Block)
{
    const QTextBlockFormat f = Block.blockFormat();
    RichParaFormat p;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // A block with no horizontal flag, or only left, reads as Left.
    p.alignment = a & Qt::AlignHCenter   ? RichAlignment::Center
                  : a & Qt::AlignJustify ? RichAlignment::Justify
                  : a & Qt::AlignRight   ? RichAlignment::Right
                                         : RichAlignment::Left;
    p.numbering = NumberingOf(Block);
    // Gives the exact twips when this code formatted the paragraph, otherwise values derived from
    // Qt's margins. A list paragraph's indent shows as 0 but its fi still comes back from
    // FirstTwips.
    p.li = TwipsOf(f, LeftTwips, f.leftMargin());
    p.fi = TwipsOf(f, FirstTwips, f.textIndent());
    p.ri = TwipsOf(f, RightTwips, f.rightMargin());
    return p;
}

void SetParaFormat(QTextCursor& Cursor, const RichParaFormat& Format)
{
    QTextBlock block = Cursor.block();
    // List membership changes only when the numbering differs, so reapplying the same format
    // leaves the block in its list.
    if (NumberingOf(block) != Format.numbering) {
        if (QTextList* old = block.textList())
            old->remove(block);
        if (!Format.numbering.IsNone()) {
            // Joining the previous block's list when the numbering matches keeps consecutive items
            // counting as one list. Otherwise createList starts a fresh list.
            const QTextBlock prev = block.previous();
            if (prev.isValid() && prev.textList() && NumberingOf(prev) == Format.numbering)
                prev.textList()->add(block);
            else
                Cursor.createList(ListFormatOf(Format.numbering));
        }
    }
    // Reads the block format after the list work, so the merged format keeps whatever that work
    // changed.
    Cursor.setBlockFormat(BlockFormatOf(Cursor.block().blockFormat(), Format));
}

void InsertDocument(QTextCursor& Cursor, const RichDocument& Doc, bool Whole)
{
    const std::vector<RichParagraph>& paras = Doc.Paragraphs();
    for (size_t i = 0; i < paras.size(); ++i) {
        const RichParagraph& p = paras[i];
        // Each later paragraph opens a block whose character format is its first run's. An empty
        // paragraph gets a default format.
        if (i > 0) {
            Cursor.insertBlock(QTextBlockFormat(), p.runs.empty()
                                                       ? QTextCharFormat()
                                                       : CharFormatOf(p.runs.front().format));
        }
        // The first paragraph's format is applied only when Whole, so pasting into a paragraph
        // keeps that paragraph's attributes.
        if (i > 0 || Whole)
            SetParaFormat(Cursor, p.format);
        // The last run that is not hidden, or rend() when every run is hidden.
        const auto lastShown = std::find_if(p.runs.rbegin(), p.runs.rend(),
                                            [](const RichRun& r) { return !r.format.hidden; });
        // Collects consecutive hidden runs until the next shown run, which carries them in
        // HiddenBefore.
        std::vector<RichRun> hidden;
        for (const RichRun& r : p.runs) {
            if (r.format.hidden) {
                hidden.push_back(r);
                continue;
            }
            QTextCharFormat f = CharFormatOf(r.format);
            if (!hidden.empty())
                f.setProperty(HiddenBefore, PackHidden(hidden));
            hidden.clear();
            // If any run follows the last shown run, all of those runs are hidden, and they ride
            // on it in HiddenAfter. For runs [A, h1, B, h2], B carries h1 before it and h2 after
            // it.
            if (&r == &*lastShown && lastShown != p.runs.rbegin())
                f.setProperty(HiddenAfter,
                              PackHidden(std::vector<RichRun>(lastShown.base(), p.runs.end())));
            Cursor.insertText(EditorText(r.text), f);
        }
        // When a shown run exists, the trailing hidden runs are already in HiddenAfter, so what is
        // left in hidden is not stored again.
        if (lastShown == p.runs.rend() && !hidden.empty()) {
            // Nothing shown carries them: the paragraph does, after what it held already.
            QTextBlockFormat b;
            std::vector<RichRun> all = UnpackHidden(Cursor.blockFormat(), HiddenAtEnd);
            all.insert(all.end(), hidden.begin(), hidden.end());
            b.setProperty(HiddenAtEnd, PackHidden(all));
            Cursor.mergeBlockFormat(b);
        }
    }
}

// Works in two passes. The first records the last fragment carrying each HiddenAfter number. The
// second builds one paragraph for each block from the one holding From through the one holding To,
// clipping fragment text to the range.
RichDocument ExtractDocument(const QTextDocument& Doc, int From, int To, const QFont& Default)
{
    RichDocument out;
    // characterCount() - 1 is the position of Qt's closing paragraph separator, so whole means the
    // range reaches the document's end.
    const bool whole = From == 0 && To >= Doc.characterCount() - 1;
    // A lone empty block that keeps hidden runs at its end is not an empty document and goes on to
    // extraction.
    if (whole && Doc.blockCount() == 1 && Doc.firstBlock().length() == 1 &&
        !Doc.firstBlock().blockFormat().hasProperty(HiddenAtEnd))
        return out;
    const QTextBlock first = Doc.findBlock(From);
    // Hidden runs come back once: those before text at its first carrier, those after it at its
    // last carrier lying wholly in the range, those ending a paragraph at the first paragraph
    // carrying them.
    std::unordered_map<int, int> lastAfter; // number -> position of its last carrier
    // Later fragments overwrite earlier ones, so each number maps to its last carrier, counted
    // from the first block through the block holding To.
    for (QTextBlock b = first; b.isValid() && b.position() <= To; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (const int id = HiddenId(frag.charFormat(), HiddenAfter))
                lastAfter[id] = frag.position();
        }
    }
    // Numbers already handled for HiddenBefore and HiddenAtEnd, so a group copied onto several
    // fragments or blocks comes back only at its first carrier.
    std::unordered_set<int> seen;
    for (QTextBlock b = first; b.isValid() && b.position() <= To; b = b.next()) {
        out.AppendParagraph(ParaFormatOf(b));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            const int fragEnd = frag.position() + frag.length();
            const int before = HiddenId(cf, HiddenBefore);
            // The number is marked as seen even when this carrier starts outside the range, so no
            // later carrier of the same group emits it.
            if (before && seen.insert(before).second && frag.position() >= From &&
                frag.position() < To)
                AppendRuns(out, UnpackHidden(cf, HiddenBefore));
            // Clips the fragment to the range. For a fragment at 10 of length 5 with From 12 and
            // To 20, text is taken from offset 2 for 3 characters. A fragment wholly outside gives
            // start >= end and contributes nothing.
            const int start = std::max(From, frag.position());
            const int end = std::min(To, fragEnd);
            if (start >= end)
                continue;
            out.AppendText(frag.text().mid(start - frag.position(), end - start),
                           RichCharFormatOf(cf, Default));
            const int after = HiddenId(cf, HiddenAfter);
            // HiddenAfter runs come back only at the group's last carrier, and only when that
            // carrier ends within the range.
            if (after && fragEnd <= To && lastAfter[after] == frag.position())
                AppendRuns(out, UnpackHidden(cf, HiddenAfter));
        }
        const QTextBlockFormat bf = b.blockFormat();
        const int atEnd = HiddenId(bf, HiddenAtEnd);
        // b.position() + b.length() - 1 is the block's separator position. The paragraph's
        // trailing hidden runs come back only when the range reaches it.
        if (atEnd && seen.insert(atEnd).second && b.position() + b.length() - 1 <= To)
            AppendRuns(out, UnpackHidden(bf, HiddenAtEnd));
    }
    return out;
}

// toRawText keeps the characters as stored, with U+2029 between blocks. Mapping that to '\n' gives
// one position per character and per break, and line separators stay U+2028.
QString PlainTextOf(const QTextDocument& Doc)
{
    QString s = Doc.toRawText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

} // namespace vyn::richtext
