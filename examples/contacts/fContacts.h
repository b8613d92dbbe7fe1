/*
 * Declares the contacts form: a grid and navigator over Table1 through DataSource1, labelled edits
 * for name, email and phone, a combo for the status and a memo with its own popup menu. It also
 * holds the six persistent fields that match Contacts.DB as make_contacts_db builds it.
 */
#pragma once

// The contacts example's main form.

#include "listfield/VynList.h"
#include "menus/VynPopup.h"
#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace vyn {

class TContactsForm : public TForm
{
    VYN_CLASS(TContactsForm, TForm)
public:
    explicit TContactsForm(TComponent* AOwner);

    TDBGrid* DBGrid1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TLabel* LabelName = nullptr;
    TDBEdit* DBEditName = nullptr;
    TLabel* LabelEmail = nullptr;
    TDBEdit* DBEditEmail = nullptr;
    TLabel* LabelPhone = nullptr;
    TDBEdit* DBEditPhone = nullptr;
    TLabel* LabelStatus = nullptr;
    TVynDBCombo* VynDBComboStatus = nullptr;
    TLabel* LabelNotes = nullptr;
    TDBMemo* DBMemoNotes = nullptr;
    TPopupMenuVynDBMemo* PopupMenuNotes = nullptr;
    TTable* Table1 = nullptr;
    TAutoIncField* Table1Id = nullptr;
    TStringField* Table1Name = nullptr;
    TStringField* Table1Email = nullptr;
    TStringField* Table1Phone = nullptr;
    // A value-list field over the Smallint Status column, which the make_contacts_db list
    // restricts to 0, 1 and 2.
    TVynListField* Table1Status = nullptr;
    TMemoField* Table1Notes = nullptr;
    TDataSource* DataSource1 = nullptr;

    // A coloured mark before each status: green active, amber paused, grey left.
    void VynDBComboStatusDrawItem(TWinControl* Control, int Index, TRect Rect,
                                  TOwnerDrawState State);
};

// The form's stored layout, compiled into the program.
QByteArray ContactsFormLayout();

} // namespace vyn
