/*
 * Builds the font dialog's form in code and moves values between a TFont and its controls.
 * ShowFont fills the controls from a font, ReadFont checks them and writes them into a font, and
 * UpdateSample re-reads them into a scratch copy after every change so the sample label previews
 * the choice. TFontDialog::Execute creates a fresh form, fills it from its own font, runs it
 * modally and copies the values back only on mrOk. m_colors runs in parallel with FontColor's
 * items, so the selected index maps back to a TColor.
 */
#include "platform/ui/FontDialog.h"

#include "platform/core/Exception.h"
#include "platform/core/TypInfo.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QCoreApplication>
#include <QFontDatabase>

namespace vyn {

namespace {

// The size range ReadFont accepts, also quoted in its error message.
constexpr int MinFontSize = 1;
constexpr int MaxFontSize = 1638;

struct NamedColor
{
    const char* Name;
    TColor Color;
};
// The sixteen colours ShowFont lists, in this order, after any entry for an unlisted colour.
constexpr NamedColor NamedColors[] = {
    {"Black", clBlack},   {"Maroon", clMaroon},   {"Green", clGreen}, {"Olive", clOlive},
    {"Navy", clNavy},     {"Purple", clPurple},   {"Teal", clTeal},   {"Gray", clGray},
    {"Silver", clSilver}, {"Red", clRed},         {"Lime", clLime},   {"Yellow", clYellow},
    {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite},
};

struct NamedCharset
{
    const char* Name;
    int Charset;
};
// A script's index in this table is its item index in the Charset combo, and ReadFont relies on
// that; a charset missing from the table is appended after these items.
constexpr NamedCharset NamedCharsets[] = {
    {"Western", 0},
    {"Default", 1},
    {"Symbol", 2},
    {"Central European", 238},
    {"Cyrillic", 204},
    {"Greek", 161},
    {"Turkish", 162},
    {"Baltic", 186},
    {"Hebrew", 177},
    {"Arabic", 178},
    {"Vietnamese", 163},
    {"Thai", 222},
    {"Japanese", 128},
    {"Hangul", 129},
    {"Chinese (simplified)", 134},
    {"Chinese (traditional)", 136},
    {"OEM/DOS", 255},
};

// Only suggestions: the size combo keeps its editable style, so any other whole number can be
// typed.
constexpr int FontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Creates a control owned by and parented to the form and gives it a name, so it can be found by
// that name.
template <class C> C* Add(TFontDialogForm* Form, const char* Name, int L, int T, int W, int H)
{
    auto* c = new C(Form);
    c->SetName(QString::fromLatin1(Name));
    c->SetParent(Form);
    c->SetBounds(L, T, W, H);
    return c;
}

// Labels get no name; nothing needs to find them.
TLabel* AddLabel(TFontDialogForm* Form, const QString& Caption, int L, int T)
{
    auto* label = new TLabel(Form);
    label->SetParent(Form);
    label->SetBounds(L, T, 0, 0);
    label->SetCaption(Caption);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TFontDialogForm

const TClassInfo& TFontDialogForm::StaticClassInfo()
{
    using C = TFontDialogForm;
    // Publishes every control field under its own name.
    static const TClassInfo info = TClassBuilder<C>("TFontDialogForm")
                                       .Field("FontName", &C::FontName)
                                       .Field("FontSize", &C::FontSize)
                                       .Field("Bold", &C::Bold)
                                       .Field("Italic", &C::Italic)
                                       .Field("Underline", &C::Underline)
                                       .Field("StrikeOut", &C::StrikeOut)
                                       .Field("FontColor", &C::FontColor)
                                       .Field("Charset", &C::Charset)
                                       .Field("SamplePanel", &C::SamplePanel)
                                       .Field("Sample", &C::Sample)
                                       .Field("OK", &C::OK)
                                       .Field("Cancel", &C::Cancel)
                                       .Build();
    return info;
}

// Tab order runs 0 to 9 from the name box down to Cancel.
TFontDialogForm::TFontDialogForm(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(QCoreApplication::translate("vyn::TFontDialog", "Font"));

    AddLabel(this, QCoreApplication::translate("vyn::TFontDialog", "&Font:"), 8, 8);
    FontName = Add<TComboBox>(this, "FontName", 8, 24, 180, 21);
    FontName->SetTabOrder(0);
    FontName->SetSorted(true);
    FontName->SetDropDownCount(12);
    FontName->Items()->AddStrings(QFontDatabase::families());

    AddLabel(this, QCoreApplication::translate("vyn::TFontDialog", "&Size:"), 196, 8);
    FontSize = Add<TComboBox>(this, "FontSize", 196, 24, 56, 21);
    FontSize->SetTabOrder(1);
    for (int size : FontSizes)
        FontSize->Items()->Add(QString::number(size));

    Bold = Add<TCheckBox>(this, "Bold", 8, 56, 88, 17);
    Bold->SetCaption(QCoreApplication::translate("vyn::TFontDialog", "&Bold"));
    Bold->SetTabOrder(2);
    Italic = Add<TCheckBox>(this, "Italic", 8, 76, 88, 17);
    Italic->SetCaption(QCoreApplication::translate("vyn::TFontDialog", "&Italic"));
    Italic->SetTabOrder(3);
    Underline = Add<TCheckBox>(this, "Underline", 104, 56, 96, 17);
    Underline->SetCaption(QCoreApplication::translate("vyn::TFontDialog", "&Underline"));
    Underline->SetTabOrder(4);
    StrikeOut = Add<TCheckBox>(this, "StrikeOut", 104, 76, 96, 17);
    StrikeOut->SetCaption(QCoreApplication::translate("vyn::TFontDialog", "Stri&keout"));
    StrikeOut->SetTabOrder(5);

    AddLabel(this, QCoreApplication::translate("vyn::TFontDialog", "&Color:"), 8, 104);
    FontColor = Add<TComboBox>(this, "FontColor", 8, 120, 120, 21);
    // Colour and script are pick-only lists; ShowFont fills the colour items.
    FontColor->SetStyle(csDropDownList);
    FontColor->SetTabOrder(6);
    AddLabel(this, QCoreApplication::translate("vyn::TFontDialog", "Sc&ript:"), 136, 104);
    Charset = Add<TComboBox>(this, "Charset", 136, 120, 116, 21);
    Charset->SetStyle(csDropDownList);
    Charset->SetTabOrder(7);
    for (const NamedCharset& c : NamedCharsets)
        Charset->Items()->Add(QString::fromLatin1(c.Name));

    SamplePanel = Add<TPanel>(this, "SamplePanel", 8, 152, 244, 48);
    SamplePanel->SetBevelOuter(bvLowered);
    SamplePanel->SetCaption(QString());
    // Parented to the panel, so the coordinates UpdateSample sets are panel-relative; ParentFont
    // is off so the label keeps the font assigned to it.
    Sample = new TLabel(this);
    Sample->SetName(QStringLiteral("Sample"));
    Sample->SetParent(SamplePanel);
    Sample->SetShowAccelChar(false);
    Sample->SetCaption(QStringLiteral("AaBbYyZz"));
    Sample->SetParentFont(false);

    OK = Add<TButton>(this, "OK", 264, 8, 75, 25);
    OK->SetCaption(QCoreApplication::translate("vyn::TFontDialog", "OK"));
    OK->SetDefault(true);
    OK->SetModalResult(mrOk);
    OK->SetTabOrder(8);
    // OKClick reads the controls into a scratch font, so an empty name or a bad size raises
    // EConvertError when OK is pressed.
    OK->OnClick = [this](TObject* Sender) { OKClick(Sender); };
    Cancel = Add<TButton>(this, "Cancel", 264, 40, 75, 25);
    Cancel->SetCaption(QCoreApplication::translate("vyn::TFontDialog", "Cancel"));
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    Cancel->SetTabOrder(9);

    // Any edit or toggle refreshes the sample.
    const auto changed = [this](TObject*) { UpdateSample(); };
    FontName->OnChange = changed;
    FontSize->OnChange = changed;
    FontColor->OnChange = changed;
    Charset->OnChange = changed;
    Bold->OnClick = changed;
    Italic->OnClick = changed;
    Underline->OnClick = changed;
    StrikeOut->OnClick = changed;

    // With bsDialog's frame of 6 by 25, this makes a 353 by 233 window.
    SetClientWidth(347);
    SetClientHeight(208);
    SetActiveControl(FontName);
}

void TFontDialogForm::ShowFont(const TFont* Font)
{
    FontName->SetText(Font->Name());
    FontSize->SetText(QString::number(Font->Size()));
    const TFontStyles style = Font->Style();
    Bold->SetChecked(style.Contains(fsBold));
    Italic->SetChecked(style.Contains(fsItalic));
    Underline->SetChecked(style.Contains(fsUnderline));
    StrikeOut->SetChecked(style.Contains(fsStrikeOut));

    // The colour list is rebuilt on every call, because its first item depends on the font being
    // shown.
    FontColor->Items()->Clear();
    m_colors.clear();
    bool named = false;
    for (const NamedColor& c : NamedColors)
        named = named || c.Color == Font->Color();
    // A colour outside the list (a system colour such as the window text) stays choosable.
    if (!named) {
        // For example, clWindowText is not among the named colours, so item 0 becomes "Window
        // text" with m_colors[0] = clWindowText, and the sixteen named colours follow at indices 1
        // to 16.
        FontColor->Items()->Add(Font->Color() == clWindowText
                                    ? QCoreApplication::translate("vyn::TFontDialog", "Window text")
                                    : QCoreApplication::translate("vyn::TFontDialog", "Custom"));
        m_colors.push_back(Font->Color());
    }
    for (const NamedColor& c : NamedColors) {
        FontColor->Items()->Add(QString::fromLatin1(c.Name));
        m_colors.push_back(c.Color);
    }
    // The extra first entry exists only when the colour is unnamed, so exactly one index matches
    // the font's colour.
    for (size_t i = 0; i < m_colors.size(); ++i)
        if (m_colors[i] == Font->Color())
            FontColor->SetItemIndex(int(i));

    // Table charsets are distinct, so at most one index matches.
    int charset = -1;
    for (size_t i = 0; i < std::size(NamedCharsets); ++i)
        if (NamedCharsets[i].Charset == Font->Charset())
            charset = int(i);
    // An unknown charset, such as 300, becomes a "Charset 300" item that ReadFont parses back.
    if (charset < 0) {
        Charset->Items()->Add(
            QCoreApplication::translate("vyn::TFontDialog", "Charset %1").arg(Font->Charset()));
        charset = Charset->Items()->Count() - 1;
    }
    Charset->SetItemIndex(charset);
    UpdateSample();
}

// With no item selected (index -1), or an index past m_colors, the colour is clWindowText.
TColor TFontDialogForm::ChosenColor() const
{
    const int i = FontColor->ItemIndex();
    return i >= 0 && i < int(m_colors.size()) ? m_colors[size_t(i)] : clWindowText;
}

// All checks come before the first setter, so a throw leaves Font as it was.
void TFontDialogForm::ReadFont(TFont* Font) const
{
    const QString name = FontName->Text().trimmed();
    if (name.isEmpty())
        throw EConvertError(QCoreApplication::translate("vyn::TFontDialog", "Enter a font name"));
    bool ok = false;
    // Trimmed text must be a plain integer, so "12.5" or an empty box fails toInt and throws.
    const int size = FontSize->Text().trimmed().toInt(&ok);
    if (!ok || size < MinFontSize || size > MaxFontSize)
        throw EConvertError(
            QCoreApplication::translate("vyn::TFontDialog", "Size must be between %1 and %2")
                .arg(MinFontSize)
                .arg(MaxFontSize));
    TFontStyles style;
    if (Bold->Checked())
        style.Include(fsBold);
    if (Italic->Checked())
        style.Include(fsItalic);
    if (Underline->Checked())
        style.Include(fsUnderline);
    if (StrikeOut->Checked())
        style.Include(fsStrikeOut);
    int charset = DEFAULT_CHARSET;
    const int i = Charset->ItemIndex();
    // Indices inside the table map through it; a higher index is an appended "Charset N" item,
    // whose text after the first space gives N, so "Charset 300" yields 300. With no selection the
    // charset stays DEFAULT_CHARSET.
    if (i >= 0 && i < int(std::size(NamedCharsets)))
        charset = NamedCharsets[i].Charset;
    else if (i >= 0)
        charset = Charset->Items()->Strings(i).section(QLatin1Char(' '), 1).toInt();
    Font->SetName(name);
    Font->SetSize(size);
    Font->SetStyle(style);
    Font->SetColor(ChosenColor());
    Font->SetCharset(charset);
}

// Starting from a copy of the form's own font, any font property ReadFont does not set comes from
// the form.
void TFontDialogForm::UpdateSample()
{
    TFont font;
    font.Assign(Font());
    try {
        ReadFont(&font);
    } catch (const EConvertError&) {
        // An empty name takes the same path, so the sample keeps its last valid look.
        return; // a half-typed size: the sample waits for a whole one
    }
    Sample->Font()->Assign(&font);
    // Centres the label in the panel: a 244 by 48 panel with an 80 by 16 label gives left 82 and
    // top 16.
    Sample->SetLeft((SamplePanel->Width() - Sample->Width()) / 2);
    Sample->SetTop((SamplePanel->Height() - Sample->Height()) / 2);
}

// The scratch font is thrown away; the call is made only so that invalid input raises its error.
void TFontDialogForm::OKClick(TObject*)
{
    TFont check;
    ReadFont(&check);
}

// ---------------------------------------------------------------------------------------------
// TFontDialog

const TClassInfo& TFontDialog::StaticClassInfo()
{
    using C = TFontDialog;
    // Font's setter copies into the dialog's own font rather than taking the pointer.
    static const TClassInfo info = TClassBuilder<C>("TFontDialog")
                                       .Property("Font", &C::Font, &C::SetFont)
                                       .Member("OnClose", &C::OnClose)
                                       .Member("OnShow", &C::OnShow)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TFontDialog)

TFontDialog::TFontDialog(TComponent* AOwner) : TComponent(AOwner), m_font(std::make_unique<TFont>())
{}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute()
{
    // No owner: the unique_ptr owns the form, so it is destroyed when Execute returns.
    auto form = std::make_unique<TFontDialogForm>(nullptr);
    form->ShowFont(m_font.get());
    // OnShow is forwarded with the dialog, not the form, as its sender.
    form->OnShow = [this](TObject*) { OnShow(this); };
    const TModalResult result = form->ShowModal();
    // OnClose fires for every result, before that result is looked at.
    OnClose(this);
    if (result != mrOk)
        return false;
    // Only on mrOk is m_font written, so a cancelled dialog leaves it unchanged.
    form->ReadFont(m_font.get());
    return true;
}

} // namespace vyn
