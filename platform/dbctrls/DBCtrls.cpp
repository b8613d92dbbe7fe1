/*
 * Data-aware edit, memo and combo box, each owning a TDBEditBinding and passing its key, change,
 * enter, exit and paste events to it, so the binding decides when the record goes into edit mode
 * and when the content is written to the field. The edit and memo share the hooks built by
 * MakeTextBinding, which show the field's text and write the control's text back. The combo box
 * supplies its own hooks, which select the item matching the field and write the chosen item. Each
 * class registers class info with the shared DataSource, DataField and ReadOnly properties, and
 * the combo box also registers Items.
 */
#include "platform/dbctrls/DBCtrls.h"

#include "platform/core/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>

namespace vyn {

// --- Data-aware edits and memos --------------------------------------------------------------

namespace {

// Backspace, Enter, Ctrl+V and Ctrl+X change an edit's or memo's text.
constexpr std::uint32_t kTextEditCodes = TDBEditBinding::EditCodes({8, 13, 22, 24});

// The binding of an edit or a memo: the field's edit text while the control has the focus and
// the record can be changed, its display text otherwise. A memo always shows the whole text of
// a memo field, never its "(MEMO)" placeholder.
std::unique_ptr<TDBEditBinding> MakeTextBinding(TCustomEdit* C, bool WholeBlobText)
{
    // The hooks capture b, the binding's own address, so they are installed with SetHooks after
    // the binding exists. The pointer stays valid when the unique_ptr moves into the control's
    // member, because the heap object itself does not move.
    auto binding = std::make_unique<TDBEditBinding>(C, kTextEditCodes);
    TDBEditBinding* b = binding.get();
    b->SetHooks({.DataChange =
                     [C, b, WholeBlobText] {
                         TField* f = b->Field();
                         // Typing stops at what the field stores.
                         if (const auto* sized = dynamic_cast<TStringField*>(f))
                             C->SetMaxLength(sized->Size());
                         QString text;
                         // A memo on a blob field shows AsString. Otherwise the control shows the
                         // edit text (Text) only while it is focused and the link can modify, and
                         // DisplayText at other times. With no field it shows empty text.
                         if (f && WholeBlobText && f->IsBlob())
                             text = f->AsString();
                         else if (f)
                             text = C->Focused() && b->DataLink()->CanModify() ? f->Text()
                                                                               : f->DisplayText();
                         C->SetText(text);
                         // The value just shown is not counted as the user's change.
                         C->SetModified(false);
                     },
                 .UpdateData = [C, b] { b->Field()->SetText(C->GetText()); },
                 .SetReadOnly = [C](bool ro) { C->SetReadOnly(ro); },
                 .BeginEdit = {},
                 .SelectAll = [C] { C->SelectAll(); }});
    // The control starts read-only; EditingChanged clears this once the link is editing.
    C->SetReadOnly(true);
    return binding;
}

} // namespace

// These macros define SetDataSource and Notification, which VYN_DATA_AWARE_PROPERTIES declares for
// each class.
VYN_DATA_AWARE_DEFINITIONS(TDBEdit)
VYN_DATA_AWARE_DEFINITIONS(TDBMemo)
VYN_DATA_AWARE_DEFINITIONS(TDBComboBox)

const TClassInfo& TDBEdit::StaticClassInfo()
{
    // The class info is built once, on the first call.
    static const TClassInfo info = [] {
        TClassBuilder<TDBEdit> b("TDBEdit");
        return DataAwareProperties(b).Build();
    }();
    return info;
}
VYN_REGISTER_CLASS(TDBEdit)

TDBEdit::TDBEdit(TComponent* AOwner) : TEdit(AOwner), m_binding(MakeTextBinding(this, false)) {}

TDBEdit::~TDBEdit()
{
    // Letting go of the data shows an empty field: no OnChange of a control going away.
    Destroying();
    m_binding->DataLink()->SetDataSource(nullptr);
}

// The binding sees the key after the edit's own handling. If it sets Key to 0, the edit cannot
// start and the caller should take no further action.
void TDBEdit::KeyDown(Word& Key, TShiftState Shift)
{
    TEdit::KeyDown(Key, Shift);
    m_binding->KeyDown(Key, Shift);
}

void TDBEdit::KeyPress(QChar& Key)
{
    TEdit::KeyPress(Key);
    // A null Key means the base handling consumed the character, so the binding is not asked.
    if (!Key.isNull())
        m_binding->KeyPress(Key);
}

// Changed marks the link modified before the base Change runs. Changed is ignored while the
// binding is showing the field's value.
void TDBEdit::Change()
{
    m_binding->Changed();
    TEdit::Change();
}

void TDBEdit::DoEnter()
{
    m_binding->Enter();
    TEdit::DoEnter();
}

// Exit writes the text back before ShowField. If the field refuses the value and Exit throws,
// ShowField inside the lambda is skipped and the typed text stays.
void TDBEdit::DoExit()
{
    GuardEvent(this, [this] {
        m_binding->Exit();
        m_binding->ShowField();
    });
    TEdit::DoExit();
}

// The paste reaches the widget only when StartEdit leaves the link editing.
void TDBEdit::PasteFromClipboard()
{
    if (m_binding->BeforePaste())
        TEdit::PasteFromClipboard();
}

const TClassInfo& TDBMemo::StaticClassInfo()
{
    static const TClassInfo info = [] {
        TClassBuilder<TDBMemo> b("TDBMemo");
        return DataAwareProperties(b).Build();
    }();
    return info;
}
VYN_REGISTER_CLASS(TDBMemo)

TDBMemo::TDBMemo(TComponent* AOwner) : TMemo(AOwner), m_binding(MakeTextBinding(this, true)) {}

TDBMemo::~TDBMemo()
{
    // Letting go of the data shows an empty field: no OnChange of a control going away.
    Destroying();
    m_binding->DataLink()->SetDataSource(nullptr);
}

void TDBMemo::KeyDown(Word& Key, TShiftState Shift)
{
    TMemo::KeyDown(Key, Shift);
    m_binding->KeyDown(Key, Shift);
}

void TDBMemo::KeyPress(QChar& Key)
{
    TMemo::KeyPress(Key);
    if (!Key.isNull())
        m_binding->KeyPress(Key);
}

void TDBMemo::Change()
{
    m_binding->Changed();
    TMemo::Change();
}

void TDBMemo::DoEnter()
{
    m_binding->Enter();
    TMemo::DoEnter();
}

// Same order as the edit's DoExit: write back first, then show the unfocused display text.
void TDBMemo::DoExit()
{
    GuardEvent(this, [this] {
        m_binding->Exit();
        m_binding->ShowField();
    });
    TMemo::DoExit();
}

void TDBMemo::PasteFromClipboard()
{
    if (m_binding->BeforePaste())
        TMemo::PasteFromClipboard();
}

// --- TDBComboBox -----------------------------------------------------------------------------

const TClassInfo& TDBComboBox::StaticClassInfo()
{
    static const TClassInfo info = [] {
        TClassBuilder<TDBComboBox> b("TDBComboBox");
        return DataAwareProperties(b)
            .Property("Items", &TDBComboBox::Items, &TDBComboBox::SetItems)
            .Build();
    }();
    return info;
}
VYN_REGISTER_CLASS(TDBComboBox)

TDBComboBox::TDBComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner),
      m_binding(std::make_unique<TDBEditBinding>(
          this, TDBEditBinding::EditCodes({8}),
          TDBEditBinding::Hooks{.DataChange = [this] { ShowFieldText(); },
                                .UpdateData = [this] { Field()->SetText(SelectedText()); },
                                .SetReadOnly = {},
                                .BeginEdit = {},
                                .SelectAll = {}}))
{}

TDBComboBox::~TDBComboBox()
{
    // Letting go of the data shows an empty field: no OnChange of a control going away.
    Destroying();
    m_binding->DataLink()->SetDataSource(nullptr);
}

// An editable combo writes its typed text. A list-only combo writes the selected item, or empty
// text when no item is selected (index -1).
QString TDBComboBox::SelectedText() const
{
    if (IsEditable())
        return Text();
    const int i = ItemIndex();
    return i < 0 ? QString() : Items()->Strings(i);
}

// While the list is dropped down nothing is changed, so the open list's selection stays as the
// user left it.
void TDBComboBox::ShowFieldText()
{
    if (DroppedDown())
        return;
    TField* f = Field();
    const QString text = f ? f->Text() : QString();
    int found = -1;
    // With field text "red" and items "Red", "RED", found is 0. Empty text matches no item, so
    // found stays -1.
    if (!text.isEmpty())
        for (int i = 0; i < Items()->Count(); ++i)
            if (Items()->Strings(i).compare(text, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
    // The combo widget's signals are blocked while the index and text are set from the field.
    QSignalBlocker block(ComboBox());
    SetItemIndex(found);
    // An editable combo also shows field text that matches no item.
    if (IsEditable())
        TCustomComboBox::SetText(text);
}

void TDBComboBox::SetItems(TStrings* Value)
{
    Items()->Assign(Value);
    ShowFieldText();
}

void TDBComboBox::SetStyle(TComboBoxStyle Value)
{
    TCustomComboBox::SetStyle(Value);
    ShowFieldText();
}

// Up and Down move the selection. When the edit cannot start, the key is dropped; otherwise the
// binding's usual key rules apply.
void TDBComboBox::KeyDown(Word& Key, TShiftState Shift)
{
    TCustomComboBox::KeyDown(Key, Shift);
    if ((Key == VK_UP || Key == VK_DOWN) && !m_binding->StartEdit())
        Key = 0;
    else
        m_binding->KeyDown(Key, Shift);
}

void TDBComboBox::KeyPress(QChar& Key)
{
    TCustomComboBox::KeyPress(Key);
    if (!Key.isNull())
        m_binding->KeyPress(Key);
}

void TDBComboBox::Change()
{
    // A choice the record cannot take is undone: the list closes and the field shows again.
    if (!m_binding->StartEdit()) {
        SetDroppedDown(false);
        ShowFieldText();
        return;
    }
    m_binding->Changed();
    TCustomComboBox::Change();
}

// The edit is requested before the list opens. A refusal is handled in Change, which closes the
// list and shows the field again.
void TDBComboBox::DropDown()
{
    m_binding->StartEdit();
    TCustomComboBox::DropDown();
}

void TDBComboBox::DoEnter()
{
    TCustomComboBox::DoEnter();
}

void TDBComboBox::DoExit()
{
    // Only Exit runs here, with no ShowField as in the edit and memo.
    GuardEvent(this, [this] { m_binding->Exit(); });
    TCustomComboBox::DoExit();
}

} // namespace vyn
