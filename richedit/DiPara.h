#pragma once

// The paragraph dialog: alignment, bullets and the three indents of a rich edit's selected
// paragraphs.

#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"

namespace vyn {

class TCustomRichEdit;

class TDialParagraph : public TForm
{
    VYN_CLASS(TDialParagraph, TForm)
public:
    explicit TDialParagraph(TComponent* AOwner);

    TBevel* Bevel1 = nullptr;
    TLabel* LabelFirst = nullptr;
    TLabel* LabelLeft = nullptr;
    TLabel* LabelRight = nullptr;
    TSpeedButton* SpeedButtonLeft = nullptr;
    TSpeedButton* SpeedButtonCenter = nullptr;
    TSpeedButton* SpeedButtonRight = nullptr;
    TSpeedButton* SpeedButtonBullets = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TSpinEdit* SpinEditFirst = nullptr;
    TSpinEdit* SpinEditLeft = nullptr;
    TSpinEdit* SpinEditRight = nullptr;

    // Shows the formatting of the editor's first selected paragraph and, on OK, writes all
    // five attributes to every selected paragraph. A data-aware rich edit of the library is
    // written only when its record is in edit mode after asking for it; otherwise nothing is
    // written and the result is false, as for Cancel.
    bool Execute(TCustomRichEdit* Editor);

    void FormCreate(TObject* Sender);
};

// The dialog's stored layout, compiled into the library.
QByteArray DialParagraphLayout();

} // namespace vyn
