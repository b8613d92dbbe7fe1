#pragma once

// Data-aware controls: edit, memo, combo box and the navigator bar.

#include "platform/db/DataSource.h"
#include "platform/dbctrls/DBEditing.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

namespace vyn {

class TDataSet;
class TField;

// A one-line edit bound to a field.
class TDBEdit : public TEdit, public TDBEditControl
{
    VYN_CLASS(TDBEdit, TEdit)
    VYN_DATA_AWARE_PROPERTIES
public:
    explicit TDBEdit(TComponent* AOwner);
    ~TDBEdit() override;

    // A browsing record that can be edited goes into edit mode first; otherwise nothing changes.
    void PasteFromClipboard() override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;

private:
    std::unique_ptr<TDBEditBinding> m_binding;
};

// A memo bound to a text field.
class TDBMemo : public TMemo, public TDBEditControl
{
    VYN_CLASS(TDBMemo, TMemo)
    VYN_DATA_AWARE_PROPERTIES
public:
    explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;

    // A browsing record that can be edited goes into edit mode first; otherwise nothing changes.
    void PasteFromClipboard() override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;

private:
    std::unique_ptr<TDBEditBinding> m_binding;
};

// A combo box bound to a field: it shows the item that matches the field's text and writes
// the chosen item's text back.
class TDBComboBox : public TCustomComboBox, public TDBEditControl
{
    VYN_CLASS(TDBComboBox, TCustomComboBox)
    VYN_DATA_AWARE_PROPERTIES
public:
    explicit TDBComboBox(TComponent* AOwner);
    ~TDBComboBox() override;

    // Copies the lines, then shows the field's text again.
    void SetItems(TStrings* Value);
    void SetStyle(TComboBoxStyle Value) override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void Change() override;
    void DropDown() override;
    void DoEnter() override;
    void DoExit() override;
    // Shows the field's text: the first item equal to it ignoring case, or none.
    void ShowFieldText();

private:
    QString SelectedText() const;
    std::unique_ptr<TDBEditBinding> m_binding;
};

} // namespace vyn
