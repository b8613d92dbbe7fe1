#pragma once

// The font dialog: the user picks a font's name, size, style, colour and character set.

#include "platform/ui/Forms.h"

#include <memory>
#include <vector>

namespace vyn {

class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TPanel;

// The dialog's window. Its controls are components of these names, so a modal driver can
// fill them in and press "OK" or "Cancel".
class TFontDialogForm : public TForm
{
    VYN_CLASS(TFontDialogForm, TForm)
public:
    explicit TFontDialogForm(TComponent* AOwner);

    TComboBox* FontName = nullptr;
    TComboBox* FontSize = nullptr;
    TCheckBox* Bold = nullptr;
    TCheckBox* Italic = nullptr;
    TCheckBox* Underline = nullptr;
    TCheckBox* StrikeOut = nullptr;
    TComboBox* FontColor = nullptr;
    TComboBox* Charset = nullptr;
    TPanel* SamplePanel = nullptr;
    TLabel* Sample = nullptr;
    TButton* OK = nullptr;
    TButton* Cancel = nullptr;

    // Shows a font's values in the controls.
    void ShowFont(const TFont* Font);
    // Writes the chosen values into a font. Raises EConvertError for a size that is not a
    // whole number from 1 to 1638, or an empty name; the font is unchanged then.
    void ReadFont(TFont* Font) const;

private:
    void UpdateSample();
    void OKClick(TObject* Sender);
    TColor ChosenColor() const;

    std::vector<TColor> m_colors; // one per FontColor item
};

// The platform's font dialog. Execute shows it through the application's modal entry point,
// filled in from Font, and on OK copies the chosen values into Font.
class TFontDialog : public TComponent
{
    VYN_CLASS(TFontDialog, TComponent)
public:
    explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;

    TFont* Font() const { return m_font.get(); }
    void SetFont(TFont* Value) { m_font->Assign(Value); }

    // True when the user confirmed with OK (Font then holds the choice); false when the dialog
    // was cancelled, and Font is unchanged.
    bool Execute();

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

private:
    std::unique_ptr<TFont> m_font;
};

} // namespace vyn
