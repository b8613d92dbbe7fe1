#pragma once

// Data controls on tables that several users share. While an application runs, datasets with
// AutoRefresh are read again at its idle turns (never while a modal window or popup menu is
// open), and a post the user asked for that meets another user's change is offered in the
// conflict dialog: their values beside mine, and the choice what becomes of the record.

#include "platform/db/DataSet.h"
#include "platform/ui/Dialogs.h"

namespace vyn {

// The conflict dialog: a message naming the table, a row per field whose values differ (the
// field, the other user's value, mine; for a deleted record the field and mine), and the
// buttons, named for the modal driver: "KeepMine" (mrYes), "TakeTheirs" (mrNo) and "Edit"
// (mrCancel; Escape and the close box too); for a deleted record "InsertMine" (mrYes),
// "DropMine" (mrNo) and "Edit".
class TPostConflictForm : public TMessageForm
{
    VYN_CLASS(TPostConflictForm, TMessageForm)
public:
    explicit TPostConflictForm(TComponent* AOwner);
    void Setup(const TPostConflict& Conflict);

    // What the rows show: a row per field, its cells left to right.
    int RowCount() const { return int(m_rows.size()); }
    QStringList Row(int Index) const { return m_rows.at(size_t(Index)); }
    // The action a modal result stands for.
    static TConflictAction ActionOf(TModalResult Result, bool Deleted);

private:
    std::vector<QStringList> m_rows;
};

// Shows the conflict through the modal entry point, as a platform message (TPlatformMessage:
// the library's coordinator counts it as one of its own); the user's choice. Without an
// application: caRaise.
TConflictAction AskPostConflict(const TPostConflict& Conflict);

} // namespace vyn
