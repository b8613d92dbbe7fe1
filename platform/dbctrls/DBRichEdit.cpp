#include "platform/dbctrls/DBRichEdit.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/Stream.h"
#include "platform/core/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/keyset/SearchIndex.h"

#include <QApplication>
#include <QEvent>

namespace vyn {

const TClassInfo& TDBRichEdit::StaticClassInfo()
{
    static const TClassInfo info = [] {
        TClassBuilder<TDBRichEdit> b("TDBRichEdit");
        return DataAwareProperties(b)
            .Property("AutoDisplay", &TDBRichEdit::AutoDisplay, &TDBRichEdit::SetAutoDisplay)
            .Build();
    }();
    return info;
}
VYN_REGISTER_CLASS(TDBRichEdit)

namespace {
// The search index of a memo holds what this editor shows of it and searches.
[[maybe_unused]] const bool searchTextRegistered =
    (keyset::SetSearchTextFunction(&TCustomRichEdit::RichTextPlain), true);
} // namespace

VYN_DATA_AWARE_DEFINITIONS(TDBRichEdit)

// Backspace, Tab, Ctrl+Enter, Enter, Ctrl+V and Ctrl+X change the rich text.
constexpr std::uint32_t kRichEditCodes = TDBEditBinding::EditCodes({8, 9, 10, 13, 22, 24});

TDBRichEdit::TDBRichEdit(TComponent* AOwner)
    : TCustomRichEdit(AOwner),
      m_binding(std::make_unique<TDBEditBinding>(
          this, kRichEditCodes,
          TDBEditBinding::Hooks{.DataChange = [this] { DataChange(); },
                                .UpdateData = [this] { UpdateData(); },
                                .SetReadOnly = [this](bool ro) { TCustomEdit::SetReadOnly(ro); },
                                .BeginEdit = [this] { BeginEditing(); },
                                .SelectAll = {}}))
{
    TCustomEdit::SetReadOnly(true);
}

TDBRichEdit::~TDBRichEdit()
{
    // Letting go of the data reloads the editor: no OnChange of a control going away.
    Destroying();
    m_binding->DataLink()->SetDataSource(nullptr);
}

void TDBRichEdit::SetAutoDisplay(bool Value)
{
    if (m_autoDisplay == Value)
        return;
    m_autoDisplay = Value;
    if (Value)
        LoadMemo();
}

void TDBRichEdit::LoadMemo()
{
    TField* f = Field();
    if (m_memoLoaded || !f || !f->IsBlob())
        return;
    {
        TDBEditBinding::ShowingScope showing(*m_binding);
        // Text that is not RTF shows as plain text; it becomes RTF only when the user changes
        // it.
        LoadRichText(f->AsBytes());
        m_memoLoaded = true;
    }
    TCustomEdit::SetReadOnly(!m_binding->Editing());
}

// Runs while the binding shows the field; it sets the read-only state afterwards.
void TDBRichEdit::DataChange()
{
    TField* f = Field();
    if (!f) {
        SetText(QString());
        m_memoLoaded = false;
        return;
    }
    if (f->IsBlob()) {
        if (m_autoDisplay || (m_binding->Editing() && m_memoLoaded)) {
            // Unchanged since an edit began here: keep caret, selection and formatting.
            if (!m_dataSave.isEmpty() && m_dataSave == f->AsString())
                return;
            m_memoLoaded = false;
            LoadMemo();
        } else {
            SetPlainText(true);
            SetText(QStringLiteral("(%1)").arg(f->DisplayName()));
            SetPlainText(false);
            m_memoLoaded = false;
        }
    } else {
        SetText(Focused() && DataLink()->CanModify() ? f->Text() : f->DisplayText());
        m_memoLoaded = true;
    }
}

void TDBRichEdit::BeginEditing()
{
    if (DataLink()->Editing())
        return;
    auto clear = Finally([this] { m_dataSave.clear(); });
    if (TField* f = Field(); f && f->IsBlob())
        m_dataSave = f->AsString();
    DataLink()->Edit();
}

void TDBRichEdit::KeyDown(Word& Key, TShiftState Shift)
{
    TCustomRichEdit::KeyDown(Key, Shift);
    if (m_memoLoaded)
        m_binding->KeyDown(Key, Shift);
}

void TDBRichEdit::KeyPress(QChar& Key)
{
    TCustomRichEdit::KeyPress(Key);
    if (Key.isNull())
        return;
    if (!m_memoLoaded) {
        if (Key.unicode() == 13)
            LoadMemo();
        Key = QChar();
        return;
    }
    m_binding->KeyPress(Key);
}

void TDBRichEdit::Change()
{
    m_binding->Changed();
    TCustomRichEdit::Change();
}

void TDBRichEdit::BeforePaste()
{
    if (m_memoLoaded)
        m_binding->BeforePaste();
}

void TDBRichEdit::DoExit()
{
    GuardEvent(this, [this] { m_binding->Exit(); });
    TCustomRichEdit::DoExit();
}

bool TDBRichEdit::WidgetEvent(QWidget* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonDblClick && !m_memoLoaded) {
        LoadMemo();
        return true;
    }
    return TCustomRichEdit::WidgetEvent(Watched, Event);
}

void TDBRichEdit::UpdateData()
{
    TField* f = Field();
    if (f->IsBlob()) {
        TMemoryStream stream(RichText());
        static_cast<TBlobField*>(f)->LoadFromStream(&stream);
    } else {
        f->SetText(GetText());
    }
}

} // namespace vyn
