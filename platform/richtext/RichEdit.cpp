/*
 * Implements a rich-text edit control on a Qt text editor, with line access, character and
 * paragraph attribute objects, RTF exchange on the clipboard, search and printing. New content
 * from SetText, LoadRichText or the line list is not parsed at once: Load stores it as pending,
 * and Materialize builds the document on the first call to Editor(), on a queued event, or when
 * the widget gets a paint, key, mouse, focus, menu or drag event. Plain() answers text queries
 * from a cache or straight from the pending content, so reading an unloaded record's text does not
 * build a document. TRichEditStrings, TTextAttributes and TParaAttributes reach the document
 * through their owning control, and TRichEditWidget hands pastes and input back to it.
 */
#include "platform/richtext/RichEdit.h"

#include "platform/core/Exception.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Stream.h"
#include "platform/core/TypInfo.h"
#include "platform/richtext/CodePage.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Consts.h"
#include "platform/ui/SaveDialog.h"
#include "platform/ui/TextSelection.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace vyn {

using namespace richtext;

namespace {

// Read once from the VYN_PRINT_PDF environment variable on first use; SetPrintToPdf replaces it
// afterwards. Print treats an empty value as "use a printer" and any other value as the PDF file
// to write.
QString& PrintTarget()
{
    static QString target = qEnvironmentVariable("VYN_PRINT_PDF");
    return target;
}

// Both names are written on every copy and checked in this order on paste, so the first one
// present wins.
const char* const kRtfMimeTypes[] = {"text/rtf", "application/rtf"};

// Packs red into the low byte, green into the next and blue into the third, e.g. (255, 128, 0)
// gives 0x0080FF.
TColor TColorOf(const QColor& c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Returns the format of the fragment holding Pos. When no fragment holds it, as in an empty
// paragraph or at the paragraph's end, the block's own character format is used.
QTextCharFormat CharFormatAt(const QTextDocument& Doc, int Pos)
{
    const QTextBlock b = Doc.findBlock(Pos);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (Pos >= f.position() && Pos < f.position() + f.length())
            return f.charFormat();
    }
    return b.charFormat();
}

// Plain bytes as the codec reads them: UTF-8 when valid, else Windows-1252.
QString DecodePlain(const QByteArray& Data)
{
    if (Data.isValidUtf8())
        return QString::fromUtf8(Data);
    QString s;
    rtf::DecodeCodePage(1252, Data.constData(), size_t(Data.size()), s);
    return s;
}

// Only CR LF pairs become LF; a lone CR stays as it is, e.g. "a\r\nb" becomes "a\nb".
QString WithoutCr(QString Text)
{
    return Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Used by FindText's whole-word test: letters, digits and underscore count as word characters.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

void SetPrintToPdf(const QString& FileName)
{
    PrintTarget() = FileName;
}

QString PrintToPdf()
{
    return PrintTarget();
}

// ---------------------------------------------------------------------------------------------

// The editor widget: hands the user's paste to the control first, and carries RTF on the
// clipboard so formatting survives copying between editors and other programs.
class TRichEditWidget : public QTextEdit
{
public:
    explicit TRichEditWidget(TCustomRichEdit* Owner) : m_owner(Owner) {}

protected:
    void keyPressEvent(QKeyEvent* Event) override
    {
        // A paste key first runs the owner's BeforePaste under GuardEvent; when GuardEvent reports
        // false the key is dropped and no paste happens.
        if (Event->matches(QKeySequence::Paste) &&
            !GuardEvent(m_owner, [this] { m_owner->BeforePaste(); }))
            return;
        // Content loaded meanwhile (an edit that started with this key re-read the record) is
        // put in place first, so the key acts on it and is not lost under it.
        m_owner->Editor();
        QTextEdit::keyPressEvent(Event);
    }

    void inputMethodEvent(QInputMethodEvent* Event) override
    {
        // Composed input is handled like a key: pending content is built first so the text lands
        // in it.
        m_owner->Editor();
        QTextEdit::inputMethodEvent(Event);
    }

    QMimeData* createMimeDataFromSelection() const override
    {
        // Qt's own mime data lists only the formats it makes itself until one of them is read:
        // copied into plain mime data, the RTF added here is offered too, to this editor's paste
        // as to other programs.
        const std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
        // The new object goes to the caller, as Qt expects of this override; the unique_ptr frees
        // only Qt's own copy.
        auto* data = new QMimeData;
        for (const QString& format : own->formats())
            data->setData(format, own->data(format));
        const QTextCursor c = textCursor();
        const QByteArray rtf = WriteRtf(ExtractDocument(*document(), c.selectionStart(),
                                                        c.selectionEnd(), m_owner->DefaultFont()));
        for (const char* type : kRtfMimeTypes)
            data->setData(QLatin1String(type), rtf);
        return data;
    }

    bool canInsertFromMimeData(const QMimeData* Source) const override
    {
        // RTF is accepted even when Qt's own check would not recognise the data.
        return std::any_of(std::begin(kRtfMimeTypes), std::end(kRtfMimeTypes),
                           [&](const char* t) { return Source->hasFormat(QLatin1String(t)); }) ||
               QTextEdit::canInsertFromMimeData(Source);
    }

    void insertFromMimeData(const QMimeData* Source) override
    {
        if (isReadOnly())
            return;
        // Builds pending content first so the pasted text is not wiped when the load replaces the
        // document.
        m_owner->Editor();
        for (const char* type : kRtfMimeTypes) {
            if (!Source->hasFormat(QLatin1String(type)))
                continue;
            QTextCursor c = textCursor();
            // One edit block makes the removed selection and the inserted RTF a single undo step.
            c.beginEditBlock();
            c.removeSelectedText();
            InsertDocument(c, ReadRtf(Source->data(QLatin1String(type))), false);
            c.endEditBlock();
            setTextCursor(c);
            ensureCursorVisible();
            return;
        }
        // Without any RTF type the data goes to Qt's default handling (HTML or plain text).
        QTextEdit::insertFromMimeData(Source);
    }

private:
    TCustomRichEdit* m_owner;
};

// ---------------------------------------------------------------------------------------------

// The paragraphs as lines. A document of one empty paragraph has no lines.
class TRichEditStrings : public TStrings
{
    VYN_CLASS(TRichEditStrings, TStrings)
public:
    explicit TRichEditStrings(TCustomRichEdit* Edit) : m_edit(Edit) {}

    int Count() const override
    {
        const QTextDocument* d = Doc();
        // An empty document still holds one paragraph separator, so a character count of 1 or less
        // means no lines. Any other text counts every block, including an empty last one after a
        // trailing break.
        return d->characterCount() <= 1 ? 0 : d->blockCount();
    }
    QString Get(int Index) const override { return Block(Index).text(); }
    // Selects from the block's start to its end, without the separator, so only that line's text
    // is replaced.
    void Put(int Index, const QString& S) override
    {
        const QTextBlock b = Block(Index);
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(EditorText(WithoutCr(S)));
    }
    void Insert(int Index, const QString& S) override
    {
        const int n = Count();
        if (Index < 0 || Index > n)
            Error(QStringLiteral("List index out of bounds (%d)"), Index);
        const QString text = EditorText(WithoutCr(S));
        QTextCursor c(Doc());
        // An empty document already holds one empty block, so the text goes into it rather than
        // adding a block.
        if (n == 0) {
            c.insertText(text);
        } else if (Index == n) {
            c.movePosition(QTextCursor::End);
            c.insertBlock();
            c.insertText(text);
        } else {
            // Text and then a break go at the start of the block now at Index, so the new text
            // becomes line Index and the old line moves to Index + 1.
            c.setPosition(Block(Index).position());
            c.insertText(text);
            c.insertBlock();
        }
    }
    void Delete(int Index) override
    {
        const QTextBlock b = Block(Index);
        QTextCursor c(b);
        // For a block with a successor, the selection runs to the next block's start, taking the
        // text and its separator.
        if (b.next().isValid()) {
            c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
        } else if (b.previous().isValid()) {
            // For the last block, the selection starts at the end of the previous block's text,
            // before its separator, so the separator and the last block go together and no empty
            // line is left.
            c.setPosition(b.previous().position() + b.previous().length() - 1);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        } else {
            // A lone block has no separator to remove; only its text is cleared.
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        }
        c.removeSelectedText();
    }
    void Clear() override { m_edit->LoadPlain(QString(), false); }

    // DropLastBreak is true here, so "a\nb\n" gives two lines, not a third empty one; the
    // control's own SetText keeps a trailing break.
    void SetText(const QString& Value) override
    {
        if (!m_edit->PlainText() && IsRtf(Value))
            m_edit->SetText(Value);
        else
            m_edit->LoadPlain(WithoutCr(Value), true);
    }
    void LoadFromStream(TStream* Stream) override
    {
        const QByteArray data = Stream->ReadBytes();
        if (!m_edit->PlainText() && IsRtf(data))
            m_edit->LoadRichText(data);
        else
            m_edit->LoadPlain(WithoutCr(DecodePlain(data)), true);
    }
    // A plain control writes lines through the base class; otherwise the whole document is written
    // as RTF bytes.
    void SaveToStream(TStream* Stream) const override
    {
        if (m_edit->PlainText())
            TStrings::SaveToStream(Stream);
        else
            Stream->WriteBytes(m_edit->RichText());
    }

protected:
    void SetUpdateState(bool Updating) override
    {
        // Repainting is turned off while the list is in an update and back on when it ends.
        m_edit->RichWidget()->setUpdatesEnabled(!Updating);
    }

private:
    // Goes through Editor(), so pending content is built before any line is read or changed.
    QTextDocument* Doc() const { return m_edit->Editor()->document(); }
    // Raises the list index error for any Index outside 0..Count()-1, including every index on an
    // empty document.
    QTextBlock Block(int Index) const
    {
        const int n = Count();
        if (Index < 0 || Index >= n)
            Error(QStringLiteral("List index out of bounds (%d)"), Index);
        return Doc()->findBlockByNumber(Index);
    }

    TCustomRichEdit* m_edit;
};

const TClassInfo& TRichEditStrings::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TRichEditStrings>("TRichEditStrings").Build();
    return info;
}

// ---------------------------------------------------------------------------------------------
// TTextAttributes

struct TTextAttributes::Values
{
    // Bits telling Set which fields to apply; All is the OR of the five (1+2+4+8+16 = 31).
    enum Field { Name = 1, Size = 2, Style = 4, Color = 8, Charset = 16, All = 31 };
    QString name;
    int size = 0;
    TFontStyles style;
    TColor color = clWindowText;
    int charset = DEFAULT_CHARSET;
};

const TClassInfo& TTextAttributes::StaticClassInfo()
{
    using C = TTextAttributes;
    static const TClassInfo info = TClassBuilder<C>("TTextAttributes")
                                       .Property("Charset", &C::Charset, &C::SetCharset)
                                       .Property("Color", &C::Color, &C::SetColor)
                                       .Property("Height", &C::Height, &C::SetHeight)
                                       .Property("Name", &C::Name, &C::SetName)
                                       .Property("Size", &C::Size, &C::SetSize)
                                       .Property("Style", &C::Style, &C::SetStyle)
                                       .Build();
    return info;
}

TTextAttributes::TTextAttributes(TCustomRichEdit* AOwner, TAttributeType AType)
    : m_edit(AOwner), m_type(AType)
{}

// Starts from the control's font. For the default-text kind that is the whole answer; for the
// selection kind the selection's format overrides each value it sets. Style is always rebuilt from
// the format, so a style on the control font never leaks in.
TTextAttributes::Values TTextAttributes::Get() const
{
    const TFont* font = m_edit->Font();
    Values v{font->Name(), font->Size(), font->Style(), font->Color(), font->Charset()};
    if (m_type == atDefaultText)
        return v;
    const QTextCharFormat f = m_edit->SelectionCharFormat();
    if (const QString name = FontNameOf(f); !name.isEmpty())
        v.name = name;
    if (f.hasProperty(QTextFormat::FontPointSize))
        v.size = int(f.fontPointSize());
    const RichCharFormat r = RichCharFormatOf(f, m_edit->DefaultFont());
    v.style = {};
    if (r.bold)
        v.style += fsBold;
    if (r.italic)
        v.style += fsItalic;
    if (r.underline)
        v.style += fsUnderline;
    if (r.strikeOut)
        v.style += fsStrikeOut;
    if (r.color.isValid())
        v.color = TColorOf(r.color);
    if (f.hasProperty(richtext::Charset))
        v.charset = f.intProperty(richtext::Charset);
    return v;
}

// Applies only the fields whose bits are set. Default-text changes are made on a copy of the
// control font and assigned back once; selection changes build a format holding only those
// properties and merge it, so properties not set keep their current values.
void TTextAttributes::Set(const Values& v, int fields)
{
    if (m_type == atDefaultText) {
        TFont font;
        font.Assign(m_edit->Font());
        if (fields & Values::Name)
            font.SetName(v.name);
        if (fields & Values::Size)
            font.SetSize(v.size);
        if (fields & Values::Style)
            font.SetStyle(v.style);
        if (fields & Values::Color)
            font.SetColor(v.color);
        if (fields & Values::Charset)
            font.SetCharset(v.charset);
        m_edit->Font()->Assign(&font);
        return;
    }
    QTextCharFormat f;
    if (fields & Values::Name) {
        f.setFontFamilies({FontFamilyFor(v.name)});
        f.setProperty(richtext::FontName, v.name);
    }
    // Sizes below 1 are raised to 1, e.g. SetSize(0) gives 1 point.
    if (fields & Values::Size)
        f.setFontPointSize(std::max(v.size, 1));
    if (fields & Values::Style) {
        f.setFontWeight(v.style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
        f.setFontItalic(v.style.Contains(fsItalic));
        f.setFontUnderline(v.style.Contains(fsUnderline));
        f.setFontStrikeOut(v.style.Contains(fsStrikeOut));
    }
    if (fields & Values::Color) {
        // The window text colour is the automatic one: the text follows the control's font.
        if (v.color == clWindowText || v.color == clDefault)
            f.setForeground(QBrush());
        else
            f.setForeground(ColorToQColor(v.color));
    }
    if (fields & Values::Charset)
        f.setProperty(richtext::Charset, v.charset);
    m_edit->Editor()->mergeCurrentCharFormat(f);
}

QString TTextAttributes::Name() const
{
    return Get().name;
}
void TTextAttributes::SetName(const QString& Value)
{
    // An empty name is ignored, so the font family is never cleared.
    if (Value.isEmpty())
        return;
    Values v;
    v.name = Value;
    Set(v, Values::Name);
}
int TTextAttributes::Size() const
{
    return Get().size;
}
void TTextAttributes::SetSize(int Value)
{
    Values v;
    v.size = Value;
    Set(v, Values::Size);
}
// Points to pixels at 96 per inch, e.g. 12 points gives 16.
int TTextAttributes::Height() const
{
    return MulDiv(Size(), 96, 72);
}
// The sign of Value is dropped, so -16 and 16 both give 12 points.
void TTextAttributes::SetHeight(int Value)
{
    SetSize(MulDiv(std::abs(Value), 72, 96));
}
TFontStyles TTextAttributes::Style() const
{
    return Get().style;
}
void TTextAttributes::SetStyle(TFontStyles Value)
{
    Values v;
    v.style = Value;
    Set(v, Values::Style);
}
TColor TTextAttributes::Color() const
{
    return Get().color;
}
void TTextAttributes::SetColor(TColor Value)
{
    Values v;
    v.color = Value;
    Set(v, Values::Color);
}
int TTextAttributes::Charset() const
{
    return Get().charset;
}
void TTextAttributes::SetCharset(int Value)
{
    Values v;
    v.charset = Value;
    Set(v, Values::Charset);
}

void TTextAttributes::Assign(TPersistent* Source)
{
    // A font sets all five fields at once through a single Set call.
    if (auto* font = dynamic_cast<TFont*>(Source)) {
        Set({font->Name(), font->Size(), font->Style(), font->Color(), font->Charset()},
            Values::All);
        return;
    }
    if (auto* attributes = dynamic_cast<TTextAttributes*>(Source)) {
        Set(attributes->Get(), Values::All);
        return;
    }
    TPersistent::Assign(Source);
}

// Copies the target font, overwrites the five values on the copy and assigns it back once.
void TTextAttributes::AssignTo(TPersistent* Dest)
{
    if (auto* font = dynamic_cast<TFont*>(Dest)) {
        const Values v = Get();
        TFont f;
        f.Assign(font);
        f.SetName(v.name);
        f.SetSize(v.size);
        f.SetStyle(v.style);
        f.SetColor(v.color);
        f.SetCharset(v.charset);
        font->Assign(&f);
        return;
    }
    TPersistent::AssignTo(Dest);
}

// ---------------------------------------------------------------------------------------------
// TParaAttributes

const TClassInfo& TParaAttributes::StaticClassInfo()
{
    using C = TParaAttributes;
    static const TClassInfo info = TClassBuilder<C>("TParaAttributes")
                                       .Property("Alignment", &C::Alignment, &C::SetAlignment)
                                       .Property("FirstIndent", &C::FirstIndent, &C::SetFirstIndent)
                                       .Property("LeftIndent", &C::LeftIndent, &C::SetLeftIndent)
                                       .Property("Numbering", &C::Numbering, &C::SetNumbering)
                                       .Property("RightIndent", &C::RightIndent, &C::SetRightIndent)
                                       .Build();
    return info;
}

namespace {

// Points to twips, within the widest page there is (22 inches): any int may be written without
// overflowing, and no paragraph is pushed off every page.
int IndentTwips(int Points)
{
    // E.g. 36 points gives 720 twips.
    return std::clamp(Points, -MaxIndentPoints, MaxIndentPoints) * 20;
}

} // namespace

// Twips back to points by integer division, so 730 twips reads as 36.
int TParaAttributes::FirstIndent() const
{
    return m_edit->SelectedParaFormat().FirstIndent() / 20;
}
void TParaAttributes::SetFirstIndent(int Value)
{
    m_edit->ChangeParagraphs([&](RichParaFormat& p) {
        p.SetIndents(IndentTwips(Value), p.LeftIndent(), p.RightIndent());
    });
}
int TParaAttributes::LeftIndent() const
{
    return m_edit->SelectedParaFormat().LeftIndent() / 20;
}
void TParaAttributes::SetLeftIndent(int Value)
{
    m_edit->ChangeParagraphs([&](RichParaFormat& p) {
        p.SetIndents(p.FirstIndent(), IndentTwips(Value), p.RightIndent());
    });
}
int TParaAttributes::RightIndent() const
{
    return m_edit->SelectedParaFormat().RightIndent() / 20;
}
void TParaAttributes::SetRightIndent(int Value)
{
    m_edit->ChangeParagraphs([&](RichParaFormat& p) {
        p.SetIndents(p.FirstIndent(), p.LeftIndent(), IndentTwips(Value));
    });
}

TAlignment TParaAttributes::Alignment() const
{
    switch (m_edit->SelectedParaFormat().alignment) {
    case RichAlignment::Left:
        return taLeftJustify;
    case RichAlignment::Center:
        return taCenter;
    case RichAlignment::Right:
        return taRightJustify;
    case RichAlignment::Justify:
        break;
    }
    // Justify, and any value the switch does not name, reads as taJustify.
    return taJustify;
}

void TParaAttributes::SetAlignment(TAlignment Value)
{
    RichAlignment a;
    switch (Value) {
    case taLeftJustify:
        a = RichAlignment::Left;
        break;
    case taCenter:
        a = RichAlignment::Center;
        break;
    case taRightJustify:
        a = RichAlignment::Right;
        break;
    default:
        // Values with no paragraph alignment are ignored and no paragraph is changed.
        if (Value != taJustify)
            return;
        a = RichAlignment::Justify;
    }
    m_edit->ChangeParagraphs([&](RichParaFormat& p) { p.alignment = a; });
}

TNumberingStyle TParaAttributes::Numbering() const
{
    const RichNumbering n = m_edit->SelectedParaFormat().numbering;
    return n.IsNone() ? nsNone : n.style == RichNumberStyle::Bullet ? nsBullet : nsArabicNumbers;
}

void TParaAttributes::SetNumbering(TNumberingStyle Value)
{
    // Unsupported styles are ignored, leaving the paragraphs as they are.
    if (Value != nsNone && Value != nsBullet && Value != nsArabicNumbers)
        return;
    m_edit->ChangeParagraphs([&](RichParaFormat& p) {
        // Removing numbering also resets the left indent to 0; a bullet raises a left indent under
        // 10 points to 200 twips (10 points); arabic numbering keeps the indent.
        if (Value == nsNone)
            p.SetIndents(p.FirstIndent(), 0, p.RightIndent());
        else if (Value == nsBullet && p.LeftIndent() / 20 < 10)
            p.SetIndents(p.FirstIndent(), 200, p.RightIndent());
        // The numbering is reset to its defaults before the new style is set, so nothing of the
        // old numbering is kept.
        p.numbering = {};
        if (Value != nsNone)
            p.numbering.style =
                Value == nsBullet ? RichNumberStyle::Bullet : RichNumberStyle::Arabic;
    });
}

void TParaAttributes::Assign(TPersistent* Source)
{
    if (auto* p = dynamic_cast<TParaAttributes*>(Source)) {
        // Numbering goes first because SetNumbering can change the left indent; the indent setters
        // after it then restore the source's values.
        SetNumbering(p->Numbering());
        SetFirstIndent(p->FirstIndent());
        SetLeftIndent(p->LeftIndent());
        SetRightIndent(p->RightIndent());
        SetAlignment(p->Alignment());
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TCustomRichEdit

const TClassInfo& TCustomRichEdit::StaticClassInfo()
{
    using C = TCustomRichEdit;
    static const TClassInfo info = TClassBuilder<C>("TCustomRichEdit")
                                       .Property("Lines", &C::Lines, &C::SetLines)
                                       .Property("PlainText", &C::PlainText, &C::SetPlainText)
                                       .Property("ScrollBars", &C::ScrollBars, &C::SetScrollBars)
                                       .Property("WantReturns", &C::WantReturns, &C::SetWantReturns)
                                       .Property("WantTabs", &C::WantTabs, &C::SetWantTabs)
                                       .Property("WordWrap", &C::WordWrap, &C::SetWordWrap)
                                       .Build();
    return info;
}

const TClassInfo& TRichEdit::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TRichEdit>("TRichEdit").Build();
    return info;
}
VYN_REGISTER_CLASS(TRichEdit)

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomEdit(AOwner, new TRichEditWidget(this)),
      m_lines(std::make_unique<TRichEditStrings>(this)),
      m_selAttributes(std::make_unique<TTextAttributes>(this, atSelected)),
      m_defAttributes(std::make_unique<TTextAttributes>(this, atDefaultText)),
      m_paragraph(std::make_unique<TParaAttributes>(this))
{
    // The editor starts with Tab moving focus, matching WantTabs being off. Its viewport is
    // watched so WidgetEvent sees paint and mouse events, and every document change is routed to
    // ContentsChanged.
    SetBounds(0, 0, 185, 89);
    QTextEdit* editor = RichWidget();
    editor->setTabChangesFocus(true);
    WatchWidget(editor->viewport());
    QObject::connect(editor->document(), &QTextDocument::contentsChange, editor,
                     [this](int, int, int) { ContentsChanged(); });
    SetScrollBars(ssNone);
    UpdateFocusPolicy();
}

TCustomRichEdit::~TCustomRichEdit() = default;

TRichEditWidget* TCustomRichEdit::RichWidget() const
{
    return static_cast<TRichEditWidget*>(Widget());
}

// Every caller that reaches the editor through here sees pending content already built;
// RichWidget() skips that step.
QTextEdit* TCustomRichEdit::Editor() const
{
    Materialize();
    return RichWidget();
}

void TCustomRichEdit::ContentsChanged()
{
    // Changes made by Materialize's own clearing and insertion are not user edits and must not set
    // the modified flag.
    if (m_loading)
        return;
    m_plain.reset();
    m_modified = true;
    GuardEvent(this, [this] { Change(); });
}

// Replaces any earlier pending content, so only the last of several loads before the queued call
// is built. The flag keeps at most one queued materialization outstanding. Change fires at once,
// before the document exists.
void TCustomRichEdit::Load(Pending Content)
{
    m_pending = std::move(Content);
    m_plain.reset();
    m_modified = false;
    if (!m_materializeQueued) {
        m_materializeQueued = true;
        QMetaObject::invokeMethod(
            RichWidget(),
            [this] {
                m_materializeQueued = false;
                Materialize();
            },
            Qt::QueuedConnection);
    }
    Change();
}

void TCustomRichEdit::LoadPlain(const QString& Text, bool DropLastBreak)
{
    QString text = EditorText(Text);
    if (DropLastBreak && text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    Load({Pending::Plain, {}, text});
}

// Undo is disabled while loading, which discards the undo history so the load itself cannot be
// undone. The Finally block re-enables undo and clears m_loading even when reading the RTF throws.
void TCustomRichEdit::Materialize() const
{
    if (!m_pending)
        return;
    const Pending content = std::move(*m_pending);
    m_pending.reset();
    QTextDocument* doc = RichWidget()->document();
    m_loading = true;
    auto done = Finally([&] {
        doc->setUndoRedoEnabled(true);
        m_loading = false;
    });
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor c(doc);
    c.beginEditBlock();
    switch (content.kind) {
    case Pending::RtfBytes:
        InsertDocument(c, ReadRtf(content.bytes), true);
        break;
    case Pending::RtfString:
        InsertDocument(c, ReadRtf(content.text), true);
        break;
    case Pending::Plain:
        c.insertText(content.text);
        break;
    }
    c.endEditBlock();
    // The caret is put at the start of the loaded content.
    RichWidget()->setTextCursor(QTextCursor(doc));
}

// Cached until the next edit or load. With content pending, the text comes from the pending bytes
// or string without building a document.
const QString& TCustomRichEdit::Plain() const
{
    if (!m_plain) {
        if (!m_pending)
            m_plain = PlainTextOf(*RichWidget()->document());
        else if (m_pending->kind == Pending::RtfBytes)
            m_plain = EditorText(RtfPlainText(m_pending->bytes));
        else if (m_pending->kind == Pending::RtfString)
            m_plain = EditorText(RtfPlainText(m_pending->text));
        else
            m_plain = m_pending->text;
    }
    return *m_plain;
}

QString TCustomRichEdit::GetText() const
{
    return Plain();
}

void TCustomRichEdit::SetText(const QString& Value)
{
    if (!m_plainText && IsRtf(Value))
        Load({Pending::RtfString, {}, Value});
    else
        LoadPlain(WithoutCr(Value), false);
}

int TCustomRichEdit::GetTextLen() const
{
    return int(Plain().size());
}

// Non-RTF data, or any data while PlainText is set, is decoded as plain text and keeps its
// trailing break.
void TCustomRichEdit::LoadRichText(const QByteArray& Data)
{
    if (!m_plainText && IsRtf(Data))
        Load({Pending::RtfBytes, Data, {}});
    else
        LoadPlain(WithoutCr(DecodePlain(Data)), false);
}

QString TCustomRichEdit::RichTextPlain(const QByteArray& Data)
{
    // As Load and Plain make it, without an editor.
    if (IsRtf(Data))
        return EditorText(RtfPlainText(Data));
    return EditorText(WithoutCr(DecodePlain(Data)));
}

QByteArray TCustomRichEdit::RichText() const
{
    const QTextDocument* doc = Editor()->document();
    // characterCount() - 1 leaves out the document's final paragraph separator.
    return WriteRtf(ExtractDocument(*doc, 0, doc->characterCount() - 1, DefaultFont()));
}

// The document's default font, with the control font's point size when that size is positive.
QFont TCustomRichEdit::DefaultFont() const
{
    QFont f = RichWidget()->document()->defaultFont();
    if (Font()->Size() > 0)
        f.setPointSize(Font()->Size());
    return f;
}

TStrings* TCustomRichEdit::Lines() const
{
    return m_lines.get();
}

void TCustomRichEdit::SetLines(TStrings* Value)
{
    m_lines->Assign(Value);
}

int TCustomRichEdit::SelStart() const
{
    // Content waiting to load gets the caret at its start: no need to build the document to
    // say so (a search walking many records reads the selection of each).
    if (m_pending)
        return 0;
    return textsel::SelStart(Editor());
}

void TCustomRichEdit::SetSelStart(int Value)
{
    // Builds pending content first; the plain text length is passed as the bound for the new
    // position.
    textsel::SetSelStart(Editor(), Value, GetTextLen());
}

int TCustomRichEdit::SelLength() const
{
    if (m_pending)
        return 0;
    return textsel::SelLength(Editor());
}

void TCustomRichEdit::SetSelLength(int Value)
{
    textsel::SetSelLength(Editor(), Value, GetTextLen());
}

QString TCustomRichEdit::SelText() const
{
    // Qt marks paragraph breaks in selected text with U+2029; they are returned as "\n".
    return Editor()->textCursor().selectedText().replace(QChar::ParagraphSeparator,
                                                         QLatin1Char('\n'));
}

void TCustomRichEdit::SetSelText(const QString& Value)
{
    QTextCursor c = Editor()->textCursor();
    c.insertText(EditorText(WithoutCr(Value)));
    Editor()->setTextCursor(c);
}

void TCustomRichEdit::SelectAll()
{
    Editor()->selectAll();
}

void TCustomRichEdit::CopyToClipboard()
{
    Editor()->copy();
}

void TCustomRichEdit::CutToClipboard()
{
    Editor()->cut();
}

void TCustomRichEdit::PasteFromClipboard()
{
    // Runs the same pre-paste step as the paste key, though here without GuardEvent around it.
    BeforePaste();
    Editor()->paste();
}

int TCustomRichEdit::FindText(const QString& SearchStr, int StartPos, int Length,
                              TSearchTypes Options) const
{
    // Searches the plain text, so no document is built for pending content. An empty search string
    // returns -1. StartPos is clamped into the text, and a negative Length means to the text's
    // end. A match must end at or before the end of the range, but the whole-word test looks at
    // the characters just outside the match anywhere in the text. E.g. in "cat scat" from 0, "cat"
    // is found at 0; from 1 the match at 5 fails because "s" precedes it, so the result is -1.
    const QString& text = Plain();
    const qsizetype n = text.size();
    const qsizetype m = SearchStr.size();
    if (m == 0)
        return -1;
    const qsizetype start = std::clamp<qsizetype>(StartPos, 0, n);
    const qsizetype end = Length < 0 ? n : std::min<qsizetype>(start + Length, n);
    const Qt::CaseSensitivity cs =
        Options.Contains(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype i = text.indexOf(SearchStr, start, cs); i >= 0 && i + m <= end;
         i = text.indexOf(SearchStr, i + 1, cs)) {
        if (!Options.Contains(stWholeWord) ||
            ((i == 0 || !IsWordChar(text[i - 1])) && (i + m == n || !IsWordChar(text[i + m]))))
            return int(i);
    }
    return -1;
}

QTextCharFormat TCustomRichEdit::SelectionCharFormat() const
{
    QTextEdit* editor = Editor();
    const QTextCursor c = editor->textCursor();
    // With a selection, the format of its first character; without one, the format the caret would
    // type with.
    return c.hasSelection() ? CharFormatAt(*editor->document(), c.selectionStart())
                            : editor->currentCharFormat();
}

RichParaFormat TCustomRichEdit::SelectedParaFormat() const
{
    const QTextEdit* editor = Editor();
    return ParaFormatOf(editor->document()->findBlock(editor->textCursor().selectionStart()));
}

// Applies Change to each paragraph from the selection's start to its end. When the selection ends
// exactly at a block's start, that block is left out: selecting paragraph 1 with its break ends at
// paragraph 2's start, so only paragraph 1 changes. One edit block makes all the changes a single
// undo step.
template <class F> void TCustomRichEdit::ChangeParagraphs(F Change)
{
    QTextDocument* doc = Editor()->document();
    const QTextCursor sel = Editor()->textCursor();
    const QTextBlock first = doc->findBlock(sel.selectionStart());
    QTextBlock last = doc->findBlock(sel.selectionEnd());
    if (last != first && sel.selectionEnd() == last.position())
        last = last.previous();
    QTextCursor c(doc);
    c.beginEditBlock();
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        RichParaFormat p = ParaFormatOf(b);
        Change(p);
        c.setPosition(b.position());
        SetParaFormat(c, p);
        if (b == last)
            break;
    }
    c.endEditBlock();
}

namespace {

// The file a print without a printer goes to, or empty when the user cancels. The job title,
// made safe as a file name, is the suggestion.
QString AskForPdfFile(const QString& Title)
{
    QString name = Title.trimmed();
    // Path separators, the characters : * ? " < > | and control characters become "_", e.g. "Q1/Q2
    // report" suggests "Q1_Q2 report.pdf".
    static const QRegularExpression unsafe(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = PlatformText(TPlatformText::Untitled);
    TSaveDialog dialog(nullptr);
    dialog.SetTitle(PlatformText(TPlatformText::NoPrinterSaveAsPdf));
    dialog.SetDefaultExt(QStringLiteral("pdf"));
    dialog.SetFileName(name + QStringLiteral(".pdf"));
    return dialog.Execute() ? dialog.FileName() : QString();
}

} // namespace

// A PDF target comes from PrintToPdf or, when no printer exists, from the user. Cancelling the
// file dialog returns without printing or raising an error.
void TCustomRichEdit::Print(const QString& Caption)
{
    QTextDocument* doc = Editor()->document();
    QPrinter printer(QPrinter::HighResolution);
    QString pdf = PrintToPdf();
    if (pdf.isEmpty() && QPrinterInfo::availablePrinters().isEmpty()) {
        // Without a printer a user can still keep the document: offer a PDF file instead.
        // Without a user to ask, it fails.
        if (!Application)
            throw EPrinter(QCoreApplication::translate(
                "vyn::TRichEdit", "There is no default printer currently selected"));
        pdf = AskForPdfFile(Caption);
        if (pdf.isEmpty())
            return;
    }
    if (!pdf.isEmpty()) {
        // The printer only says that it failed; the file says why (a folder that is not
        // there, one that may not be written).
        QFile::remove(pdf);
        QFile probe(pdf);
        if (!probe.open(QIODevice::WriteOnly))
            throw EPrinter(PlatformText(TPlatformText::PrintFileFailed)
                               .arg(Caption, QDir::toNativeSeparators(pdf), probe.errorString()));
        probe.close();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    // A print that fails leaves no empty or partial file behind.
    auto dropFile = Finally([&pdf] {
        if (!pdf.isEmpty())
            QFile::remove(pdf);
    });
    printer.setDocName(Caption);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinter(
            QCoreApplication::translate("vyn::TRichEdit", "Printing \"%1\" failed").arg(Caption));
    // A copy laid out on the printer's pages, 2 cm from the paper's edges (the layout scales
    // document units, 96 per inch, to the printer).
    const std::unique_ptr<QTextDocument> copy(doc->clone());
    copy->documentLayout()->setPaintDevice(&printer);
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    // 2 cm in document units: 2 / 2.54 * 96, about 75.6.
    frame.setMargin(2 / 2.54 * 96);
    copy->rootFrame()->setFrameFormat(frame);
    const QSizeF page(printer.width(), printer.height());
    copy->setPageSize(page);
    // Page i's strip of the laid-out copy is shifted up by i page heights so it is drawn at the
    // top of printer page i.
    for (int i = 0, n = copy->pageCount(); i < n; ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        copy->drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
        painter.restore();
    }
    painter.end();
    if (printer.printerState() == QPrinter::Error)
        throw EPrinter(
            QCoreApplication::translate("vyn::TRichEdit", "Printing \"%1\" failed").arg(Caption));
    // The file is kept only after painting ended and the printer reports no error; with a real
    // printer pdf is empty and nothing is removed.
    dropFile.Dismiss();
}

// With WantTabs on, Tab is typed into the text; otherwise it moves focus.
void TCustomRichEdit::SetWantTabs(bool Value)
{
    m_wantTabs = Value;
    RichWidget()->setTabChangesFocus(!Value);
}

void TCustomRichEdit::SetWordWrap(bool Value)
{
    m_wordWrap = Value;
    RichWidget()->setLineWrapMode(Value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value)
{
    m_scrollBars = Value;
    ApplyScrollStyle(RichWidget(), Value);
}

bool TCustomRichEdit::WantsKey(Word Key) const
{
    // Only Return is claimed, and only while WantReturns is set; Tab is governed by the widget's
    // tab-changes-focus setting.
    return Key == VK_RETURN && m_wantReturns;
}

bool TCustomRichEdit::WidgetEvent(QWidget* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::Paint:
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
        // Pending content is built at the latest when the user sees or touches the control; other
        // events leave it pending.
        Materialize();
        break;
    default:
        break;
    }
    return TCustomEdit::WidgetEvent(Watched, Event);
}

void TCustomRichEdit::ApplyReadOnly()
{
    QTextEdit* editor = RichWidget();
    // Keyboard selection is added to mouse selection for the read-only case.
    editor->setReadOnly(ReadOnly());
    // Read-only text can still be walked and selected from the keyboard.
    if (ReadOnly())
        editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TCustomRichEdit::ApplyMaxLength()
{
    // The editor has no length limit of its own; the control keeps the value for its callers.
}

} // namespace vyn
