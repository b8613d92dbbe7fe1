/*
 * Builds modal message dialogs on TMessageForm: a form holding one label, with buttons added
 * through AddButton and then placed under the label by Arrange. CreateMessageForm and
 * CreateMessageDialog set the text and buttons, then call Arrange last, because Arrange reads the
 * label's size and the button list as they stand at that moment. MessageDlg and ShowMessage show
 * the result modally, and the form is destroyed when ShowModal returns. TPlatformMessage calls the
 * begin hook when it is constructed and the end hook when it is destroyed; both hooks are set by
 * SetPlatformMessageHooks.
 */
#include "platform/ui/Dialogs.h"

#include "platform/core/TypInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace vyn {

const TClassInfo& TMessageForm::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TMessageForm>("TMessageForm")
                                       .Field("Message", &TMessageForm::Message)
                                       .Build();
    return info;
}

TMessageForm::TMessageForm(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Message = new TLabel(this);
    Message->SetName(QStringLiteral("Message"));
    Message->SetParent(this);
    Message->SetShowAccelChar(false);
    Message->SetBounds(16, 16, 0, 0);
}

TButton* TMessageForm::AddButton(const QString& Name, const QString& Caption, TModalResult Result)
{
    auto* button = new TButton(this);
    button->SetName(Name);
    button->SetCaption(Caption);
    button->SetModalResult(Result);
    button->SetParent(this);
    // The new button is already among the form's components, so it is skipped here; it counts as
    // first only when no other TButton exists yet. The first button becomes both the default
    // button and the active control.
    bool first = true;
    for (int i = 0; i < ComponentCount() && first; ++i)
        if (auto* other = dynamic_cast<TButton*>(Components(i)); other && other != button)
            first = false;
    if (first) {
        button->SetDefault(true);
        SetActiveControl(button);
    }
    return button;
}

void TMessageForm::Arrange()
{
    std::vector<TButton*> buttons;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(Components(i)))
            buttons.push_back(b);
    const int gap = 8, buttonWidth = 75, buttonHeight = 25;
    // For 3 buttons, row = 3*75 + 2*8 = 241. With no buttons, the gap term is clamped to 0, so row
    // is 0 and the form is just the label's width plus its margins.
    const int row = int(buttons.size()) * buttonWidth + std::max(int(buttons.size()) - 1, 0) * gap;
    const int width = std::max(Message->Width(), row) + 32;
    const int top = Message->Top() + Message->Height() + 16;
    // The button row is centred. With a 300-wide label and 3 buttons, width = 332 and the first
    // button starts at (332-241)/2 = 45.
    int left = (width - row) / 2;
    for (TButton* b : buttons) {
        b->SetBounds(left, top, buttonWidth, buttonHeight);
        left += buttonWidth + gap;
    }
    SetClientWidth(width);
    SetClientHeight(top + buttonHeight + 12);
}

std::unique_ptr<TMessageForm> CreateMessageForm(const QString& Msg, const QString& Caption)
{
    auto form = std::make_unique<TMessageForm>(nullptr);
    form->SetCaption(Caption);
    form->Message->SetCaption(Msg);
    TButton* ok = form->AddButton(QStringLiteral("OK"), QStringLiteral("OK"), mrOk);
    // The single OK button is both the default button and the cancel button, so Enter and Escape
    // both close the form with mrOk.
    ok->SetCancel(true);
    form->Arrange();
    return form;
}

std::unique_ptr<TMessageForm> CreateMessageDialog(const QString& Msg, TMsgDlgType DlgType,
                                                  TMsgDlgButtons Buttons)
{
    struct ButtonInfo
    {
        TMsgDlgBtn Button;
        const char* Name;
        TPlatformText Caption;
        TModalResult Result;
    };
    static constexpr ButtonInfo buttons[] = {
        {mbYes, "Yes", TPlatformText::MsgDlgYes, mrYes},
        {mbNo, "No", TPlatformText::MsgDlgNo, mrNo},
        {mbOK, "OK", TPlatformText::MsgDlgOK, mrOk},
        {mbCancel, "Cancel", TPlatformText::MsgDlgCancel, mrCancel},
        {mbAbort, "Abort", TPlatformText::MsgDlgAbort, mrAbort},
        {mbRetry, "Retry", TPlatformText::MsgDlgRetry, mrRetry},
        {mbIgnore, "Ignore", TPlatformText::MsgDlgIgnore, mrIgnore},
        {mbAll, "All", TPlatformText::MsgDlgAll, mrAll},
        {mbNoToAll, "NoToAll", TPlatformText::MsgDlgNoToAll, mrNoToAll},
        {mbYesToAll, "YesToAll", TPlatformText::MsgDlgYesToAll, mrYesToAll},
    };
    static constexpr TPlatformText captions[] = {
        TPlatformText::MsgDlgWarning, TPlatformText::MsgDlgError, TPlatformText::MsgDlgInformation,
        TPlatformText::MsgDlgConfirm};
    auto form = std::make_unique<TMessageForm>(nullptr);
    // DlgType is used directly as an index into captions, so mtCustom must be checked first. A
    // custom dialog takes the application's title, or an empty caption when there is no
    // application.
    form->SetCaption(DlgType == mtCustom ? (Application ? Application->Title() : QString())
                                         : PlatformText(captions[DlgType]));
    form->Message->SetCaption(Msg);
    // If Buttons holds neither OK nor Yes (for example {mbAbort, mbRetry}), no added button
    // matches, and the fallback on the line after the loop applies. The cancel choice goes Cancel,
    // then No, then OK.
    const TMsgDlgBtn defaultButton = Buttons.Contains(mbOK) ? mbOK : mbYes;
    const TMsgDlgBtn cancelButton = Buttons.Contains(mbCancel) ? mbCancel
                                    : Buttons.Contains(mbNo)   ? mbNo
                                                               : mbOK;
    TButton* first = nullptr;
    bool hasDefault = false;
    // Buttons appear in the table's order, not the order the set lists them; {mbNo, mbYes} still
    // shows Yes first.
    for (const ButtonInfo& b : buttons) {
        if (!Buttons.Contains(b.Button))
            continue;
        TButton* button =
            form->AddButton(QString::fromLatin1(b.Name), PlatformText(b.Caption), b.Result);
        if (!first)
            first = button;
        // This overrides the default that AddButton gave the first button, so that only the chosen
        // default keeps it.
        button->SetDefault(b.Button == defaultButton);
        hasDefault = hasDefault || b.Button == defaultButton;
        button->SetCancel(b.Button == cancelButton);
        if (b.Button == defaultButton)
            form->SetActiveControl(button);
    }
    // When the chosen default button was not added, the first button gets the default back; it
    // also stays the active control from AddButton.
    if (first && !hasDefault)
        first->SetDefault(true);
    form->Arrange();
    return form;
}

// The trailing int is accepted but never read.
int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    return CreateMessageDialog(Msg, DlgType, Buttons)->ShowModal();
}

void ShowMessage(const QString& Msg)
{
    CreateMessageForm(Msg, Application ? Application->Title() : QString())->ShowModal();
}

namespace {

struct MessageHooks
{
    std::function<void()> begin, end;
};

MessageHooks& Hooks()
{
    static MessageHooks hooks;
    return hooks;
}

} // namespace

void SetPlatformMessageHooks(std::function<void()> Begin, std::function<void()> End)
{
    // Both hooks are replaced together; an empty function is skipped by TPlatformMessage.
    Hooks() = {std::move(Begin), std::move(End)};
}

TPlatformMessage::TPlatformMessage()
{
    if (Hooks().begin)
        Hooks().begin();
}

TPlatformMessage::~TPlatformMessage()
{
    if (Hooks().end)
        Hooks().end();
}

} // namespace vyn
