// The search engine of the data-aware rich edit and its search and replace dialog.

#include "richedit/VynRich.h"

#include "common/VynConst.h"
#include "common/VynUtils.h"
#include "dataset/VynDB.h"
#include "dataset/VynDBFuncs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/ui/Application.h"
#include "platform/ui/Busy.h"
#include "platform/ui/Messages.h"
#include "richedit/DiReplace.h"

#include <QElapsedTimer>
#include <limits>
#include <memory>

namespace vyn {

TRichEditSearch* RichEditSearch = nullptr;

namespace {

// --- Long walks ------------------------------------------------------------------------------

constexpr std::int64_t BusyAfterMs = 500;
constexpr std::int64_t ProgressEveryMs = 250; // at most 4 refreshes a second
constexpr std::int64_t PumpEveryMs = 100;

TSearchClock& InstalledClock()
{
    static TSearchClock clock;
    return clock;
}

std::int64_t Now()
{
    if (const TSearchClock& clock = InstalledClock())
        return clock();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// One walk through records: a find, or a whole replace-all loop. Walks started inside another
// one (each find of a replace-all loop) join it, so the loop is timed, counted and stopped as
// one. Once the walk has run for BusyAfterMs it shows the busy cursor and its progress, lets the
// screen paint and hears Escape; until it ends, no other input and no posted message is handled.
class TSearchWalk
{
public:
    explicit TSearchWalk(TDataSet* DataSet) : m_outer(s_current), m_dataSet(DataSet)
    {
        s_current = this;
        if (!m_outer)
            Restart();
    }
    ~TSearchWalk()
    {
        s_current = m_outer;
        if (!m_outer)
            EndBusy();
    }
    TSearchWalk(const TSearchWalk&) = delete;
    TSearchWalk& operator=(const TSearchWalk&) = delete;

    // A record entered; false once the user has pressed Escape.
    bool Step()
    {
        ++Root().m_searched;
        return Poll();
    }

    // False once the user has pressed Escape.
    bool Poll()
    {
        TSearchWalk& root = Root();
        if (root.m_cancelled)
            return false;
        const std::int64_t now = Now();
        if (now - root.m_start < BusyAfterMs)
            return true;
        root.BeginBusy(now);
        if (now - root.m_shownAt >= ProgressEveryMs) {
            root.m_progress.Show(root.m_searched, root.m_total);
            root.m_shownAt = now;
        }
        if (now - root.m_pumpedAt >= PumpEveryMs) {
            root.m_pumpedAt = now;
            if (ProcessPaintAndEscape())
                root.m_cancelled = true;
        }
        return !root.m_cancelled;
    }

    bool Cancelled() const { return Root().m_cancelled; }

    // A dialog or message box of the walk comes up: the busy display goes, and the time spent
    // with the user does not count towards the next one.
    static void Interrupt()
    {
        if (s_current) {
            TSearchWalk& root = s_current->Root();
            root.EndBusy();
            root.Restart();
        }
    }

    static TProgressIndicator* Progress()
    {
        return s_current && s_current->Root().m_busy ? &s_current->Root().m_progress : nullptr;
    }

private:
    TSearchWalk& Root() { return m_outer ? m_outer->Root() : *this; }
    const TSearchWalk& Root() const { return m_outer ? m_outer->Root() : *this; }

    void Restart()
    {
        m_start = Now();
        if (m_searched == 0)
            m_searched = 1; // the record the walk starts on
    }

    void BeginBusy(std::int64_t now)
    {
        if (m_busy)
            return;
        m_busy = true;
        m_hold = std::make_unique<THoldPostedMessages>();
        if (Screen) {
            m_savedCursor = Screen->Cursor();
            Screen->SetCursor(crHourGlass);
        }
        // Counted once: a count per record would cost as much as the walk.
        if (m_total < 0 && m_dataSet && m_dataSet->Active())
            m_total = m_dataSet->RecordCount();
        m_shownAt = now - ProgressEveryMs;
        m_pumpedAt = now - PumpEveryMs;
    }

    void EndBusy()
    {
        if (!m_busy)
            return;
        m_busy = false;
        m_progress.Hide();
        if (Screen)
            Screen->SetCursor(m_savedCursor);
        m_hold.reset();
    }

    static inline TSearchWalk* s_current = nullptr;

    TSearchWalk* m_outer;
    TDataSet* m_dataSet;
    std::int64_t m_start = 0;
    std::int64_t m_shownAt = 0;
    std::int64_t m_pumpedAt = 0;
    int m_searched = 0;
    int m_total = -1;
    bool m_busy = false;
    bool m_cancelled = false;
    TCursor m_savedCursor = crDefault;
    TProgressIndicator m_progress;
    std::unique_ptr<THoldPostedMessages> m_hold;
    // The walk's posts raise another user's change; nothing is read again under it.
    const TLibraryStep m_step;
};

// --- Helpers ---------------------------------------------------------------------------------

TDataSet* DataSetOf(TDBRichEdit* Control)
{
    TDataSource* source = Control->DataSource();
    return source ? source->DataSet() : nullptr;
}

// The catalogue's message with the text in place of %s, taken literally (a '%' in the searched
// text is no format code).
QString NotFoundMessage(const QString& SearchText)
{
    QString message = VynText(TVynText::TextNotFound);
    if (const qsizetype at = message.indexOf(QLatin1String("%s")); at >= 0)
        message.replace(at, 2, SearchText);
    return message;
}

// The library's modal forms are shown as its message boxes are: the coordinator re-reads no
// dataset while one is up, nor when its closing activates the form behind it.
TModalResult ShowLibraryModal(TCustomForm* Form)
{
    TSearchWalk::Interrupt();
    VynApp()->BeginMessage();
    auto done = Finally([] { VynApp()->EndMessage(); });
    return Form->ShowModal();
}

void AddToHistory(TComboBox* Box, const QString& Text)
{
    TStrings* items = Box->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Get(i).compare(Text, Qt::CaseInsensitive) == 0) {
            items->Delete(i);
            break;
        }
    items->Insert(0, Text);
    Box->SetText(Text);
}

} // namespace

void SetSearchClock(TSearchClock Clock)
{
    InstalledClock() = std::move(Clock);
}

TProgressIndicator* SearchProgress()
{
    return TSearchWalk::Progress();
}

// --- The engine ------------------------------------------------------------------------------

int FindInEditor(TDBRichEdit* Control, const QString& SearchText, TSearchTypes SearchTypes,
                 TSearchScope Scope, bool FromCursor, bool AfterSelection)
{
    int start = 0;
    int length = 0;
    if (Scope == ssSelectedText) {
        start = Control->SelStart();
        length = Control->SelLength();
    } else {
        if (FromCursor)
            start = Control->SelStart() + (AfterSelection ? Control->SelLength() : 0);
        length = Control->GetTextLen() - start;
    }
    const int position = Control->FindText(SearchText, start, length, SearchTypes);
    if (position >= 0) {
        // An editor that cannot take the focus (its form hidden) still gets the selection.
        if (Control->CanFocus())
            Control->SetFocus();
        Control->SetSelStart(position);
        Control->SetSelLength(int(SearchText.size()));
    }
    return position;
}

int FindInRecords(TDBRichEdit* Control, const QString& SearchText, TSearchTypes SearchTypes,
                  TSearchScope Scope, bool FromCursor, bool AfterSelection, bool ShowNotFound)
{
    if (!Control || !Control->Field())
        return -1;
    TDataSet* dataSet = DataSetOf(Control);
    TSearchWalk walk(dataSet);
    TBookmark bookmark;
    bool marked = false;
    auto freeBookmark = Finally([&] {
        if (marked)
            dataSet->FreeBookmark(bookmark);
    });
    // Just before the walk first moves: an edit or insert in progress is completed then (not
    // before a record is searched where it stands), so the bookmark names a stored record.
    auto leaveStart = [&] {
        if (marked)
            return;
        dataSet->CheckBrowseMode();
        bookmark = dataSet->GetBookmark();
        marked = true;
    };
    bool stopped = false;
    int result = -1;
    if (Scope == ssGlobal && !AfterSelection && !dataSet->Bof()) {
        leaveStart();
        dataSet->First();
        stopped = !walk.Step();
    }
    if (!stopped)
        result = FindInEditor(Control, SearchText, SearchTypes, Scope, FromCursor, AfterSelection);
    if (result < 0 && !stopped && (Scope == ssGlobal || Scope == ssFromCurrent)) {
        while (!dataSet->Eof()) {
            leaveStart();
            dataSet->Next();
            // Next did not move: the last record has been searched already.
            if (dataSet->Eof())
                break;
            if (!walk.Step()) {
                stopped = true;
                break;
            }
            result =
                FindInEditor(Control, SearchText, SearchTypes, Scope, FromCursor, AfterSelection);
            if (result >= 0)
                break;
        }
    }
    if (result < 0) {
        if (marked)
            RestoreBookmark(dataSet, bookmark);
        // Escape ends the walk as "not found" does, but the user knows why.
        if (ShowNotFound && !stopped) {
            TSearchWalk::Interrupt();
            VynApp()->ShowMessage(NotFoundMessage(SearchText));
        }
    }
    return result;
}

int ReplaceInRecords(TDBRichEdit* Control, const QString& SearchText, const QString& ReplaceText,
                     TSearchTypes SearchTypes, TSearchScope Scope, bool FromCursor,
                     bool AfterSelection, bool ShowNotFound, bool Prompt)
{
    if (!Control)
        return mrCancel;
    TField* field = Control->Field();
    if (!field || !field->CanModify())
        return mrCancel;
    const int position = FindInRecords(Control, SearchText, SearchTypes, Scope, FromCursor,
                                       AfterSelection, ShowNotFound);
    if (position < 0)
        return mrCancel;
    TDataSet* dataSet = DataSetOf(Control);
    if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) {
        if (auto* vynEdit = dynamic_cast<TVynDBRichEdit*>(Control))
            BeginEditing(vynEdit);
        else if (CanEditRecord(Control))
            dataSet->Edit();
    }
    // Only a change made while this control's link edits is kept: a read-only control, or a
    // source without AutoEdit, would see it vanish at the next move (or posted regardless).
    if (!IsEditingRecord(Control))
        return mrCancel;
    // Entering edit mode re-reads the record; another user's change reloads the editor, and
    // what stands at the position now is not what was found.
    const int length = int(SearchText.size());
    if (Control->FindText(SearchText, position, length, SearchTypes) != position)
        return mrCancel;
    // A plain data-aware rich edit is reloaded by the edit and lost its selection.
    Control->SetSelStart(position);
    Control->SetSelLength(length);
    int result = mrYes;
    if (Prompt) {
        if (!DialReplace)
            DialReplace = new TDialReplace(nullptr);
        DialReplace->SetSearchText(SearchText);
        result = ShowLibraryModal(DialReplace);
    }
    if (result == mrYes || result == mrAll)
        Control->SetSelTextBuf(ReplaceText);
    return result;
}

// --- The dialog ------------------------------------------------------------------------------

const TClassInfo& TRichEditSearch::StaticClassInfo()
{
    using C = TRichEditSearch;
    static const TClassInfo info =
        TClassBuilder<C>("TRichEditSearch")
            .Field("BtnFind", &C::BtnFind)
            .Field("BtnCancel", &C::BtnCancel)
            .Field("GroupBoxOptions", &C::GroupBoxOptions)
            .Field("CheckBoxCase", &C::CheckBoxCase)
            .Field("CheckBoxWhole", &C::CheckBoxWhole)
            .Field("ComboBoxFind", &C::ComboBoxFind)
            .Field("GroupBoxScope", &C::GroupBoxScope)
            .Field("RadioButtonGlobal", &C::RadioButtonGlobal)
            .Field("RadioButtonFromCurrent", &C::RadioButtonFromCurrent)
            .Field("RadioButtonOnlyCurrent", &C::RadioButtonOnlyCurrent)
            .Field("RadioButtonSelected", &C::RadioButtonSelected)
            .Field("GroupBoxOrigin", &C::GroupBoxOrigin)
            .Field("RadioButtonEntire", &C::RadioButtonEntire)
            .Field("RadioButtonFromCursor", &C::RadioButtonFromCursor)
            .Field("LabelFind", &C::LabelFind)
            .Field("LabelReplace", &C::LabelReplace)
            .Field("ComboBoxReplace", &C::ComboBoxReplace)
            .Field("CheckBoxPrompt", &C::CheckBoxPrompt)
            .Field("BtnReplace", &C::BtnReplace)
            .Field("BtnReplaceAll", &C::BtnReplaceAll)
            .Method("BtnFindClick", &C::BtnFindClick)
            .Method("BtnReplaceClick", &C::BtnReplaceClick)
            .Method("BtnReplaceAllClick", &C::BtnReplaceAllClick)
            .Method("RadioButtonSelectedClick", &C::RadioButtonSelectedClick)
            .Build();
    return info;
}
VYN_REGISTER_CLASS(TRichEditSearch)

TRichEditSearch::TRichEditSearch(TComponent* AOwner) : TForm(AOwner)
{
    CreateFromLayout(RichEditSearchLayout(), QStringLiteral("RichEditSearch.lay"));
    LabelFind->SetCaption(VynText(TVynText::TextToFind));
    LabelReplace->SetCaption(VynText(TVynText::ReplaceWith));
    GroupBoxOptions->SetCaption(VynText(TVynText::Options));
    BtnFind->SetCaption(VynText(TVynText::Find));
    BtnCancel->SetCaption(VynText(TVynText::Cancel));
    BtnReplace->SetCaption(VynText(TVynText::Replace));
    BtnReplaceAll->SetCaption(VynText(TVynText::ReplaceAll));
    CheckBoxCase->SetCaption(VynText(TVynText::CaseSensitive));
    CheckBoxWhole->SetCaption(VynText(TVynText::WholeWordsOnly));
    CheckBoxPrompt->SetCaption(VynText(TVynText::PromptOnReplace));
    GroupBoxScope->SetCaption(VynText(TVynText::Scope));
    RadioButtonGlobal->SetCaption(VynText(TVynText::Global));
    RadioButtonSelected->SetCaption(VynText(TVynText::SelectedText));
    GroupBoxOrigin->SetCaption(VynText(TVynText::Origin));
    RadioButtonFromCursor->SetCaption(VynText(TVynText::FromCursor));
    RadioButtonEntire->SetCaption(VynText(TVynText::EntireScope));
}

TRichEditSearch* RichEditSearchDialog()
{
    if (!RichEditSearch)
        RichEditSearch = new TRichEditSearch(nullptr);
    return RichEditSearch;
}

void TRichEditSearch::Execute(bool Replace, TDBRichEdit* Control)
{
    if (!Control)
        throw EInvalidOperation(QStringLiteral("Search and replace needs a rich edit to search"));
    SetCaption(VynText(TVynText::Search));
    for (TControl* c : std::initializer_list<TControl*>{LabelReplace, ComboBoxReplace, BtnReplace,
                                                        BtnReplaceAll, CheckBoxPrompt})
        c->SetVisible(Replace);
    if (Replace) {
        SetCaption(Caption() + QStringLiteral(" \\ ") + VynText(TVynText::Replace));
        BtnCancel->SetLeft(BtnReplaceAll->Left() + BtnReplaceAll->Width() + 8);
    } else {
        BtnCancel->SetLeft(BtnFind->Left() + BtnFind->Width() + 8);
    }

    bool global = true;
    if (const TPropInfo* p = GetPropInfo(Control, QStringLiteral("SearchGlobal")))
        if (p->Kind == TPropKind::Boolean || p->Kind == TPropKind::Integer ||
            p->Kind == TPropKind::Enumeration)
            global = GetOrdProp(Control, QStringLiteral("SearchGlobal")) != 0;
    RadioButtonGlobal->SetEnabled(global);
    RadioButtonFromCurrent->SetEnabled(global);
    RadioButtonSelected->SetEnabled(Control->SelLength() > 0);
    if ((!RadioButtonSelected->Enabled() && RadioButtonSelected->Checked()) ||
        (!global && (RadioButtonGlobal->Checked() || RadioButtonFromCurrent->Checked())))
        RadioButtonOnlyCurrent->SetChecked(true);

    QString word = GetStringProperty(Control, QStringLiteral("RecordName"));
    if (word.isEmpty())
        word = VynText(TVynText::CurrentRecord);
    RadioButtonFromCurrent->SetCaption(VynText(TVynText::From) + QLatin1Char(' ') + word);
    RadioButtonOnlyCurrent->SetCaption(VynText(TVynText::OnlyFor) + QLatin1Char(' ') + word);

    SetActiveControl(ComboBoxFind);
    const TModalResult modal = ShowLibraryModal(this);
    if (ComboBoxFind->Text().isEmpty() || (modal != mrOk && modal != mrYes && modal != mrAll))
        return;
    RunAction(Control, FFromCursor, false);
}

void TRichEditSearch::SearchNext(TDBRichEdit* Control)
{
    if (ComboBoxFind->Text().isEmpty())
        return;
    RunAction(Control, true, true);
}

void TRichEditSearch::RunAction(TDBRichEdit* Control, bool FirstFromCursor,
                                bool FirstAfterSelection)
{
    // The boxes are read afresh for every call.
    auto find = [this] { return ComboBoxFind->Text(); };
    auto replace = [this] { return ComboBoxReplace->Text(); };
    switch (FAction) {
    case saFind:
        FindInRecords(Control, find(), FSearchTypes, FScope, FirstFromCursor, FirstAfterSelection,
                      true);
        break;
    case saReplace:
        ReplaceInRecords(Control, find(), replace(), FSearchTypes, FScope, FirstFromCursor,
                         FirstAfterSelection, true, FPrompt);
        break;
    case saReplaceAll: {
        // The loop is one walk: timed, shown and stopped by Escape as a whole.
        TSearchWalk walk(Control ? DataSetOf(Control) : nullptr);
        int result = ReplaceInRecords(Control, find(), replace(), FSearchTypes, FScope,
                                      FirstFromCursor, FirstAfterSelection, true, FPrompt);
        if (result == mrAll)
            FPrompt = false;
        while (result != mrCancel && walk.Poll()) {
            result = ReplaceInRecords(Control, find(), replace(), FSearchTypes, FScope, true, true,
                                      false, FPrompt);
            if (result == mrAll)
                FPrompt = false;
        }
        break;
    }
    }
}

void TRichEditSearch::BtnFindClick(TObject*)
{
    const QString text = ComboBoxFind->Text();
    if (text.isEmpty())
        return;
    AddToHistory(ComboBoxFind, text);
    if (RadioButtonGlobal->Checked())
        FScope = ssGlobal;
    else if (RadioButtonFromCurrent->Checked())
        FScope = ssFromCurrent;
    else if (RadioButtonOnlyCurrent->Checked())
        FScope = ssOnlyCurrent;
    else
        FScope = ssSelectedText;
    FSearchTypes = {};
    if (CheckBoxCase->Checked())
        FSearchTypes.Include(stMatchCase);
    if (CheckBoxWhole->Checked())
        FSearchTypes.Include(stWholeWord);
    FFromCursor = RadioButtonFromCursor->Checked();
    FAction = saFind;
}

void TRichEditSearch::BtnReplaceClick(TObject* Sender)
{
    const QString text = ComboBoxReplace->Text();
    if (text.isEmpty()) {
        // Nothing to replace with: the dialog stays open rather than run an older choice.
        SetModalResult(mrNone);
        return;
    }
    BtnFindClick(Sender);
    AddToHistory(ComboBoxReplace, text);
    FPrompt = CheckBoxPrompt->Checked();
    FAction = saReplace;
}

void TRichEditSearch::BtnReplaceAllClick(TObject* Sender)
{
    if (ComboBoxReplace->Text().isEmpty()) {
        SetModalResult(mrNone);
        return;
    }
    BtnReplaceClick(Sender);
    FAction = saReplaceAll;
}

void TRichEditSearch::RadioButtonSelectedClick(TObject*)
{
    BtnReplaceAll->SetEnabled(!RadioButtonSelected->Checked());
}

} // namespace vyn
