#pragma once

// The editing path that every data-aware control shares: how a control asks its record for an
// edit, which keys start one, what Escape and leaving do, and where a field's error puts the
// focus. Controls add only how they show and write their own content.

#include "platform/core/TypInfo.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace vyn {

class TField;

class TDBEditBinding
{
public:
    struct Hooks
    {
        std::function<void()> DataChange;      // show the field's value
        std::function<void()> UpdateData;      // write the control's content to the field
        std::function<void(bool)> SetReadOnly; // the widget's own read-only state
        // How the control asks for the edit; the link's Edit when not set.
        std::function<void()> BeginEdit;
        // Runs after Escape reset the content; nothing when not set.
        std::function<void()> SelectAll;
    };
    // The control characters (below 32) that change the text and so start an edit; every
    // printable character does.
    static constexpr std::uint32_t EditCodes(std::initializer_list<int> Codes)
    {
        std::uint32_t mask = 0;
        for (int c : Codes)
            mask |= std::uint32_t(1) << c;
        return mask;
    }

    TDBEditBinding(TWinControl* Control, std::uint32_t EditCodeMask, Hooks hooks = {});
    // For controls whose hooks need the binding itself.
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    TFieldDataLink* DataLink() { return &m_link; }
    const TFieldDataLink* DataLink() const { return &m_link; }
    TField* Field() const { return m_link.Field(); }

    // Whether the control can edit its record now: it is not read-only, its field can be
    // modified, and the link is editing or the dataset is browsing with AutoEdit on.
    bool CanEditRecord() const;
    bool Editing() const { return m_link.Editing(); }
    // Asks for the edit; true when the link is editing afterwards.
    bool StartEdit();

    // Key rules for the control's KeyDown and KeyPress: a key set to 0 or a null character
    // means the control takes no further action.
    void KeyDown(Word& Key, TShiftState Shift);
    void KeyPress(QChar& Key);
    // Before a paste reaches the widget: true when the record is being edited.
    bool BeforePaste() { return StartEdit(); }
    // The user changed the content (ignored while the control shows the field's value).
    void Changed();
    // Leaving the control writes its content back; a value the field refuses propagates and
    // the control keeps what the user typed.
    void Exit();
    // Shows the field's value again (a data change) and sets the widget's read-only state.
    void ShowField();
    // Entering the control shows the field's edit text, unless the control holds changes not
    // yet written (a value the field refused): those stay.
    void Enter();

    // The control is showing the field's value: changes meanwhile are not the user's.
    bool Showing() const { return m_showing > 0; }
    class ShowingScope
    {
    public:
        explicit ShowingScope(TDBEditBinding& B) : m_b(B) { ++m_b.m_showing; }
        ~ShowingScope() { --m_b.m_showing; }
        ShowingScope(const ShowingScope&) = delete;
        ShowingScope& operator=(const ShowingScope&) = delete;

    private:
        TDBEditBinding& m_b;
    };

private:
    void EditingChanged();
    void UpdateData();
    bool FocusControl();

    TWinControl* m_control;
    Hooks m_hooks;
    std::uint32_t m_editCodes;
    TFieldDataLink m_link;
    int m_showing = 0;
    bool m_exiting = false;
};

// A data-aware control that edits a field through a TDBEditBinding. The binding is the
// control's protected state: the library's routines reach it through TDBEditAccess.
class TDBEditControl
{
public:
    TDBEditControl(const TDBEditControl&) = delete;
    TDBEditControl& operator=(const TDBEditControl&) = delete;

protected:
    TDBEditControl() = default;
    virtual ~TDBEditControl() = default;
    virtual TDBEditBinding& EditBinding() const = 0;

private:
    friend class TDBEditAccess;
};

// The one door through which the library's own editing routines (search and replace, menus,
// dialogs) reach a data-aware control's editing path. Applications use the functions below.
class TDBEditAccess
{
public:
    // The control's binding, or null when it is not a data-aware editing control.
    static TDBEditBinding* Binding(const TComponent* Control)
    {
        const auto* c = dynamic_cast<const TDBEditControl*>(Control);
        return c ? &c->EditBinding() : nullptr;
    }
};

// Whether a data-aware control can edit its record now (see TDBEditBinding::CanEditRecord);
// false for anything that is not a data-aware editing control.
bool CanEditRecord(const TComponent* Control);
// Whether the control's data link is editing: after asking for the edit, the proof it worked.
bool IsEditingRecord(const TComponent* Control);

// The published members that every data-aware control shares, with their implementations for
// a class holding its binding in m_binding.
#define VYN_DATA_AWARE_PROPERTIES                                                                  \
public:                                                                                            \
    TDataSource* DataSource() const                                                                \
    {                                                                                              \
        return m_binding->DataLink()->DataSource();                                                \
    }                                                                                              \
    void SetDataSource(TDataSource* Value);                                                        \
    QString DataField() const                                                                      \
    {                                                                                              \
        return m_binding->DataLink()->FieldName();                                                 \
    }                                                                                              \
    void SetDataField(const QString& Value)                                                        \
    {                                                                                              \
        m_binding->DataLink()->SetFieldName(Value);                                                \
    }                                                                                              \
    /* Read-only for the user: the link never starts an edit. */                                   \
    bool ReadOnly() const                                                                          \
    {                                                                                              \
        return m_binding->DataLink()->ReadOnly();                                                  \
    }                                                                                              \
    void SetReadOnly(bool Value)                                                                   \
    {                                                                                              \
        m_binding->DataLink()->SetReadOnly(Value);                                                 \
    }                                                                                              \
    TField* Field() const                                                                          \
    {                                                                                              \
        return m_binding->Field();                                                                 \
    }                                                                                              \
                                                                                                   \
protected:                                                                                         \
    TFieldDataLink* DataLink() const                                                               \
    {                                                                                              \
        return m_binding->DataLink();                                                              \
    }                                                                                              \
    TDBEditBinding& EditBinding() const override                                                   \
    {                                                                                              \
        return *m_binding;                                                                         \
    }                                                                                              \
    void Notification(TComponent* AComponent, TOperation Operation) override;                      \
                                                                                                   \
private:

#define VYN_DATA_AWARE_DEFINITIONS(Class)                                                          \
    void Class::SetDataSource(TDataSource* Value)                                                  \
    {                                                                                              \
        ChangeReference(DataSource(), Value);                                                      \
        m_binding->DataLink()->SetDataSource(Value);                                               \
    }                                                                                              \
    void Class::Notification(TComponent* AComponent, TOperation Operation)                         \
    {                                                                                              \
        inherited::Notification(AComponent, Operation);                                            \
        if (Operation == opRemove && AComponent && AComponent == DataSource())                     \
            m_binding->DataLink()->SetDataSource(nullptr);                                         \
    }

template <class C> TClassBuilder<C>& DataAwareProperties(TClassBuilder<C>& b)
{
    return b.Property("DataSource", &C::DataSource, &C::SetDataSource)
        .Property("DataField", &C::DataField, &C::SetDataField)
        .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly);
}

} // namespace vyn
