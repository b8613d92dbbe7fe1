/*
 * Maps the identifiers and numeric codes that stored layouts use (colours, cursors, charsets, font
 * names) to their Qt equivalents, and implements the font, picture, bitmap and canvas objects that
 * controls draw with. Colour and cursor conversion are plain lookups, while ColorIdents,
 * CursorIdents and CharsetIdents feed the property ident maps so layouts can store names instead
 * of numbers. TFont keeps its size as a pixel Height and turns it into a QFont only when asked,
 * through ToQFont. TPicture and TBitmap keep the raw layout bytes beside the decoded QImage, so
 * Data() returns what was stored. TCanvas draws only while a control has attached a QPainter with
 * SetPainter.
 */
#include "platform/ui/Graphics.h"

#include "platform/core/Exception.h"
#include "platform/core/TypInfo.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtEndian>
#include <cstdlib>

namespace vyn {

const TIdentMap& ColorIdents()
{
    // Each name maps to its constant, so a layout can store either form; clLtGray and clDkGray
    // carry the same values as clSilver and clGray.
    static const TIdentMap idents = {
        {QStringLiteral("clBlack"), clBlack},
        {QStringLiteral("clMaroon"), clMaroon},
        {QStringLiteral("clGreen"), clGreen},
        {QStringLiteral("clOlive"), clOlive},
        {QStringLiteral("clNavy"), clNavy},
        {QStringLiteral("clPurple"), clPurple},
        {QStringLiteral("clTeal"), clTeal},
        {QStringLiteral("clGray"), clGray},
        {QStringLiteral("clSilver"), clSilver},
        {QStringLiteral("clRed"), clRed},
        {QStringLiteral("clLime"), clLime},
        {QStringLiteral("clYellow"), clYellow},
        {QStringLiteral("clBlue"), clBlue},
        {QStringLiteral("clFuchsia"), clFuchsia},
        {QStringLiteral("clAqua"), clAqua},
        {QStringLiteral("clLtGray"), clLtGray},
        {QStringLiteral("clDkGray"), clDkGray},
        {QStringLiteral("clWhite"), clWhite},
        {QStringLiteral("clNone"), clNone},
        {QStringLiteral("clDefault"), clDefault},
        {QStringLiteral("clScrollBar"), clScrollBar},
        {QStringLiteral("clBackground"), clBackground},
        {QStringLiteral("clActiveCaption"), clActiveCaption},
        {QStringLiteral("clInactiveCaption"), clInactiveCaption},
        {QStringLiteral("clMenu"), clMenu},
        {QStringLiteral("clWindow"), clWindow},
        {QStringLiteral("clWindowFrame"), clWindowFrame},
        {QStringLiteral("clMenuText"), clMenuText},
        {QStringLiteral("clWindowText"), clWindowText},
        {QStringLiteral("clCaptionText"), clCaptionText},
        {QStringLiteral("clActiveBorder"), clActiveBorder},
        {QStringLiteral("clInactiveBorder"), clInactiveBorder},
        {QStringLiteral("clAppWorkSpace"), clAppWorkSpace},
        {QStringLiteral("clHighlight"), clHighlight},
        {QStringLiteral("clHighlightText"), clHighlightText},
        {QStringLiteral("clBtnFace"), clBtnFace},
        {QStringLiteral("clBtnShadow"), clBtnShadow},
        {QStringLiteral("clGrayText"), clGrayText},
        {QStringLiteral("clBtnText"), clBtnText},
        {QStringLiteral("clInactiveCaptionText"), clInactiveCaptionText},
        {QStringLiteral("clBtnHighlight"), clBtnHighlight},
        {QStringLiteral("cl3DDkShadow"), cl3DDkShadow},
        {QStringLiteral("cl3DLight"), cl3DLight},
        {QStringLiteral("clInfoText"), clInfoText},
        {QStringLiteral("clInfoBk"), clInfoBk},
    };
    return idents;
}

QColor ColorToQColor(TColor Color)
{
    // A set high bit marks a system colour. With TColor being a signed 32-bit value, that makes
    // every system colour negative.
    if ((Color & clSystemColor) != 0) {
        // The classic desktop scheme, so forms look the same on every machine.
        static const QRgb scheme[] = {
            qRgb(212, 208, 200), qRgb(58, 110, 165),  qRgb(10, 36, 106),   qRgb(128, 128, 128),
            qRgb(212, 208, 200), qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(0, 0, 0),
            qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(212, 208, 200), qRgb(212, 208, 200),
            qRgb(128, 128, 128), qRgb(10, 36, 106),   qRgb(255, 255, 255), qRgb(212, 208, 200),
            qRgb(128, 128, 128), qRgb(128, 128, 128), qRgb(0, 0, 0),       qRgb(212, 208, 200),
            qRgb(255, 255, 255), qRgb(64, 64, 64),    qRgb(212, 208, 200), qRgb(0, 0, 0),
            qRgb(255, 255, 225),
        };
        // Only the low byte selects the entry; clBtnFace (clSystemColor | 15) picks entry 15. An
        // index past the table's end gives black.
        const unsigned index = unsigned(Color) & 0xFF;
        return index < std::size(scheme) ? QColor(scheme[index]) : QColor(Qt::black);
    }
    // clNone and clDefault lack the high bit, so they must be caught here before being read as
    // RGB.
    if (Color == clNone || Color == clDefault)
        return QColor(Qt::transparent);
    // The layout order is 0x00BBGGRR, so clRed (0x0000FF) gives red 255, green 0 and blue 0.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

const TIdentMap& CursorIdents()
{
    // "crSize" is a second name for crSizeAll, so name-to-value lookups accept it.
    static const TIdentMap idents = {
        {QStringLiteral("crDefault"), crDefault},     {QStringLiteral("crNone"), crNone},
        {QStringLiteral("crArrow"), crArrow},         {QStringLiteral("crCross"), crCross},
        {QStringLiteral("crIBeam"), crIBeam},         {QStringLiteral("crSizeNESW"), crSizeNESW},
        {QStringLiteral("crSizeNS"), crSizeNS},       {QStringLiteral("crSizeNWSE"), crSizeNWSE},
        {QStringLiteral("crSizeWE"), crSizeWE},       {QStringLiteral("crUpArrow"), crUpArrow},
        {QStringLiteral("crHourGlass"), crHourGlass}, {QStringLiteral("crDrag"), crDrag},
        {QStringLiteral("crNoDrop"), crNoDrop},       {QStringLiteral("crHSplit"), crHSplit},
        {QStringLiteral("crVSplit"), crVSplit},       {QStringLiteral("crMultiDrag"), crMultiDrag},
        {QStringLiteral("crSQLWait"), crSQLWait},     {QStringLiteral("crNo"), crNo},
        {QStringLiteral("crAppStart"), crAppStart},   {QStringLiteral("crHelp"), crHelp},
        {QStringLiteral("crHandPoint"), crHandPoint}, {QStringLiteral("crSizeAll"), crSizeAll},
        {QStringLiteral("crSize"), crSizeAll},
    };
    return idents;
}

Qt::CursorShape CursorToQt(TCursor Cursor)
{
    // crDefault, crArrow and any unlisted value fall to the default arrow. Several pairs share a
    // shape, such as crHourGlass with crSQLWait and crNoDrop with crNo.
    switch (Cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

const TIdentMap& CharsetIdents()
{
    // These values are only stored and read back through the Charset property; glyph choice never
    // depends on them.
    static const TIdentMap idents = {
        {QStringLiteral("ANSI_CHARSET"), 0},          {QStringLiteral("DEFAULT_CHARSET"), 1},
        {QStringLiteral("SYMBOL_CHARSET"), 2},        {QStringLiteral("MAC_CHARSET"), 77},
        {QStringLiteral("SHIFTJIS_CHARSET"), 128},    {QStringLiteral("HANGEUL_CHARSET"), 129},
        {QStringLiteral("JOHAB_CHARSET"), 130},       {QStringLiteral("GB2312_CHARSET"), 134},
        {QStringLiteral("CHINESEBIG5_CHARSET"), 136}, {QStringLiteral("GREEK_CHARSET"), 161},
        {QStringLiteral("TURKISH_CHARSET"), 162},     {QStringLiteral("VIETNAMESE_CHARSET"), 163},
        {QStringLiteral("HEBREW_CHARSET"), 177},      {QStringLiteral("ARABIC_CHARSET"), 178},
        {QStringLiteral("BALTIC_CHARSET"), 186},      {QStringLiteral("RUSSIAN_CHARSET"), 204},
        {QStringLiteral("THAI_CHARSET"), 222},        {QStringLiteral("EASTEUROPE_CHARSET"), 238},
        {QStringLiteral("OEM_CHARSET"), 255},
    };
    return idents;
}

// A Qt stretch factor in percent (100 is normal width), applied to the classic dialog face in
// ToQFont.
constexpr int kClassicSansStretch = 94;

QString FontFamilyFor(const QString& Name)
{
    static const std::pair<const char*, const char*> map[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    // The match ignores case, and any name not listed, including an empty one, is returned
    // unchanged, so installed fonts still work.
    for (const auto& [classic, liberation] : map)
        if (Name.compare(QLatin1String(classic), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(liberation);
    return Name;
}

int MulDiv(int a, int b, int c)
{
    // The product is formed in 64 bits so that int operands cannot overflow before the division.
    const long long p = static_cast<long long>(a) * b;
    // Adding half the divisor before truncating rounds the magnitude. For MulDiv(-11, 72, 96), p
    // is -792, and q is (792 + 48) / 96 = 8.
    const long long q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
    // The sign is restored afterwards, which rounds halves away from zero: MulDiv(-3, 1, 2) gives
    // -2 and MulDiv(3, 1, 2) gives 2.
    return int((p < 0) != (c < 0) ? -q : q);
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TFont::StaticClassInfo()
{
    // Charset and Color get ident maps so their values can be written as names. Size is exposed
    // beside Height but is derived from it, so both end up in m_height.
    static const TClassInfo info = TClassBuilder<TFont>("TFont")
                                       .Property("Charset", &TFont::Charset, &TFont::SetCharset)
                                       .Idents(&CharsetIdents())
                                       .Property("Color", &TFont::Color, &TFont::SetColor)
                                       .Idents(&ColorIdents())
                                       .Property("Height", &TFont::Height, &TFont::SetHeight)
                                       .Property("Name", &TFont::Name, &TFont::SetName)
                                       .Property("Pitch", &TFont::Pitch, &TFont::SetPitch)
                                       .Property("Size", &TFont::Size, &TFont::SetSize)
                                       .Property("Style", &TFont::Style, &TFont::SetStyle)
                                       .Build();
    return info;
}

TFont::TFont() = default;

void TFont::Changed()
{
    OnChange(this);
}

void TFont::SetName(const QString& Value)
{
    // An empty name is ignored and the previous family stays in place.
    if (Value.isEmpty() || m_name == Value)
        return;
    m_name = Value;
    Changed();
}

void TFont::SetHeight(int Value)
{
    if (m_height == Value)
        return;
    m_height = Value;
    Changed();
}

int TFont::Size() const
{
    // With the defaults, Height -11 at 96 pixels per inch gives MulDiv(-11, 72, 96) = -8, so Size
    // is 8.
    return -MulDiv(m_height, 72, m_pixelsPerInch);
}

void TFont::SetSize(int Value)
{
    // SetSize(8) gives -MulDiv(8, 96, 72) = -11, so a size of 8 points round-trips to the default
    // height. Change notification happens in SetHeight.
    SetHeight(-MulDiv(Value, m_pixelsPerInch, 72));
}

void TFont::SetColor(TColor Value)
{
    if (m_color == Value)
        return;
    m_color = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value)
{
    if (m_style == Value)
        return;
    m_style = Value;
    Changed();
}

void TFont::SetCharset(int Value)
{
    if (m_charset == Value)
        return;
    m_charset = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value)
{
    if (m_pitch == Value)
        return;
    m_pitch = Value;
    Changed();
}

bool TFont::Equals(const TFont& o) const
{
    // m_pixelsPerInch is not compared, and Assign does not copy it either.
    return m_name == o.m_name && m_height == o.m_height && m_color == o.m_color &&
           m_style == o.m_style && m_charset == o.m_charset && m_pitch == o.m_pitch;
}

void TFont::Assign(TPersistent* Source)
{
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        // An identical font returns early, so OnChange fires only when something differs.
        if (Equals(*f))
            return;
        m_name = f->m_name;
        m_height = f->m_height;
        m_color = f->m_color;
        m_style = f->m_style;
        m_charset = f->m_charset;
        m_pitch = f->m_pitch;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

QFont TFont::ToQFont() const
{
    QFont f(FontFamilyFor(m_name));
    // The classic dialog face is narrower than its stand-in: stored layouts were measured
    // with it, so captions would overflow their bounds at the stand-in's natural width.
    if (m_name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        f.setStretch(kClassicSansStretch);
    // A negative height is converted back to points, so -11 at 96 pixels per inch becomes 8.25 pt.
    // A positive height is used directly as a pixel size. Zero keeps the QFont's default size.
    if (m_height < 0)
        f.setPointSizeF(-m_height * 72.0 / m_pixelsPerInch);
    else if (m_height > 0)
        f.setPixelSize(m_height);
    f.setBold(m_style.Contains(fsBold));
    f.setItalic(m_style.Contains(fsItalic));
    f.setUnderline(m_style.Contains(fsUnderline));
    f.setStrikeOut(m_style.Contains(fsStrikeOut));
    // Pitches other than fpFixed leave QFont's pitch at its default.
    if (m_pitch == fpFixed)
        f.setFixedPitch(true);
    return f;
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TPicture::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TPicture>("TPicture")
                                       .Property("Data", &TPicture::Data, &TPicture::SetData)
                                       .Build();
    return info;
}

namespace {

// Strips a bitmap's 32-bit size when it is exactly that of the rest.
QByteArray SizedBytes(const QByteArray& data)
{
    // A 104-byte array whose first four little-endian bytes read 100 loses those four bytes. Any
    // other array is returned whole.
    if (data.size() >= 4 &&
        qFromLittleEndian<quint32>(data.constData()) == quint32(data.size() - 4))
        return data.mid(4);
    return data;
}

// Strips the classic header: a length byte, a class name starting with 'T', and for a bitmap
// the 32-bit size of what follows.
QByteArray ImageBytes(const QByteArray& data)
{
    if (data.size() < 2)
        return data;
    // For "\x07TBitmap" followed by the rest, n is 7, and mid(1, n) below takes "TBitmap", the
    // leading 'T' included.
    const int n = static_cast<unsigned char>(data[0]);
    // Any mismatch returns the input untouched, so plain image files without the header still
    // load.
    if (n < 2 || n > 63 || data.size() < 1 + n || data[1] != 'T')
        return data;
    const QByteArray cls = data.mid(1, n);
    for (char c : cls)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return data;
    QByteArray rest = data.mid(1 + n);
    // Only a bitmap header is followed by a size field. For other class names, everything after
    // the name is the image.
    if (cls == "TBitmap")
        return SizedBytes(rest);
    return rest;
}

} // namespace

void TPicture::SetData(const QByteArray& Value)
{
    QImage image;
    // The image is decoded before any member changes, so a throw leaves the old data and image in
    // place. An empty value is accepted and leaves a null image.
    if (!Value.isEmpty() && !image.loadFromData(ImageBytes(Value)))
        throw EConvertError(QStringLiteral("Bitmap image is not valid"));
    // The bytes are kept as given, header included, so Data() returns exactly what was set.
    m_data = Value;
    m_image = image;
    OnChange(this);
}

void TPicture::SetImage(const QImage& Value)
{
    m_image = Value;
    // The raw bytes no longer describe the image, so Data() becomes empty.
    m_data.clear();
    OnChange(this);
}

void TPicture::Assign(TPersistent* Source)
{
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        m_data = p->m_data;
        m_image = p->m_image;
        OnChange(this);
        return;
    }
    // A null source clears the picture. OnChange fires on every path that changes the picture
    // here, even if the content is the same.
    if (!Source) {
        m_data.clear();
        m_image = QImage();
        OnChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TBitmap

const TClassInfo& TBitmap::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TBitmap>("TBitmap")
                                       .Property("Data", &TBitmap::Data, &TBitmap::SetData)
                                       .Build();
    return info;
}

void TBitmap::SetData(const QByteArray& Value)
{
    QImage image;
    // The Glyph form (size, then file) is unwrapped by SizedBytes. Data with a picture's header
    // passes through SizedBytes and is then unwrapped by ImageBytes. A bare image file passes both
    // unchanged.
    if (!Value.isEmpty() && !image.loadFromData(ImageBytes(SizedBytes(Value))))
        throw EConvertError(QStringLiteral("Bitmap image is not valid"));
    m_data = Value;
    m_image = image;
    OnChange(this);
}

void TBitmap::SetImage(const QImage& Value)
{
    m_image = Value;
    m_data.clear();
    OnChange(this);
}

QColor TBitmap::TransparentColor() const
{
    // The pixel at x 0 and the last row. A null image gives an invalid QColor.
    return m_image.isNull() ? QColor() : m_image.pixelColor(0, m_image.height() - 1);
}

QImage TBitmap::Masked() const
{
    if (m_image.isNull())
        return m_image;
    // Converting to ARGB32 means each scanline can be read as QRgb values whatever the source
    // format.
    QImage out = m_image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = TransparentColor().rgb();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] | 0xFF000000u) == (key | 0xFF000000u))
                line[x] = 0;
    }
    return out;
}

void TBitmap::Assign(TPersistent* Source)
{
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        m_data = b->m_data;
        m_image = b->m_image;
        OnChange(this);
        return;
    }
    // A TPicture source copies its stored bytes and decoded image, so a picture can fill a glyph.
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        m_data = p->Data();
        m_image = p->Image();
        OnChange(this);
        return;
    }
    if (!Source) {
        m_data.clear();
        m_image = QImage();
        OnChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TCanvas

const TClassInfo& TBrush::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TBrush>("TBrush")
                                       .Property("Color", &TBrush::Color, &TBrush::SetColor)
                                       .Build();
    return info;
}

const TClassInfo& TPen::StaticClassInfo()
{
    static const TClassInfo info =
        TClassBuilder<TPen>("TPen").Property("Color", &TPen::Color, &TPen::SetColor).Build();
    return info;
}

const TClassInfo& TCanvas::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TCanvas>("TCanvas").Build();
    return info;
}

// The canvas owns its brush, pen and font for its whole lifetime. Callers get raw pointers that
// stay valid until the canvas is destroyed.
TCanvas::TCanvas()
    : m_brush(std::make_unique<TBrush>()), m_pen(std::make_unique<TPen>()),
      m_font(std::make_unique<TFont>())
{}

TCanvas::~TCanvas() = default;

namespace {

QRect ToQRect(const TRect& R)
{
    // Right and Bottom are exclusive, so Rect(10, 10, 20, 15) becomes a QRect at 10,10 that is 10
    // wide and 5 high.
    return QRect(R.Left, R.Top, R.Width(), R.Height());
}

} // namespace

void TCanvas::FillRect(const TRect& R)
{
    // Without an attached painter this does nothing, and the same holds for every drawing call
    // below.
    if (m_painter)
        m_painter->fillRect(ToQRect(R), ColorToQColor(m_brush->Color()));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    if (!m_painter)
        return;
    // Saving and restoring keeps this call's pen and brush from leaking into whatever the control
    // paints next.
    m_painter->save();
    m_painter->setPen(ColorToQColor(m_pen->Color()));
    m_painter->setBrush(ColorToQColor(m_brush->Color()));
    // The outline lies inside the rectangle, as the fill does.
    m_painter->drawRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
    m_painter->restore();
}

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->setFont(m_font->ToQFont());
    m_painter->setPen(m_font->QtColor());
    // The box is sized from the font's own metrics, so top-left, single-line alignment puts the
    // text's top edge at Y. The font is rebuilt through ToQFont for both the drawing and the
    // measuring.
    m_painter->drawText(QRect(X, Y, TextWidth(Text) + 1, TextHeight(Text)),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
    m_painter->restore();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const QString& Text)
{
    if (!m_painter)
        return;
    m_painter->save();
    // IntersectClip narrows any clip the control already set instead of replacing it. The outer
    // restore removes it again after TextOut's own save and restore.
    m_painter->setClipRect(ToQRect(R), Qt::IntersectClip);
    TextOut(X, Y, Text);
    m_painter->restore();
}

int TCanvas::TextWidth(const QString& Text) const
{
    // Measuring needs no painter, so it also works outside painting.
    return QFontMetrics(m_font->ToQFont()).horizontalAdvance(Text);
}

int TCanvas::TextHeight(const QString& Text) const
{
    // A null QString measures 0, while an empty but non-null string still measures one full line
    // height.
    return Text.isNull() ? 0 : QFontMetrics(m_font->ToQFont()).height();
}

} // namespace vyn
