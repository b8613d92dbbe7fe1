#pragma once

// The replace confirmation dialog: its modal result is its whole behaviour.

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace vyn {

class TDialReplace : public TForm
{
    VYN_CLASS(TDialReplace, TForm)
public:
    explicit TDialReplace(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TLabel* LabelText = nullptr;
    TButton* BtnYes = nullptr;
    TButton* BtnNo = nullptr;
    TButton* BtnCancel = nullptr;
    TButton* BtnAll = nullptr;

    // Puts the text being replaced into the question, quoted, shortened in the middle so that
    // it stays inside the dialog.
    void SetSearchText(const QString& Text);
};

// The shared confirmation dialog: null until the replace engine first asks; freed with the
// search dialog when the rich edit unit finalises.
extern TDialReplace* DialReplace;

// The dialog's stored layout, compiled into the library.
QByteArray DialReplaceLayout();

} // namespace vyn
