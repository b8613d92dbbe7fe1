/*
 * Ties the contacts form to its stored layout. StaticClassInfo publishes each component member and
 * the status combo's draw handler under its name. The constructor builds the components from the
 * compiled layout and then gives the three edits the shared field-control menu. The draw handler
 * paints each status item as a coloured square followed by its caption.
 */
#include "examples/contacts/fContacts.h"

#include "platform/core/TypInfo.h"

namespace vyn {

const TClassInfo& TContactsForm::StaticClassInfo()
{
    using C = TContactsForm;
    // Built once, on the first call, and returned by reference for the rest of the run.
    static const TClassInfo info =
        TClassBuilder<C>("TContactsForm")
            .Field("DBGrid1", &C::DBGrid1)
            .Field("DBNavigator1", &C::DBNavigator1)
            .Field("LabelName", &C::LabelName)
            .Field("DBEditName", &C::DBEditName)
            .Field("LabelEmail", &C::LabelEmail)
            .Field("DBEditEmail", &C::DBEditEmail)
            .Field("LabelPhone", &C::LabelPhone)
            .Field("DBEditPhone", &C::DBEditPhone)
            .Field("LabelStatus", &C::LabelStatus)
            .Field("VynDBComboStatus", &C::VynDBComboStatus)
            .Field("LabelNotes", &C::LabelNotes)
            .Field("DBMemoNotes", &C::DBMemoNotes)
            .Field("PopupMenuNotes", &C::PopupMenuNotes)
            .Field("Table1", &C::Table1)
            .Field("Table1Id", &C::Table1Id)
            .Field("Table1Name", &C::Table1Name)
            .Field("Table1Email", &C::Table1Email)
            .Field("Table1Phone", &C::Table1Phone)
            .Field("Table1Status", &C::Table1Status)
            .Field("Table1Notes", &C::Table1Notes)
            .Field("DataSource1", &C::DataSource1)
            .Method("VynDBComboStatusDrawItem", &C::VynDBComboStatusDrawItem)
            .Build();
    return info;
}
VYN_REGISTER_CLASS(TContactsForm)

TContactsForm::TContactsForm(TComponent* AOwner) : TForm(AOwner)
{
    CreateFromLayout(ContactsFormLayout(), QStringLiteral("fContacts.lay"));
    // Edits get no menu by themselves: they share the one field-control menu. The combo took
    // it when it was loaded, the memo has its own from the layout.
    for (TDBEdit* edit : {DBEditName, DBEditEmail, DBEditPhone})
        edit->SetPopupMenu(FieldControlsPopupMenu());
}

void TContactsForm::VynDBComboStatusDrawItem(TWinControl* Control, int Index, TRect Rect,
                                             TOwnerDrawState)
{
    static const TColor marks[] = {TColor(0x40A040), TColor(0x20A0F0), clGray};
    TCanvas* canvas = static_cast<TCustomComboBox*>(Control)->Canvas();
    canvas->FillRect(Rect);
    // The mark is at most 10 pixels high and leaves at least 3 pixels above and below it. An
    // 18-pixel row gives a size of 10 with a top offset of 4; a 14-pixel row gives 8 with an
    // offset of 3.
    const int size = std::min(Rect.Height() - 6, 10);
    const int top = Rect.Top + (Rect.Height() - size) / 2;
    // The brush colour chosen for this row fills it and is put back after the mark is drawn, so
    // the caption's background matches the row.
    const TColor text = canvas->Brush()->Color();
    canvas->Brush()->SetColor(Index >= 0 && Index < 3 ? marks[Index] : clWhite);
    canvas->Pen()->SetColor(clGray);
    canvas->Rectangle(Rect.Left + 3, top, Rect.Left + 3 + size, top + size);
    canvas->Brush()->SetColor(text);
    const QString caption = static_cast<TCustomComboBox*>(Control)->Items()->Strings(Index);
    canvas->TextOut(Rect.Left + size + 8,
                    Rect.Top + (Rect.Height() - canvas->TextHeight(caption)) / 2, caption);
}

} // namespace vyn
