#pragma once

// Context menus for data-aware controls. Each menu finds the active dataset behind the
// "DataSource" of the control it serves and offers commands on it; a descendant puts its own
// items above the inherited ones and chains EnableItems.

#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/ui/Menus.h"

namespace vyn {

class TDataSet;

// What an application's dataset class may publish to steer the record commands:
//   "Actions": a TVynDBActions set; without vaClone the menus offer no cloning;
//   "OnAction": a TVynDBActionEvent, asked before a menu inserts (vaInsert) or deletes
//   (vaDelete) a record; clearing Allow skips the menu's own command.
VYN_ENUM(TVynDBAction, vaInsert, vaDelete, vaClone)
using TVynDBActions = Set<TVynDBAction>;
using TVynDBActionEvent =
    Event<void(TObject* Sender, TDataSet* DataSet, TVynDBAction Action, bool& Allow)>;

// The record commands: insert and delete (hidden, and never enabled by this family), edit,
// post, cancel, refresh and clone, on the dataset of the control the menu serves.
class TPopupMenuVynDBControls : public TPopupMenu
{
    VYN_CLASS(TPopupMenuVynDBControls, TPopupMenu)
public:
    explicit TPopupMenuVynDBControls(TComponent* AOwner);

protected:
    // For descendants: a new item at Index of the root, owned by the menu. A shortcut of 0 is
    // none; a caption "-" makes a separator.
    void InsertItem(int Index, const QString& Caption, TNotifyEvent OnClick, TShortCut ShortCut);
    // The active dataset behind the target control's "DataSource", or null. FromActiveControl
    // first makes the focused control the target, when it carries this menu; when it does
    // not, there is no dataset.
    TDataSet* FindDataSet(bool FromActiveControl);
    // Enables the items that FDataSet allows. A descendant calls the inherited one with
    // Offset + its own item count, then enables its own items from Offset on.
    virtual void EnableItems(int Offset);

    // The refreshes: for the control the menu is opened for (OnPopup), then for the focused
    // control as the menu opens and before any of its shortcuts runs (the root's OnClick).
    void MenuPopup(TObject* Sender);
    void ItemsClick(TObject* Sender);
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The dataset of the last refresh, for the command that follows it; not owned, and
    // dropped when it is freed.
    TDataSet* FDataSet = nullptr;

private:
    void Refresh(bool FromActiveControl);
    void InsertRecordClick(TObject* Sender);
    void DeleteRecordClick(TObject* Sender);
    void EditRecordClick(TObject* Sender);
    void PostEditClick(TObject* Sender);
    void CancelEditClick(TObject* Sender);
    void RefreshDataClick(TObject* Sender);
    void CloneRecordClick(TObject* Sender);
    // Asks the dataset's "OnAction", if it publishes one, whether the command may go on.
    bool ActionAllowed(TVynDBAction Action);
};

// The menu of single-field data-aware controls: record navigation above the record commands.
class TPopupMenuVynDBFieldControls : public TPopupMenuVynDBControls
{
    VYN_CLASS(TPopupMenuVynDBFieldControls, TPopupMenuVynDBControls)
public:
    explicit TPopupMenuVynDBFieldControls(TComponent* AOwner);

protected:
    void EnableItems(int Offset) override;

private:
    void FirstRecordClick(TObject* Sender);
    void PriorRecordClick(TObject* Sender);
    void NextRecordClick(TObject* Sender);
    void LastRecordClick(TObject* Sender);

    int FOwnItemCount = 0;
};

// The menu of data-aware edits and memos: copy, paste ("Insert") and select all above the
// record commands.
class TPopupMenuVynDBMemo : public TPopupMenuVynDBControls
{
    VYN_CLASS(TPopupMenuVynDBMemo, TPopupMenuVynDBControls)
public:
    explicit TPopupMenuVynDBMemo(TComponent* AOwner);

protected:
    void EnableItems(int Offset) override;

private:
    void CopyClick(TObject* Sender);
    void InsertClick(TObject* Sender);
    void SelectAllClick(TObject* Sender);

    int FOwnItemCount = 0;
};

// The program's one field-control menu, made with no owner on first use and freed when the
// unit finalises; controls that carry it then drop it.
TPopupMenuVynDBFieldControls* FieldControlsPopupMenu();

} // namespace vyn
