#pragma once

// The guide's notes form again, read from its stored layout NotesStoredForm.lay.

#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "richedit/VynRich.h"

namespace vyn {

// guide-begin stored-class
class TNotesStoredForm : public TForm
{
    VYN_CLASS(TNotesStoredForm, TForm)
public:
    explicit TNotesStoredForm(TComponent* AOwner);

    // Set by the layout reader, by the names in the layout.
    TDBGrid* DBGrid1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDBEdit* DBEditTitle = nullptr;
    TVynDBRichEdit* VynDBRichEditBody = nullptr;
    TTable* Table1 = nullptr;
    TAutoIncField* Table1Id = nullptr;
    TStringField* Table1Title = nullptr;
    TMemoField* Table1Body = nullptr;
    TDataSource* DataSource1 = nullptr;

    // Named by the layout: BeforePost = Table1BeforePost.
    void Table1BeforePost(TDataSet* DataSet);
};

// NotesStoredForm.lay, compiled into the program by vyn_embed.
QByteArray NotesStoredFormLayout();
// guide-end stored-class

} // namespace vyn
