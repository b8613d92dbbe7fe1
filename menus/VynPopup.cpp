/*
 * Builds the context menus for data-aware controls: a menu of record commands, one with record
 * navigation in front of them, and one with clipboard and selection items in front. Each popup, or
 * a run of the root item's click handler, calls Refresh, which disables every item, finds an open
 * dataset through the control's DataSource property and re-enables what that dataset's state
 * allows. Subclasses put their own items before the record block and pass its start as an offset.
 * The handlers act on the remembered dataset, which a removal notice clears, and one field-control
 * menu is shared program-wide.
 */
#include "menus/VynPopup.h"

#include "common/VynConst.h"
#include "common/VynUtils.h"
#include "dataset/VynDB.h"
#include "dataset/VynDBFuncs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Consts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

namespace vyn {

namespace {

// Positions of the record commands within their block.
enum : int {
    // These indexes are relative: the block starts at 0 in the base menu, at 5 in the
    // field-control menu and at 4 in the memo menu.
    ItemInsert,
    ItemDelete,
    ItemEdit,
    ItemPost,
    ItemCancel,
    ItemRefresh,
    ItemClone,
};

bool Editing(const TDataSet* D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}

// A published "Actions" without its clone member forbids cloning; a class that publishes none
// (or something other than a set of flags under that name) leaves it allowed.
bool CloneAllowed(TDataSet* D)
{
    const TPropInfo* p = GetPropInfo(D, QStringLiteral("Actions"));
    if (!p || (p->Kind != TPropKind::Set && p->Kind != TPropKind::Integer))
        return true;
    // Only the low eight bits of the ordinal are read; cloning is allowed when the vaClone bit is
    // set among them.
    return (p->GetOrdinal(D) & 0xFF & (1 << vaClone)) != 0;
}

} // namespace

// --- Record commands -------------------------------------------------------------------------

const TClassInfo& TPopupMenuVynDBControls::StaticClassInfo()
{
    static const TClassInfo info =
        TClassBuilder<TPopupMenuVynDBControls>("TPopupMenuVynDBControls").Build();
    return info;
}
VYN_REGISTER_CLASS(TPopupMenuVynDBControls)

TPopupMenuVynDBControls::TPopupMenuVynDBControls(TComponent* AOwner) : TPopupMenu(AOwner)
{
    using C = TPopupMenuVynDBControls;
    // OnPopup refreshes from the control the menu was opened on. The root's OnClick refreshes from
    // the focused control, when that control carries this menu.
    Items()->OnClick = TNotifyEvent(this, &C::ItemsClick);
    OnPopup = TNotifyEvent(this, &C::MenuPopup);
    InsertItem(ItemInsert, VynText(TVynText::InsertRecord),
               TNotifyEvent(this, &C::InsertRecordClick), ShortCut(VK_ADD, {ssCtrl}));
    InsertItem(ItemDelete, VynText(TVynText::DeleteRecord),
               TNotifyEvent(this, &C::DeleteRecordClick), ShortCut(VK_SUBTRACT, {ssCtrl}));
    InsertItem(ItemEdit, VynText(TVynText::EditRecord), TNotifyEvent(this, &C::EditRecordClick),
               scNone);
    InsertItem(ItemPost, VynText(TVynText::PostEdit), TNotifyEvent(this, &C::PostEditClick),
               ShortCut('S', {ssCtrl}));
    InsertItem(ItemCancel, VynText(TVynText::CancelEdit), TNotifyEvent(this, &C::CancelEditClick),
               scNone);
    InsertItem(ItemRefresh, VynText(TVynText::RefreshData),
               TNotifyEvent(this, &C::RefreshDataClick), ShortCut(VK_F5, {}));
    InsertItem(ItemClone, VynText(TVynText::CloneRecord), TNotifyEvent(this, &C::CloneRecordClick),
               scNone);
    // Insert and Delete keep their positions in the block but start hidden, so the items after
    // them do not move.
    Items()->Items(ItemInsert)->SetVisible(false);
    Items()->Items(ItemDelete)->SetVisible(false);
}

void TPopupMenuVynDBControls::InsertItem(int Index, const QString& Caption, TNotifyEvent OnClick,
                                         TShortCut ShortCut)
{
    // No owner: the root item holds it and frees it with the menu.
    auto item = std::make_unique<TMenuItem>(nullptr);
    item->SetCaption(Caption);
    item->OnClick = std::move(OnClick);
    if (ShortCut > 0)
        item->SetShortCut(ShortCut);
    // If SetCaption or Insert throws, the unique_ptr frees the item; it gives up ownership only
    // after the root has taken it.
    Items()->Insert(Index, item.get());
    item.release();
}

TDataSet* TPopupMenuVynDBControls::FindDataSet(bool FromActiveControl)
{
    if (FromActiveControl) {
        // When searching from focus, no screen, no focused control, or a focused control with
        // another menu gives no dataset; a match becomes the popup component.
        if (!Screen)
            return nullptr;
        TWinControl* active = Screen->ActiveControl();
        if (!active || active->PopupMenu() != this)
            return nullptr;
        SetPopupComponent(active);
    }
    if (!PopupComponent())
        return nullptr;
    // The control's class is not checked: any component with a DataSource property holding a
    // TDataSource will do.
    auto* source = dynamic_cast<TDataSource*>(
        GetObjectProperty(PopupComponent(), QStringLiteral("DataSource")));
    if (!source)
        return nullptr;
    TDataSet* dataSet = source->DataSet();
    // A closed dataset counts as none, and every item stays disabled.
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

void TPopupMenuVynDBControls::EnableItems(int Offset)
{
    if (!FDataSet)
        return;
    auto item = [&](int Index) { return Items()->Items(Offset + Index); };
    if (FDataSet->CanModify()) {
        item(ItemClone)->SetEnabled(CloneAllowed(FDataSet));
        // Bof and Eof together mean there are no records, so there is nothing to edit.
        item(ItemEdit)->SetEnabled(FDataSet->State() == dsBrowse &&
                                   !(FDataSet->Bof() && FDataSet->Eof()));
        // Post and Cancel are only turned on here; Refresh has already turned them off.
        if (Editing(FDataSet)) {
            item(ItemPost)->SetEnabled(true);
            item(ItemCancel)->SetEnabled(true);
        }
    }
    item(ItemRefresh)->SetEnabled(true);
}

void TPopupMenuVynDBControls::Refresh(bool FromActiveControl)
{
    // Everything starts disabled, so EnableItems only has to turn items on.
    for (int i = 0; i < Items()->Count(); ++i)
        Items()->Items(i)->SetEnabled(false);
    TDataSet* found = FindDataSet(FromActiveControl);
    // A dataset freed after the refresh must not be reached by a later click.
    ChangeReference(FDataSet, found);
    // FDataSet must be set before EnableItems runs, because EnableItems reads it.
    FDataSet = found;
    EnableItems(0);
}

void TPopupMenuVynDBControls::Notification(TComponent* AComponent, TOperation Operation)
{
    TPopupMenu::Notification(AComponent, Operation);
    // Clears the remembered dataset when it is freed, so the handlers' null tests do not reach a
    // freed object.
    if (Operation == opRemove && AComponent && AComponent == FDataSet)
        FDataSet = nullptr;
}

void TPopupMenuVynDBControls::MenuPopup(TObject*)
{
    Refresh(false);
}

void TPopupMenuVynDBControls::ItemsClick(TObject*)
{
    Refresh(true);
}

bool TPopupMenuVynDBControls::ActionAllowed(TVynDBAction Action)
{
    bool allow = true;
    // The dataset's published OnAction handler, if there is one, may veto the command by setting
    // allow to false; without a handler the action goes ahead.
    const auto handler = GetMethodProp<TVynDBActionEvent>(FDataSet, QStringLiteral("OnAction"));
    if (handler)
        handler(this, FDataSet, Action, allow);
    return allow;
}

void TPopupMenuVynDBControls::InsertRecordClick(TObject*)
{
    // The user's command: another user's change met by its post is theirs to resolve.
    const TPostOrigin user(poUser);
    if (!FDataSet || !FDataSet->CanModify())
        return;
    // The handler may have freed the dataset, which clears FDataSet.
    if (ActionAllowed(vaInsert) && FDataSet)
        FDataSet->Insert();
}

void TPopupMenuVynDBControls::DeleteRecordClick(TObject*)
{
    if (!FDataSet || !FDataSet->CanModify())
        return;
    if (!ActionAllowed(vaDelete) || !FDataSet)
        return;
    // EndMessage is called by the Finally guard, so it runs even when the dialog or Delete throws.
    VynApp()->BeginMessage();
    auto done = Finally([] { VynApp()->EndMessage(); });
    // The dataset's Caption, when it has one, goes above the question on a line of its own.
    const QString title = GetStringProperty(FDataSet, QStringLiteral("Caption"));
    QString message = PlatformText(TPlatformText::DeleteRecordQuestion);
    if (!title.isEmpty())
        message = title + QLatin1Char('\n') + message;
    // Any answer but Cancel deletes. FDataSet is tested again because the dataset can be freed
    // while the dialog is open.
    if (MessageDlg(message, mtConfirmation, {mbOK, mbCancel}, 0) != mrCancel && FDataSet)
        FDataSet->Delete();
}

void TPopupMenuVynDBControls::EditRecordClick(TObject*)
{
    // Works only from browse state; a record already being inserted or edited is left as it is.
    if (FDataSet && FDataSet->CanModify() && FDataSet->State() == dsBrowse)
        FDataSet->Edit();
}

void TPopupMenuVynDBControls::PostEditClick(TObject*)
{
    const TPostOrigin user(poUser);
    if (FDataSet && Editing(FDataSet))
        FDataSet->Post();
}

void TPopupMenuVynDBControls::CancelEditClick(TObject*)
{
    if (FDataSet && Editing(FDataSet))
        FDataSet->Cancel();
}

void TPopupMenuVynDBControls::RefreshDataClick(TObject*)
{
    const TPostOrigin user(poUser);
    if (FDataSet)
        RefreshDataSet(FDataSet);
}

void TPopupMenuVynDBControls::CloneRecordClick(TObject*)
{
    if (FDataSet)
        CloneRecord(FDataSet);
}

// --- Field controls: navigation ---------------------------------------------------------------

const TClassInfo& TPopupMenuVynDBFieldControls::StaticClassInfo()
{
    static const TClassInfo info =
        TClassBuilder<TPopupMenuVynDBFieldControls>("TPopupMenuVynDBFieldControls").Build();
    return info;
}
VYN_REGISTER_CLASS(TPopupMenuVynDBFieldControls)

TPopupMenuVynDBFieldControls::TPopupMenuVynDBFieldControls(TComponent* AOwner)
    : TPopupMenuVynDBControls(AOwner)
{
    using C = TPopupMenuVynDBFieldControls;
    // The base constructor has already made the record block at 0 to 6; these four items and a
    // separator go in front, moving the block to 5 to 11.
    InsertItem(0, VynText(TVynText::FirstRecord), TNotifyEvent(this, &C::FirstRecordClick),
               ShortCut(VK_HOME, {ssCtrl}));
    InsertItem(1, VynText(TVynText::PriorRecord), TNotifyEvent(this, &C::PriorRecordClick),
               ShortCut(VK_PRIOR, {ssCtrl}));
    InsertItem(2, VynText(TVynText::NextRecord), TNotifyEvent(this, &C::NextRecordClick),
               ShortCut(VK_NEXT, {ssCtrl}));
    InsertItem(3, VynText(TVynText::LastRecord), TNotifyEvent(this, &C::LastRecordClick),
               ShortCut(VK_END, {ssCtrl}));
    InsertItem(4, QStringLiteral("-"), nullptr, scNone);
    FOwnItemCount = 5;
}

void TPopupMenuVynDBFieldControls::EnableItems(int Offset)
{
    // For Refresh's offset 0, the base enables the record block from index 5, so ItemPost is item
    // 8.
    TPopupMenuVynDBControls::EnableItems(Offset + FOwnItemCount);
    if (!FDataSet)
        return;
    auto item = [&](int Index) { return Items()->Items(Offset + Index); };
    // First and Prior are enabled unless at Bof, Next and Last unless at Eof. In an empty dataset
    // both hold, so all four stay off; the separator at 4 always stays off.
    if (!FDataSet->Bof()) {
        item(0)->SetEnabled(true);
        item(1)->SetEnabled(true);
    }
    if (!FDataSet->Eof()) {
        item(2)->SetEnabled(true);
        item(3)->SetEnabled(true);
    }
}

void TPopupMenuVynDBFieldControls::FirstRecordClick(TObject*)
{
    const TPostOrigin user(poUser);
    if (FDataSet)
        FDataSet->First();
}

void TPopupMenuVynDBFieldControls::PriorRecordClick(TObject*)
{
    const TPostOrigin user(poUser);
    if (FDataSet)
        FDataSet->Prior();
}

void TPopupMenuVynDBFieldControls::NextRecordClick(TObject*)
{
    const TPostOrigin user(poUser);
    if (FDataSet)
        FDataSet->Next();
}

void TPopupMenuVynDBFieldControls::LastRecordClick(TObject*)
{
    const TPostOrigin user(poUser);
    if (FDataSet)
        FDataSet->Last();
}

// --- Edits and memos: clipboard and selection -------------------------------------------------

const TClassInfo& TPopupMenuVynDBMemo::StaticClassInfo()
{
    static const TClassInfo info =
        TClassBuilder<TPopupMenuVynDBMemo>("TPopupMenuVynDBMemo").Build();
    return info;
}
VYN_REGISTER_CLASS(TPopupMenuVynDBMemo)

TPopupMenuVynDBMemo::TPopupMenuVynDBMemo(TComponent* AOwner) : TPopupMenuVynDBControls(AOwner)
{
    using C = TPopupMenuVynDBMemo;
    InsertItem(0, VynText(TVynText::Copy), TNotifyEvent(this, &C::CopyClick), scNone);
    InsertItem(1, VynText(TVynText::Insert), TNotifyEvent(this, &C::InsertClick), scNone);
    InsertItem(2, VynText(TVynText::SelectAll), TNotifyEvent(this, &C::SelectAllClick), scNone);
    InsertItem(3, QStringLiteral("-"), nullptr, scNone);
    FOwnItemCount = 4;
}

void TPopupMenuVynDBMemo::EnableItems(int Offset)
{
    // The memo's own items need both an open dataset and a popup component that is an edit;
    // otherwise only the record block can be on.
    TPopupMenuVynDBControls::EnableItems(Offset + FOwnItemCount);
    auto* edit = dynamic_cast<TCustomEdit*>(PopupComponent());
    if (!FDataSet || !edit)
        return;
    auto item = [&](int Index) { return Items()->Items(Offset + Index); };
    // Copy needs a selection. Insert pastes and needs the edit's DataField to name a modifiable
    // field and text on the clipboard. Select all needs the edit to have focus.
    item(0)->SetEnabled(edit->SelLength() > 0);
    TField* field = FDataSet->FindField(GetStringProperty(edit, QStringLiteral("DataField")));
    item(1)->SetEnabled(field && field->CanModify() && !Clipboard()->AsText().isEmpty());
    item(2)->SetEnabled(Screen && Screen->ActiveControl() == edit);
}

void TPopupMenuVynDBMemo::CopyClick(TObject*)
{
    if (auto* edit = dynamic_cast<TCustomEdit*>(PopupComponent()))
        edit->CopyToClipboard();
}

void TPopupMenuVynDBMemo::InsertClick(TObject*)
{
    // The control's own paste puts its record into edit mode.
    if (auto* edit = dynamic_cast<TCustomEdit*>(PopupComponent()))
        edit->PasteFromClipboard();
}

void TPopupMenuVynDBMemo::SelectAllClick(TObject*)
{
    auto* edit = dynamic_cast<TCustomEdit*>(PopupComponent());
    if (edit && Screen && Screen->ActiveControl() == edit)
        edit->SelectAll();
}

// --- The shared field-control menu ------------------------------------------------------------

namespace {

// Created with no owner; FinalizeVynPopup deletes it.
TPopupMenuVynDBFieldControls* g_fieldControlsPopupMenu = nullptr;

void FinalizeVynPopup()
{
    // Controls that still carry the menu hear of its end and drop it.
    delete g_fieldControlsPopupMenu;
    // After this reset, a later call to FieldControlsPopupMenu makes a new menu instead of
    // returning the freed one.
    g_fieldControlsPopupMenu = nullptr;
}

const TUnitRegistration unit("VynPopup", {"VynDB"}, nullptr, &FinalizeVynPopup);

} // namespace

TPopupMenuVynDBFieldControls* FieldControlsPopupMenu()
{
    if (!g_fieldControlsPopupMenu)
        g_fieldControlsPopupMenu = new TPopupMenuVynDBFieldControls(nullptr);
    return g_fieldControlsPopupMenu;
}

} // namespace vyn
