/*
 * Puts the rich text commands above the memo context menu and wires them to the font and paragraph
 * dialogs, the shared search dialog and printing. Every handler first asks Target for the control,
 * which needs a dataset and a rich edit as the popup component. The formatting commands check
 * FormattingAllowed before a dialog opens, and StartFormatting just before they apply a change.
 * The unit also owns the lazily made shared menu, and frees it together with the search and
 * confirmation dialogs.
 */
#include "richedit/VynRich.h"

#include "common/VynConst.h"
#include "dataset/VynDB.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/ui/FontDialog.h"
#include "richedit/DiPara.h"
#include "richedit/DiReplace.h"

#include <memory>

namespace vyn {

const TClassInfo& TPopupMenuVynDBRichEdit::StaticClassInfo()
{
    static const TClassInfo info =
        TClassBuilder<TPopupMenuVynDBRichEdit>("TPopupMenuVynDBRichEdit").Build();
    return info;
}
VYN_REGISTER_CLASS(TPopupMenuVynDBRichEdit)

TPopupMenuVynDBRichEdit::TPopupMenuVynDBRichEdit(TComponent* AOwner) : TPopupMenuVynDBMemo(AOwner)
{
    using C = TPopupMenuVynDBRichEdit;
    // Indices 0 to 8 here must match the Offset + index lookups in EnableItems, and FOwnItemCount.
    InsertItem(0, VynText(TVynText::Font), TNotifyEvent(this, &C::FontClick), scNone);
    InsertItem(1, VynText(TVynText::BasicFont), TNotifyEvent(this, &C::BasicFontClick),
               ShortCut('A', TShiftState{ssCtrl}));
    InsertItem(2, VynText(TVynText::ParagraphItem), TNotifyEvent(this, &C::ParagraphClick), scNone);
    InsertItem(3, QStringLiteral("-"), nullptr, scNone);
    InsertItem(4, VynText(TVynText::SearchReplace), TNotifyEvent(this, &C::SearchClick),
               ShortCut('F', TShiftState{ssCtrl}));
    InsertItem(5, VynText(TVynText::SearchReplaceNext), TNotifyEvent(this, &C::SearchNextClick),
               ShortCut('L', TShiftState{ssCtrl}));
    InsertItem(6, QStringLiteral("-"), nullptr, scNone);
    InsertItem(7, VynText(TVynText::Print), TNotifyEvent(this, &C::PrintClick), scNone);
    InsertItem(8, QStringLiteral("-"), nullptr, scNone);
    // The base menu's items come after these nine, so EnableItems passes this count on to it.
    FOwnItemCount = 9;
}

TDBRichEdit* TPopupMenuVynDBRichEdit::Target() const
{
    // Without a dataset every command does nothing, and handlers read FDataSet only after Target
    // gave a control.
    return FDataSet ? dynamic_cast<TDBRichEdit*>(PopupComponent()) : nullptr;
}

bool TPopupMenuVynDBRichEdit::FormattingAllowed(TDBRichEdit* Control) const
{
    // Formatting shown on screen but never stored would be lost at the next move: only a
    // control that can edit its record offers it.
    const TDataSetState state = FDataSet->State();
    // A plain rich edit qualifies only while its record is already edited or inserted. A
    // TVynDBRichEdit can start the edit itself.
    return CanEditRecord(Control) &&
           (state == dsEdit || state == dsInsert || dynamic_cast<TVynDBRichEdit*>(Control));
}

bool TPopupMenuVynDBRichEdit::StartFormatting(TDBRichEdit* Control)
{
    const TDataSetState state = FDataSet->State();
    // Only a TVynDBRichEdit is put into edit mode here. IsEditingRecord then decides, also for a
    // record already edited.
    if (state != dsEdit && state != dsInsert)
        if (auto* vyn = dynamic_cast<TVynDBRichEdit*>(Control))
            BeginEditing(vyn);
    return IsEditingRecord(Control);
}

void TPopupMenuVynDBRichEdit::EnableItems(int Offset)
{
    TPopupMenuVynDBMemo::EnableItems(Offset + FOwnItemCount);
    TDBRichEdit* control = Target();
    if (!control || !control->Field())
        return;
    auto item = [&](int Index) { return Items()->Items(Offset + Index); };
    // The formatting items are set only for a field that can be modified.
    if (control->Field()->CanModify()) {
        const bool formatting = FormattingAllowed(control);
        item(0)->SetEnabled(formatting);
        item(1)->SetEnabled(formatting);
        item(2)->SetEnabled(formatting);
    }
    item(4)->SetEnabled(true);
    // Search next is enabled only once the shared dialog exists with text to find, as SearchNext
    // does nothing on an empty box.
    if (RichEditSearch && !RichEditSearch->ComboBoxFind->Text().isEmpty())
        item(5)->SetEnabled(true);
    item(7)->SetEnabled(true);
}

void TPopupMenuVynDBRichEdit::FontClick(TObject*)
{
    TDBRichEdit* control = Target();
    if (!control || !FormattingAllowed(control))
        return;
    const auto dialog = std::make_unique<TFontDialog>(nullptr);
    // The dialog opens on the attributes of the selection.
    dialog->Font()->Assign(control->SelAttributes());
    bool chosen = false;
    {
        // No re-reading of datasets while the dialog is up: the selection it is for stays.
        VynApp()->BeginMessage();
        auto end = Finally([] { VynApp()->EndMessage(); });
        chosen = dialog->Execute();
    }
    // Edit mode starts only after a confirmed dialog, so cancelling leaves the record in browse
    // mode.
    if (chosen && StartFormatting(control))
        control->SelAttributes()->Assign(dialog->Font());
}

void TPopupMenuVynDBRichEdit::BasicFontClick(TObject*)
{
    TDBRichEdit* control = Target();
    // The selection is reset to the control's own font.
    if (control && FormattingAllowed(control) && StartFormatting(control))
        control->SelAttributes()->Assign(control->Font());
}

void TPopupMenuVynDBRichEdit::ParagraphClick(TObject*)
{
    TDBRichEdit* control = Target();
    if (!control || !FormattingAllowed(control))
        return;
    const auto dialog = std::make_unique<TDialParagraph>(nullptr);
    dialog->Execute(control);
}

void TPopupMenuVynDBRichEdit::SearchClick(TObject*)
{
    if (TDBRichEdit* control = Target())
        RichEditSearchDialog()->Execute(FDataSet->CanModify(), control);
}

void TPopupMenuVynDBRichEdit::SearchNextClick(TObject*)
{
    // Before the first search the shared dialog is null, and the command does nothing.
    if (TDBRichEdit* control = Target(); control && RichEditSearch)
        RichEditSearch->SearchNext(control);
}

void TPopupMenuVynDBRichEdit::PrintClick(TObject*)
{
    TDBRichEdit* control = Target();
    if (!control)
        return;
    // The print title comes from the record's Name field, or is empty when the dataset has none.
    const TField* name = FDataSet->FindField(QStringLiteral("Name"));
    control->Print(name ? name->AsString() : QString());
}

// --- The unit's shared objects --------------------------------------------------------------

namespace {

TPopupMenuVynDBRichEdit* g_richEditPopupMenu = nullptr;

void FinalizeVynRich()
{
    // The search dialog first: it is the one that uses the confirmation dialog. Controls that
    // still carry the menu hear of its end and drop it.
    delete RichEditSearch;
    RichEditSearch = nullptr;
    delete DialReplace;
    DialReplace = nullptr;
    // The menu goes last, after both dialogs.
    delete g_richEditPopupMenu;
    g_richEditPopupMenu = nullptr;
}

// Finalised before VynPopup, whose menus this one builds on.
const TUnitRegistration unit("VynRich", {"VynDB", "VynPopup"}, nullptr, &FinalizeVynRich);

} // namespace

TPopupMenuVynDBRichEdit* RichEditPopupMenu()
{
    if (!g_richEditPopupMenu)
        g_richEditPopupMenu = new TPopupMenuVynDBRichEdit(nullptr);
    return g_richEditPopupMenu;
}

} // namespace vyn
