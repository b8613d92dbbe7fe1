/*
 * Ties a control to a TFieldDataLink: the link's data, editing, active and update events call
 * ShowField, EditingChanged and UpdateData, while the control forwards its keys, changes, paste
 * and exit. Edit mode is requested only when needed: a key or paste that changes content calls
 * StartEdit, and a refusal blanks the key. m_showing counts nested ShowingScopes so that changes
 * made while showing the field are not reported as the user's. m_exiting marks an update that
 * comes from leaving the control, so a refused value does not pull the focus back.
 */
#include "platform/dbctrls/DBEditing.h"

#include "platform/core/ScopeGuard.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/ui/Forms.h"

#include <QApplication>

namespace vyn {

TDBEditBinding::TDBEditBinding(TWinControl* Control, std::uint32_t EditCodeMask, Hooks hooks)
    : m_control(Control), m_hooks(std::move(hooks)), m_editCodes(EditCodeMask)
{
    m_link.Control = Control;
    m_link.OnDataChange = [this](TObject*) { ShowField(); };
    m_link.OnEditingChange = [this](TObject*) { EditingChanged(); };
    m_link.OnActiveChange = [this](TObject*) { EditingChanged(); };
    m_link.OnUpdateData = [this](TObject*) { UpdateData(); };
    m_link.OnFocusControl = [this] { return FocusControl(); };
}

// DataChange runs inside a ShowingScope so that text set from the field does not reach
// m_link.Modified. EditingChanged runs after it to set the read-only state.
void TDBEditBinding::ShowField()
{
    // Named for a screen reader by its field, unless a label names it.
    if (const TField* f = m_link.Field())
        SetAccessibleOwnName(m_control, f->DisplayName());
    {
        ShowingScope showing(*this);
        if (m_hooks.DataChange)
            m_hooks.DataChange();
    }
    EditingChanged();
}

// When the link is already modified, the control holds unwritten text, so only the read-only state
// is updated.
void TDBEditBinding::Enter()
{
    if (m_link.IsModified())
        EditingChanged();
    else
        ShowField();
}

void TDBEditBinding::EditingChanged()
{
    // The control takes changes only while its record is being edited; the first change asks
    // for the edit before the control acts on it.
    if (m_hooks.SetReadOnly)
        m_hooks.SetReadOnly(!m_link.Editing());
}

// Reports whether an edit could start, without starting one.
bool TDBEditBinding::CanEditRecord() const
{
    if (!m_link.CanModify())
        return false;
    if (m_link.Editing())
        return true;
    const TDataSource* source = m_link.DataSource();
    return source && source->AutoEdit() && source->State() == dsBrowse;
}

// The result is the link's Editing state after the attempt, whether the BeginEdit hook or
// m_link.Edit made that attempt.
bool TDBEditBinding::StartEdit()
{
    if (m_link.Editing())
        return true;
    if (m_hooks.BeginEdit)
        m_hooks.BeginEdit();
    else
        m_link.Edit();
    return m_link.Editing();
}

void TDBEditBinding::KeyDown(Word& Key, TShiftState Shift)
{
    // Backspace comes as a character, in KeyPress.
    const bool editingKey = Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift));
    if (editingKey && !StartEdit())
        Key = 0;
}

// Escape (27) resets the link, runs SelectAll if set, and consumes the key.
void TDBEditBinding::KeyPress(QChar& Key)
{
    const ushort code = Key.unicode();
    if (code == 27) {
        m_link.Reset();
        if (m_hooks.SelectAll)
            m_hooks.SelectAll();
        Key = QChar();
        return;
    }
    TField* f = m_link.Field();
    if (code >= 32 && f && !f->IsValidChar(Key)) {
        QApplication::beep();
        Key = QChar();
        return;
    }
    // Because the >= 32 test comes first, the shift only sees codes below 32, which fit the 32-bit
    // mask. With kTextEditCodes, Backspace (8) starts an edit and Tab (9) does not.
    const bool changesText = code >= 32 || ((m_editCodes >> code) & 1u);
    if (changesText && !StartEdit())
        Key = QChar();
}

void TDBEditBinding::Changed()
{
    if (!Showing())
        m_link.Modified();
}

// The Finally guard clears m_exiting even when UpdateRecord throws.
void TDBEditBinding::Exit()
{
    m_exiting = true;
    auto done = Finally([this] { m_exiting = false; });
    m_link.UpdateRecord();
}

void TDBEditBinding::UpdateData()
{
    // With no hook or no field, nothing is written.
    if (!m_hooks.UpdateData || !m_link.Field())
        return;
    try {
        m_hooks.UpdateData();
    } catch (const Exception&) {
        // Written back for a post: the user is taken to the value the field refused. Leaving
        // the control keeps the focus where the user put it.
        if (!m_exiting)
            m_link.Field()->FocusControl();
        throw;
    }
}

// Returns false when the control is being destroyed or cannot take focus, when its form is
// missing, hidden or being destroyed, or when SetFocus throws.
bool TDBEditBinding::FocusControl()
{
    if (m_control->ComponentState().Contains(csDestroying) || !m_control->CanFocus())
        return false;
    TCustomForm* form = GetParentForm(m_control);
    if (!form || !form->Visible() || form->ComponentState().Contains(csDestroying))
        return false;
    try {
        m_control->SetFocus();
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// Returns false for any component that is not a TDBEditControl.
bool CanEditRecord(const TComponent* Control)
{
    const TDBEditBinding* b = TDBEditAccess::Binding(Control);
    return b && b->CanEditRecord();
}

bool IsEditingRecord(const TComponent* Control)
{
    const TDBEditBinding* b = TDBEditAccess::Binding(Control);
    return b && b->Editing();
}

} // namespace vyn
