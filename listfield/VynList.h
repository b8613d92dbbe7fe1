#pragma once

// The value-list field (a code shown as a line of text) and its data-aware combo boxes.

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"

#include <memory>

namespace vyn {

// A small-integer field that stores a code and shows line `code` of Values as its text. Text
// typed into a control is turned back into the code of the first line that matches it.
class TVynListField : public TSmallintField
{
    VYN_CLASS(TVynListField, TSmallintField)
public:
    explicit TVynListField(TComponent* AOwner);
    ~TVynListField() override;

    TStrings* Values() const { return m_values.get(); }
    // Copies the lines; MaxValue follows; bound controls show the new texts at once.
    void SetValues(TStrings* Value);

    void SetAsString(const QString& Value) override;
    void SetAsInteger(int Value) override;

protected:
    QString GetAsString() const override;
    void GetText(QString& Text, bool DisplayText) const override;
    void ReadState() override;

private:
    // MinValue is always 0 and MaxValue follows the list: neither is set from outside.
    using TIntegerField::SetMaxValue;
    using TIntegerField::SetMinValue;
    void UpdateMaxValue();
    QString CodeText() const;

    std::unique_ptr<TStringList> m_values = std::make_unique<TStringList>();
};

// A data-aware combo box for a value-list field: its items are the field's texts, the user picks
// but never types free text, a digit sets its code, Backspace or Delete clear the field and
// Ctrl+Enter opens the list. A first click into the unfocused combo only focuses it.
class TVynCustomDBCombo : public TDBComboBox
{
    VYN_CLASS(TVynCustomDBCombo, TDBComboBox)
public:
    explicit TVynCustomDBCombo(TComponent* AOwner);
    ~TVynCustomDBCombo() override;

    // Writing either reloads the items.
    void SetDataSource(TDataSource* Value);
    void SetDataField(const QString& Value);
    // Only the list styles: csDropDown and csSimple are ignored without error.
    void SetStyle(TComboBoxStyle Value) override;
    // Published as "Items": the item list is the field's and is not edited at design time.
    int ItemCount() const { return Items()->Count(); }

    // The items become the lines of the bound value-list field, or none; nothing happens
    // without a parent.
    void RefreshItems(TObject* Sender);
    void SetParent(TWinControl* AParent) override;

protected:
    void Loaded() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void WMLButtonDown(TWMMouse& Message) override;

private:
    // The bound value-list field when the combo may change it, else null.
    TVynListField* ModifiableListField() const;

    // The link's active-change handler that Loaded chained to.
    TNotifyEvent m_chainedActiveChange;
    bool m_chained = false;
};

// The value-list combo for forms: Enter moves on to the next control, and one loaded without
// a menu of its own carries the shared field-control menu.
class TVynDBCombo : public TVynCustomDBCombo
{
    VYN_CLASS(TVynDBCombo, TVynCustomDBCombo)
public:
    using TVynCustomDBCombo::TVynCustomDBCombo;

protected:
    void Loaded() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
};

} // namespace vyn
