#include "examples/guide/NotesForm.h"

#include "menus/VynPopup.h"
#include "platform/core/Exception.h"

namespace vyn {

void MakeNotes(const QString& Folder)
{
    TTable table(nullptr);
    table.SetDatabaseName(Folder);
    table.SetTableName(QStringLiteral("Notes.DB"));
    if (table.Exists())
        return;
    table.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    table.FieldDefs().Add(QStringLiteral("Title"), ftString, 60);
    table.FieldDefs().Add(QStringLiteral("Body"), ftMemo);
    table.CreateTable();
    table.Open();
    const char* notes[][2] = {
        {"Shopping", "{\\rtf1\\ansi Bread, {\\b cheese}, apples\\par}"},
        {"Ideas", "{\\rtf1\\ansi A {\\i data-aware} garden planner\\par}"},
    };
    for (const auto& note : notes) {
        table.Append();
        table.FieldByName(QStringLiteral("Title"))->SetAsString(QString::fromUtf8(note[0]));
        table.FieldByName(QStringLiteral("Body"))->SetAsString(QString::fromUtf8(note[1]));
        table.Post();
    }
}

// guide-begin notes-form
TNotesForm::TNotesForm(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption(QStringLiteral("Notes"));
    SetBounds(200, 120, 520, 440);

    Table = new TTable(this);
    Table->SetDatabaseName(QStringLiteral("Notes")); // an alias, see below
    Table->SetTableName(QStringLiteral("Notes.DB"));
    Source = new TDataSource(this);
    Source->SetDataSet(Table);

    Grid = new TDBGrid(this);
    Grid->SetParent(this);
    Grid->SetBounds(8, 8, 504, 120);
    Grid->SetDataSource(Source);
    Grid->SetReadOnly(true);
    // The record commands (edit, post, cancel, refresh) on the grid's dataset.
    Grid->SetPopupMenu(new TPopupMenuVynDBControls(this));

    Navigator = new TDBNavigator(this);
    Navigator->SetParent(this);
    Navigator->SetBounds(8, 136, 240, 25);
    Navigator->SetDataSource(Source);

    NewButton = new TButton(this);
    NewButton->SetParent(this);
    NewButton->SetBounds(256, 136, 80, 25);
    NewButton->SetCaption(QStringLiteral("New note"));

    TitleEdit = new TDBEdit(this);
    TitleEdit->SetParent(this);
    TitleEdit->SetBounds(8, 172, 504, 22);
    TitleEdit->SetDataSource(Source);
    TitleEdit->SetDataField(QStringLiteral("Title"));
    // Record navigation and commands; one menu shared by every field control of the program.
    TitleEdit->SetPopupMenu(FieldControlsPopupMenu());

    BodyEdit = new TVynDBRichEdit(this);
    BodyEdit->SetParent(this);
    BodyEdit->SetBounds(8, 202, 504, 226);
    BodyEdit->SetDataSource(Source);
    BodyEdit->SetDataField(QStringLiteral("Body"));
    // Font, paragraph, search and replace through the records, print; and the memo commands.
    BodyEdit->SetPopupMenu(RichEditPopupMenu());
    BodyEdit->SetSearchGlobal(true);
    BodyEdit->SetRecordName(QStringLiteral("note"));
    // guide-end notes-form

    // guide-begin notes-events
    // Any callable is a handler: a lambda ...
    Table->OnNewRecord = [](TDataSet* DataSet) {
        DataSet->FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("New note"));
    };
    Table->AfterScroll = [this](TDataSet* DataSet) {
        SetCaption(QStringLiteral("Notes - ") +
                   DataSet->FieldByName(QStringLiteral("Title"))->AsString());
    };
    // ... or a method of an object.
    Table->BeforePost = TDataSetNotifyEvent(this, &TNotesForm::TableBeforePost);
    NewButton->OnClick = [this](TObject*) {
        Table->Append();
        TitleEdit->SetFocus();
    };

    Table->Open();
}

// An exception from a Before... handler stops the operation (here: the post) and reaches the
// user as a message box; the record stays in edit mode, nothing is lost.
void TNotesForm::TableBeforePost(TDataSet* DataSet)
{
    if (DataSet->FieldByName(QStringLiteral("Title"))->AsString().trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A note needs a title"));
}
// guide-end notes-events

} // namespace vyn
