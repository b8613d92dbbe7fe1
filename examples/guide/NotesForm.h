#pragma once

// The guide's notes form, made in code: a grid, a title edit and a data-aware rich edit on a
// table of notes, with the library's context menus and a few events.

#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "richedit/VynRich.h"

namespace vyn {

// Makes Notes.DB in Folder with two notes, unless it is there already.
void MakeNotes(const QString& Folder);

// guide-begin notes-class
class TNotesForm : public TForm
{
public:
    explicit TNotesForm(TComponent* AOwner);

    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGrid* Grid = nullptr;
    TDBNavigator* Navigator = nullptr;
    TDBEdit* TitleEdit = nullptr;
    TVynDBRichEdit* BodyEdit = nullptr;
    TButton* NewButton = nullptr;

private:
    void TableBeforePost(TDataSet* DataSet);
};
// guide-end notes-class

} // namespace vyn
