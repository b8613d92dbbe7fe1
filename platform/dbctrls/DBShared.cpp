// Data controls on tables that several users share; see DBShared.h.

#include "platform/dbctrls/DBShared.h"

#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/db/AutoRefresh.h"
#include "platform/db/DBTables.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace vyn {

namespace {

// A value as one short line: memos as their text, other binary data by its size.
QString ValueText(const TField* Field, const Variant& Value)
{
    // An empty value shows as the platform's text for an empty value.
    if (Value.IsEmpty())
        return PlatformText(TPlatformText::ConflictEmpty);
    QString text;
    switch (Field->DataType()) {
    case ftMemo:
    case ftFmtMemo: {
        const QByteArray bytes = Value.ToBytes();
        // Memo bytes in RTF show as their plain text; anything else is read as UTF-8.
        text = IsRtf(bytes) ? RtfPlainText(bytes) : QString::fromUtf8(bytes);
        break;
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        // Binary data shows only its byte count, filled into the platform's text.
        return PlatformText(TPlatformText::ConflictBinary).arg(Value.ToBytes().size());
    default:
        text = Value.ToString();
        break;
    }
    // simplified() collapses line breaks and runs of whitespace, so a multi-line memo becomes one
    // line.
    text = text.simplified();
    constexpr int Longest = 60;
    // Example: a 75-character text keeps its first 59 characters plus an ellipsis, 60 in all.
    if (text.size() > Longest)
        text = text.left(Longest - 1) + QChar(0x2026);
    return text;
}

QString TableOf(const TDataSet* DataSet)
{
    // Tables show their table name; any other dataset shows its component name.
    if (auto* table = dynamic_cast<const TTable*>(DataSet))
        return table->TableName();
    return DataSet->Name();
}

// Handles from AddIdleHandler and AddGate; 0 means nothing is registered.
int g_idleHandler = 0;
int g_gate = 0;

// Another user's changes are read again at the idle turns, between what the user does: never
// while a modal window (a message box, a dialog) or a popup menu is open.
void InitializeDBShared()
{
    SetPostConflictHandler(&AskPostConflict);
    // The gate opens only when no modal form, modal widget or popup is active; a null Screen
    // counts as having no modal forms.
    g_gate = TAutoRefresh::AddGate([] {
        return (!Screen || Screen->ModalFormCount() == 0) && !QApplication::activeModalWidget() &&
               !QApplication::activePopupWidget();
    });
    // The wakeup asks for an idle turn, so a check runs soon after AutoRefresh calls it.
    TAutoRefresh::SetWakeup([] {
        if (Application)
            Application->RequestIdleTurn();
    });
    if (Application)
        g_idleHandler = Application->AddIdleHandler([] {
            if (!TAutoRefresh::Watching())
                return false;
            TAutoRefresh::Check();
            return TAutoRefresh::Polling() || TAutoRefresh::Pending();
        });
}

void FinalizeDBShared()
{
    // Undoes InitializeDBShared and zeroes the handles, so finalizing twice removes nothing twice.
    if (Application && g_idleHandler)
        Application->RemoveIdleHandler(g_idleHandler);
    g_idleHandler = 0;
    TAutoRefresh::SetWakeup(nullptr);
    TAutoRefresh::RemoveGate(g_gate);
    g_gate = 0;
    SetPostConflictHandler(nullptr);
}

// Registers the initialize and finalize pair with DBTables listed as the unit it depends on.
const TUnitRegistration unit("DBShared", {"DBTables"}, &InitializeDBShared, &FinalizeDBShared);

} // namespace

const TClassInfo& TPostConflictForm::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TPostConflictForm>("TPostConflictForm").Build();
    return info;
}

TPostConflictForm::TPostConflictForm(TComponent* AOwner) : TMessageForm(AOwner) {}

void TPostConflictForm::Setup(const TPostConflict& Conflict)
{
    // For a deleted record there is no other-user value, so the Theirs column is left out of both
    // the titles and every row.
    const bool deleted = Conflict.Deleted;
    SetCaption(PlatformText(deleted ? TPlatformText::ConflictDeletedCaption
                                    : TPlatformText::ConflictChangedCaption));
    Message->SetCaption(
        PlatformText(deleted ? TPlatformText::ConflictDeleted : TPlatformText::ConflictChanged)
            .arg(TableOf(Conflict.DataSet)));

    // The rows: a title row, then a row per field.
    QStringList titles{PlatformText(TPlatformText::ConflictField)};
    if (!deleted)
        titles << PlatformText(TPlatformText::ConflictTheirs);
    titles << PlatformText(TPlatformText::ConflictYours);
    m_rows.clear();
    for (size_t i = 0; i < Conflict.Fields.size(); ++i) {
        const TField* f = Conflict.Fields[i];
        QStringList row{f->DisplayName()};
        if (!deleted)
            row << ValueText(f, i < Conflict.Theirs.size() ? Conflict.Theirs[i] : Variant(Null));
        row << ValueText(f, i < Conflict.Mine.size() ? Conflict.Mine[i] : Variant(Null));
        m_rows.push_back(row);
    }
    std::vector<std::vector<TLabel*>> cells;
    // Each row becomes a vector of labels, and only the title row is bold.
    const auto addRow = [&](const QStringList& texts, bool bold) {
        std::vector<TLabel*> labels;
        for (const QString& text : texts) {
            auto* label = new TLabel(this);
            label->SetParent(this);
            label->SetShowAccelChar(false);
            if (bold)
                label->Font()->SetStyle({fsBold});
            label->SetCaption(text);
            labels.push_back(label);
        }
        cells.push_back(labels);
    };
    addRow(titles, true);
    for (const QStringList& row : m_rows)
        addRow(row, false);

    const int gap = 16, rowHeight = 20;
    // A column is as wide as its widest label, and columns are separated by 16 px; for widths 60,
    // 90 and 80 the table is 230 + 2*16 = 262 px wide.
    std::vector<int> widths(size_t(titles.size()), 0);
    for (const auto& labels : cells)
        for (size_t c = 0; c < labels.size(); ++c)
            widths[c] = std::max(widths[c], labels[c]->Width());
    // The table starts 12 px below the message, one 20 px row per cell row.
    int top = Message->Top() + Message->Height() + 12;
    for (const auto& labels : cells) {
        int left = 16;
        for (size_t c = 0; c < labels.size(); ++c) {
            labels[c]->SetBounds(left, top, labels[c]->Width(), labels[c]->Height());
            left += widths[c] + gap;
        }
        top += rowHeight;
    }
    int tableWidth = gap * int(widths.size() - 1);
    for (int w : widths)
        tableWidth += w;

    // The buttons, wide enough for their captions.
    struct Choice
    {
        const char* name;
        TPlatformText caption;
        TModalResult result;
    };
    const Choice changed[] = {{"KeepMine", TPlatformText::ConflictKeepMine, mrYes},
                              {"TakeTheirs", TPlatformText::ConflictTakeTheirs, mrNo},
                              {"Edit", TPlatformText::ConflictBackToEditing, mrCancel}};
    const Choice gone[] = {{"InsertMine", TPlatformText::ConflictInsertMine, mrYes},
                           {"DropMine", TPlatformText::ConflictDropMine, mrNo},
                           {"Edit", TPlatformText::ConflictBackToEditing, mrCancel}};
    std::vector<TButton*> buttons;
    int buttonsWidth = 0;
    for (const Choice& c : deleted ? gone : changed) {
        TButton* b = AddButton(QLatin1String(c.name), PlatformText(c.caption), c.result);
        b->SetCancel(c.result == mrCancel);
        const QFontMetrics metrics(b->Widget()->font());
        // A button is at least 75 px wide, otherwise the caption's width without its '&'
        // accelerator marker plus 24 px of padding.
        const int width = std::max(
            75,
            metrics.horizontalAdvance(QString(PlatformText(c.caption)).remove(QLatin1Char('&'))) +
                24);
        b->SetBounds(0, 0, width, 25);
        buttons.push_back(b);
        buttonsWidth += width;
    }
    // Buttons are separated by 8 px.
    buttonsWidth += 8 * int(buttons.size() - 1);
    // Enter goes back to editing: overwriting another user's change takes a deliberate choice.
    for (TButton* b : buttons)
        b->SetDefault(b->ModalResult() == mrCancel);
    // The Edit choice is last in both arrays, so it takes the initial focus.
    SetActiveControl(buttons.back());
    // 16 px margins on each side around the widest of the message, the table and the button row.
    const int width = std::max({Message->Width(), tableWidth, buttonsWidth}) + 32;
    top += 12;
    // Right-aligns the button row inside the right margin.
    int left = width - 16 - buttonsWidth;
    for (TButton* b : buttons) {
        b->SetBounds(left, top, b->Width(), 25);
        left += b->Width() + 8;
    }
    SetClientWidth(width);
    SetClientHeight(top + 25 + 12);
}

TConflictAction TPostConflictForm::ActionOf(TModalResult Result, bool Deleted)
{
    // Any result other than mrYes or mrNo, including the close box, means going back to editing.
    if (Result == mrYes)
        return Deleted ? caInsertMine : caKeepMine;
    if (Result == mrNo)
        return Deleted ? caDropMine : caTakeTheirs;
    return caEdit;
}

TConflictAction AskPostConflict(const TPostConflict& Conflict)
{
    if (!Application)
        return caRaise;
    // Held for the whole modal loop, so the dialog counts as a platform message.
    const TPlatformMessage message;
    // Owned by no component; unique_ptr frees the form when this function returns.
    auto form = std::make_unique<TPostConflictForm>(nullptr);
    form->Setup(Conflict);
    return TPostConflictForm::ActionOf(form->ShowModal(), Conflict.Deleted);
}

} // namespace vyn
