/*
 * Maps a small-integer code to a line of text and back, and binds combo boxes to such fields.
 * TVynListField keeps its own copy of the lines, keeps MaxValue at the last line's index, and
 * turns empty text or an empty line into a cleared field. TVynCustomDBCombo reloads its items from
 * the bound field whenever its source, field, parent or the dataset's open state changes, and
 * turns digits, Backspace and Delete into edits of the code. The unit's start-up step installs
 * field hooks, so value-list fields get these combos and a display width fitted to their longest
 * line.
 */
#include "listfield/VynList.h"

#include "common/VynUtils.h"
#include "dataset/VynDBFuncs.h"
#include "menus/VynPopup.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/StdCtrls.h"

namespace vyn {

const TClassInfo& TVynListField::StaticClassInfo()
{
    using C = TVynListField;
    static const TClassInfo info = TClassBuilder<C>("TVynListField")
                                       .Property("Values", &C::Values, &C::SetValues)
                                       .Property("MinValue", &C::MinValue)
                                       .Property("MaxValue", &C::MaxValue)
                                       .Property("DisplayFormat", &C::DisplayFormat)
                                       .Property("EditFormat", &C::EditFormat)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TVynListField)

TVynListField::TVynListField(TComponent* AOwner) : TSmallintField(AOwner)
{
    SetAlignment(taLeftJustify);
    // MinValue 0 and MaxValue -1 match an empty list, so no code is in range and CodeText gives
    // empty text.
    SetMinValue(0);
    SetMaxValue(-1);
}

TVynListField::~TVynListField() = default;

void TVynListField::UpdateMaxValue()
{
    // The last valid code is Count - 1: three lines give MaxValue 2, none give -1. A list longer
    // than a smallint can index goes to RangeError instead.
    const int last = m_values->Count() - 1;
    if (last > 32767)
        RangeError(double(last), -32768, 32767);
    SetMaxValue(last);
}

void TVynListField::SetValues(TStrings* Value)
{
    m_values->Assign(Value);
    UpdateMaxValue();
    if (DataSet())
        DataChanged();
}

void TVynListField::ReadState()
{
    TSmallintField::ReadState();
    // After the stored state is read, MaxValue is brought in line with the lines that came with
    // it.
    UpdateMaxValue();
}

QString TVynListField::CodeText() const
{
    Variant v;
    if (!GetValueRaw(v))
        return QString();
    const std::int64_t code = v.ToInt64();
    // A code outside 0..MaxValue shows as empty text, and so does a null field: with Values Red,
    // Green a stored 1 shows Green, while 5 or -1 shows nothing.
    if (code < MinValue() || code > MaxValue() || code >= m_values->Count())
        return QString();
    return m_values->Strings(int(code));
}

QString TVynListField::GetAsString() const
{
    return CodeText();
}

void TVynListField::GetText(QString& Text, bool) const
{
    Text = CodeText();
}

void TVynListField::SetAsString(const QString& Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    // IndexOf finds the first matching line, so with duplicate lines the lower code wins; text
    // that matches no line goes to InvalidValue.
    const int code = m_values->IndexOf(Value);
    if (code < 0)
        InvalidValue();
    SetAsInteger(code);
}

void TVynListField::SetAsInteger(int Value)
{
    // A code in range whose line is empty clears the field: with Values "", Yes, No, setting 0
    // leaves the field null rather than 0. Out-of-range codes go to the base setter unchanged.
    if (Value >= 0 && Value <= MaxValue() && m_values->Strings(Value).isEmpty()) {
        Clear();
        return;
    }
    TSmallintField::SetAsInteger(Value);
}

// --- The value-list combo boxes ----------------------------------------------------------------

const TClassInfo& TVynCustomDBCombo::StaticClassInfo()
{
    using C = TVynCustomDBCombo;
    static const TClassInfo info = TClassBuilder<C>("TVynCustomDBCombo")
                                       .Property("DataField", &C::DataField, &C::SetDataField)
                                       .Property("DataSource", &C::DataSource, &C::SetDataSource)
                                       .Property("Style", &C::Style, &C::SetStyle)
                                       .Property("Items", &C::ItemCount)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TVynCustomDBCombo)

const TClassInfo& TVynDBCombo::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TVynDBCombo>("TVynDBCombo").Build();
    return info;
}
VYN_REGISTER_CLASS(TVynDBCombo)

TVynCustomDBCombo::TVynCustomDBCombo(TComponent* AOwner) : TDBComboBox(AOwner)
{
    TDBComboBox::SetStyle(csDropDownList);
}

void TVynCustomDBCombo::SetDataSource(TDataSource* Value)
{
    TDBComboBox::SetDataSource(Value);
    RefreshItems(this);
}

void TVynCustomDBCombo::SetDataField(const QString& Value)
{
    TDBComboBox::SetDataField(Value);
    RefreshItems(this);
}

void TVynCustomDBCombo::SetStyle(TComboBoxStyle Value)
{
    if (Value == csDropDown || Value == csSimple)
        return;
    TDBComboBox::SetStyle(Value);
}

void TVynCustomDBCombo::RefreshItems(TObject*)
{
    if (!Parent())
        return;
    // No field, or a field of any other class, leaves the combo with no items.
    if (auto* field = dynamic_cast<TVynListField*>(Field()))
        SetItems(field->Values());
    else
        Items()->Clear();
}

void TVynCustomDBCombo::SetParent(TWinControl* AParent)
{
    TDBComboBox::SetParent(AParent);
    if (Parent())
        RefreshItems(this);
}

void TVynCustomDBCombo::Loaded()
{
    TDBComboBox::Loaded();
    // The binding hears of the dataset opening and closing through the same notification;
    // the items follow after it.
    TFieldDataLink* link = DataLink();
    // m_chained records that the link now holds a handler capturing this, which the destructor
    // must undo.
    m_chainedActiveChange = link->OnActiveChange;
    m_chained = true;
    link->OnActiveChange = [this](TObject* Sender) {
        m_chainedActiveChange(Sender);
        RefreshItems(Sender);
    };
    RefreshItems(this);
}

TVynCustomDBCombo::~TVynCustomDBCombo()
{
    Destroying();
    // The base destructor still closes the link, when this part is gone: the chained handler
    // goes back first.
    if (m_chained)
        DataLink()->OnActiveChange = m_chainedActiveChange;
}

TVynListField* TVynCustomDBCombo::ModifiableListField() const
{
    auto* field = dynamic_cast<TVynListField*>(Field());
    // A read-only combo changes nothing, whatever the field allows.
    if (!field || !field->CanModify() || !DataLink()->CanModify())
        return nullptr;
    return field;
}

void TVynCustomDBCombo::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_BACK || Key == VK_DELETE) {
        if (TVynListField* field = ModifiableListField()) {
            // The record is put into edit mode before the field is cleared; Key becomes 0, so the
            // base handler gets no Backspace or Delete.
            DataSource()->Edit();
            field->Clear();
            Key = 0;
        }
    } else if (Key == VK_RETURN && Shift.Contains(ssCtrl)) {
        PostMessage(Handle(), CB_SHOWDROPDOWN, 1, 0);
        Key = 0;
    }
    TDBComboBox::KeyDown(Key, Shift);
}

void TVynCustomDBCombo::KeyPress(QChar& Key)
{
    // Digits are taken only while the list is closed, so only codes 0 to 9 can be typed.
    if (Key >= QLatin1Char('0') && Key <= QLatin1Char('9') && !DroppedDown()) {
        TVynListField* field = ModifiableListField();
        const int code = Key.digitValue();
        // A digit above MaxValue, or a combo that may not change the field, falls through to the
        // base: with three lines, '5' is not taken. A taken digit is swallowed as a null char.
        if (field && code <= field->MaxValue()) {
            DataSource()->Edit();
            field->SetAsVariant(Variant(code));
            Key = QChar();
        }
    }
    TDBComboBox::KeyPress(Key);
}

void TVynCustomDBCombo::WMLButtonDown(TWMMouse& Message)
{
    // Off the drop-down button, the first click only focuses: the list stays closed, and
    // moving the mouse with the button held drags the combo.
    if (!Focused() && Message.XPos < Width() - GetSystemMetrics(SM_CXHSCROLL)) {
        SetFocus();
        BeginDrag(false);
        return;
    }
    TDBComboBox::WMLButtonDown(Message);
}

void TVynDBCombo::Loaded()
{
    TVynCustomDBCombo::Loaded();
    // This applies only at run time and only when no menu was stored, so a combo loaded with its
    // own menu keeps it.
    if (!ComponentState().Contains(csDesigning) && !PopupMenu())
        SetPopupMenu(FieldControlsPopupMenu());
}

void TVynDBCombo::KeyDown(Word& Key, TShiftState Shift)
{
    TVynCustomDBCombo::KeyDown(Key, Shift);
    // This runs after the base handler, so a key the base consumed reaches EnterAsTab as 0.
    EnterAsTab(this, Key);
}

namespace {

// The setup hook found at start-up; it is called first, so the earlier setup still runs.
TSetupFieldHook SavedSetupFieldHook = nullptr;

// Gives a data value-list field the width of its longest text.
void SetupListField(TField* Field)
{
    if (SavedSetupFieldHook)
        SavedSetupFieldHook(Field);
    auto* list = dynamic_cast<TVynListField*>(Field);
    if (!list || list->FieldKind() != fkData)
        return;
    int longest = 0;
    for (int i = 0; i < list->Values()->Count(); ++i)
        longest = std::max(longest, int(list->Values()->Strings(i).size()));
    // The width is the longest line plus 3: Red, Green, Blue give 8. A list of only empty lines,
    // or no lines, leaves the width alone.
    if (longest > 0)
        list->SetDisplayWidth(longest + 3);
}

// A plain combo box, no items and no parent, for a value-list field; nothing for others.
TComboBox* CreateListFieldCombo(TComponent* Owner, TField* Field)
{
    if (!dynamic_cast<TVynListField*>(Field))
        return nullptr;
    return new TComboBox(Owner);
}

// A value-list combo with the shared field-control menu, not yet placed or bound.
TControl* CreateListFieldControl(TComponent* Owner, TField* Field)
{
    if (!dynamic_cast<TVynListField*>(Field))
        return nullptr;
    auto* combo = new TVynDBCombo(Owner);
    combo->SetPopupMenu(FieldControlsPopupMenu());
    return combo;
}

void Initialize()
{
    CreateFieldComboHook = &CreateListFieldCombo;
    CreateFieldControlHook = &CreateListFieldControl;
    // Installed once per run; running the start-up again must not chain the hook to itself.
    if (SetupFieldHook != &SetupListField) {
        SavedSetupFieldHook = SetupFieldHook;
        SetupFieldHook = &SetupListField;
    }
}

// The unit has no finalizer, so the hooks stay in place after start-up.
const TUnitRegistration unit("VynList", {}, &Initialize, nullptr);

} // namespace

} // namespace vyn
