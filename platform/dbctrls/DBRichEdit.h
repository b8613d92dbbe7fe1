#pragma once

// The data-aware rich edit: shows and edits a memo field that holds RTF.

#include "platform/dbctrls/DBEditing.h"
#include "platform/richtext/RichEdit.h"

#include <memory>

namespace vyn {

class TField;

// Shows the bound memo field's rich text for the current record and writes the editor's RTF
// back when the record is posted. With AutoDisplay off the memo is not loaded until the user
// asks (Enter or a double click); until then the field's display label shows as "(label)" and
// every key is dropped.
class TDBRichEdit : public TCustomRichEdit, public TDBEditControl
{
    VYN_CLASS(TDBRichEdit, TCustomRichEdit)
    VYN_DATA_AWARE_PROPERTIES
public:
    explicit TDBRichEdit(TComponent* AOwner);
    ~TDBRichEdit() override;

    bool AutoDisplay() const { return m_autoDisplay; }
    void SetAutoDisplay(bool Value);

    // Loads the field's content into the editor (when it is not loaded yet).
    void LoadMemo();

protected:
    // For descendants (besides DataLink): the memo-loaded flag and the saved text that a data
    // change compares with the field's text (an equal text keeps caret, selection and
    // formatting).
    bool MemoLoaded() const { return m_memoLoaded; }
    QString& DataSave() { return m_dataSave; }
    // Starts an edit for the control, keeping the editor's content when the field did not
    // change meanwhile.
    void BeginEditing();

    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void Change() override;
    void BeforePaste() override;
    void DoExit() override;
    bool WidgetEvent(QWidget* Watched, QEvent* Event) override;

private:
    void DataChange();
    void UpdateData();

    std::unique_ptr<TDBEditBinding> m_binding;
    bool m_autoDisplay = true;
    bool m_memoLoaded = false;
    QString m_dataSave;
};

} // namespace vyn
