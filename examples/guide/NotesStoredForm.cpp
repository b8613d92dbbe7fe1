#include "examples/guide/NotesStoredForm.h"

#include "platform/core/Exception.h"
#include "platform/core/TypInfo.h"

namespace vyn {

// guide-begin stored-form
// What the layout reader may set and call, by name.
const TClassInfo& TNotesStoredForm::StaticClassInfo()
{
    using C = TNotesStoredForm;
    static const TClassInfo info = TClassBuilder<C>("TNotesStoredForm")
                                       .Field("DBGrid1", &C::DBGrid1)
                                       .Field("DBNavigator1", &C::DBNavigator1)
                                       .Field("DBEditTitle", &C::DBEditTitle)
                                       .Field("VynDBRichEditBody", &C::VynDBRichEditBody)
                                       .Field("Table1", &C::Table1)
                                       .Field("Table1Id", &C::Table1Id)
                                       .Field("Table1Title", &C::Table1Title)
                                       .Field("Table1Body", &C::Table1Body)
                                       .Field("DataSource1", &C::DataSource1)
                                       .Method("Table1BeforePost", &C::Table1BeforePost)
                                       .Build();
    return info;
}
// Layouts name classes; this makes the form's class one they can name.
VYN_REGISTER_CLASS(TNotesStoredForm)

TNotesStoredForm::TNotesStoredForm(TComponent* AOwner) : TForm(AOwner)
{
    // Last in the constructor: reads the layout, then runs OnCreate.
    CreateFromLayout(NotesStoredFormLayout(), QStringLiteral("NotesStoredForm.lay"));
    // The rich edit, stored without a menu of its own, carries the shared rich edit menu;
    // the title edit gets the shared field-control menu here.
    DBEditTitle->SetPopupMenu(FieldControlsPopupMenu());
}

void TNotesStoredForm::Table1BeforePost(TDataSet*)
{
    if (Table1Title->AsString().trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A note needs a title"));
}
// guide-end stored-form

} // namespace vyn
