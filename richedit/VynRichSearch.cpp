// The search engine of the data-aware rich edit and its search and replace dialog.

#include "richedit/VynRich.h"

#include "common/VynConst.h"
#include "common/VynUtils.h"
#include "dataset/VynDB.h"
#include "dataset/VynDBFuncs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/db/DBTables.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/keyset/SearchIndex.h"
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
// Replace All commits what it wrote at least this often.
constexpr std::int64_t CommitEveryMs = 500;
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

// Replace All's writes, grouped into one transaction of the dataset's database: one wait for
// the disk instead of one per record. What was written is committed at the end, at Escape,
// before any dialog or message box comes up (no write lock is held while the user decides),
// when an error leaves the loop, and at least every CommitEveryMs. A database whose
// application holds a transaction of its own is left to it.
class TWriteBatch
{
public:
    explicit TWriteBatch(TDataSet* DataSet)
    {
        if (auto* d = dynamic_cast<TDBDataSet*>(DataSet))
            if (TDatabase* db = d->Database(); db && !db->InTransaction())
                m_db = db;
        m_outer = s_current;
        s_current = this;
    }
    ~TWriteBatch()
    {
        s_current = m_outer;
        try {
            Flush();
        } catch (const Exception&) {
            // Leaving with an error already, or at the end: the records stay as the engine
            // could store them; the failure of the commit is the database's to report next.
        }
    }
    TWriteBatch(const TWriteBatch&) = delete;
    TWriteBatch& operator=(const TWriteBatch&) = delete;

    // Between two records: begins the batch, or commits it once it is old enough.
    static void Tick()
    {
        TWriteBatch* b = s_current;
        if (!b || !b->m_db)
            return;
        if (b->m_open && Now() - b->m_since < CommitEveryMs)
            return;
        b->Flush();
        b->m_db->StartTransaction();
        b->m_open = true;
        b->m_since = Now();
    }

    // Commits now; the next Tick begins again.
    static void Commit()
    {
        if (s_current)
            s_current->Flush();
    }

private:
    void Flush()
    {
        if (!m_open)
            return;
        m_open = false;
        if (m_db->InTransaction())
            m_db->Commit();
    }

    static inline TWriteBatch* s_current = nullptr;
    TWriteBatch* m_outer = nullptr;
    TDatabase* m_db = nullptr;
    bool m_open = false;
    std::int64_t m_since = 0;
};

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
        TWriteBatch::Tick();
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
        TWriteBatch::Commit();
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

    // The candidates the search index gave for this walk's text, kept across the finds of a
    // replace-all loop: read a batch at a time, each batch twice the last.
    struct Candidates
    {
        TDataSet* dataSet = nullptr;
        QString field;
        QString text;
        bool ready = false; // the index was readied for this walk
        std::vector<TBookmark> keys;
        size_t next = 0;
        int consecutive = 0; // the first keys follow one another with no record between
        bool end = false;
        int limit = 16;
    };
    Candidates& IndexCandidates() { return Root().m_candidates; }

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
    Candidates m_candidates;
    // The walk's posts raise another user's change; nothing is read again under it.
    const TLibraryStep m_step;
};

// --- Helpers ---------------------------------------------------------------------------------

TDataSet* DataSetOf(TDBRichEdit* Control)
{
    TDataSource* source = Control->DataSource();
    return source ? source->DataSet() : nullptr;
}

// --- The search index ------------------------------------------------------------------------

constexpr int IndexBudgetMs = 100; // work on the index between two looks for Escape
constexpr int MaxCandidateBatch = 4096;

enum class TIndexUse { Walk, Ready, Stopped };

// Whether the walk can ask the table's search index of the field for the text: a table's
// index for it, and a text long enough. Readies the index first (made again, or brought up to
// date after other writers), behind the walk's progress display and stoppable with Escape.
TIndexUse UseIndex(TSearchWalk& Walk, TDataSet* DataSet, TField* Field, const QString& Text)
{
    auto* table = dynamic_cast<TTable*>(DataSet);
    if (!table || !keyset::IndexCanAnswer(keyset::SearchFold(Text)))
        return TIndexUse::Walk;
    TSearchWalk::Candidates& c = Walk.IndexCandidates();
    if (c.dataSet != DataSet || c.field != Field->FieldName() || c.text != Text) {
        c = TSearchWalk::Candidates();
        c.dataSet = DataSet;
        c.field = Field->FieldName();
        c.text = Text;
    }
    if (c.ready)
        return TIndexUse::Ready;
    try {
        for (;;) {
            const int left = table->PrepareSearchIndex(c.field, IndexBudgetMs);
            if (left < 0)
                return TIndexUse::Walk;
            if (left == 0)
                break;
            if (!Walk.Poll())
                return TIndexUse::Stopped;
        }
    } catch (const EDatabaseError& e) {
        // The index could not be readied (another writer holds the table): the walk finds
        // what it would find, only slower.
        qCWarning(keyset::SearchIndexLog).noquote() << e.Message();
        return TIndexUse::Walk;
    }
    c.ready = true;
    return TIndexUse::Ready;
}

enum class TNextCandidate { Found, Following, End, Walk };

// The first candidate after the record After in the dataset's order; Following: it is the
// record right after After.
TNextCandidate NextCandidate(TSearchWalk& Walk, TDataSet* DataSet, const TBookmark& After,
                             TBookmark& Out)
{
    TSearchWalk::Candidates& c = Walk.IndexCandidates();
    while (c.next < c.keys.size() && DataSet->CompareBookmarks(c.keys[c.next], After) <= 0)
        ++c.next;
    // After is the candidate before this one: no record between.
    bool following = c.next > 0 && c.next < size_t(c.consecutive) && c.keys[c.next - 1] == After;
    if (c.next == c.keys.size()) {
        if (c.end)
            return TNextCandidate::End;
        c.keys.clear();
        c.next = 0;
        if (!static_cast<TTable*>(DataSet)->SearchCandidates(c.field, c.text, After, c.limit,
                                                             c.keys, c.consecutive))
            return TNextCandidate::Walk;
        c.end = int(c.keys.size()) < c.limit;
        c.limit = std::min(c.limit * 2, MaxCandidateBatch);
        if (c.keys.empty())
            return TNextCandidate::End;
        following = c.consecutive > 0;
    }
    Out = c.keys[c.next++];
    return following ? TNextCandidate::Following : TNextCandidate::Found;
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
    // With a search index, only the records it names are entered: the candidates after At
    // (empty: from the first record). False: the index could not answer, and the walk goes on
    // record by record from where it stands (indexMoved: the index moved it there).
    bool indexMoved = false;
    auto byIndex = [&](TBookmark at) {
        TBookmark next;
        for (;;) {
            const TNextCandidate n = NextCandidate(walk, dataSet, at, next);
            if (n == TNextCandidate::Walk)
                return false;
            if (n == TNextCandidate::End)
                return true;
            // The next record by a step, as the walk moves; any other by a jump.
            if (n == TNextCandidate::Following && !at.isEmpty()) {
                dataSet->Next();
                if (dataSet->CompareBookmarks(dataSet->GetBookmark(), next) != 0)
                    dataSet->GotoBookmark(next);
            } else {
                dataSet->GotoBookmark(next);
            }
            indexMoved = true;
            at = next;
            if (!walk.Step()) {
                stopped = true;
                return true;
            }
            result = FindInEditor(Control, SearchText, SearchTypes, Scope, FromCursor,
                                  AfterSelection);
            if (result >= 0)
                return true;
        }
    };
    bool walking = false;
    bool searched = false; // the walk has searched the record it stands on
    if (Scope == ssGlobal && !AfterSelection && !dataSet->Bof()) {
        leaveStart();
        switch (UseIndex(walk, dataSet, Control->Field(), SearchText)) {
        case TIndexUse::Stopped:
            stopped = true;
            searched = true;
            break;
        case TIndexUse::Walk:
            break;
        case TIndexUse::Ready:
            // The first record is entered only when it is a candidate.
            if (byIndex(TBookmark())) {
                searched = true;
            } else if (indexMoved) {
                searched = true;
                walking = true;
            }
            break;
        }
        if (!searched) {
            dataSet->First();
            stopped = !walk.Step();
        }
    }
    if (!searched) {
        if (!stopped)
            result =
                FindInEditor(Control, SearchText, SearchTypes, Scope, FromCursor, AfterSelection);
        walking = result < 0 && !stopped && (Scope == ssGlobal || Scope == ssFromCurrent);
    }
    if (walking) {
        // After the record searched where the walk stands, the index names the rest.
        switch (UseIndex(walk, dataSet, Control->Field(), SearchText)) {
        case TIndexUse::Stopped:
            stopped = true;
            walking = false;
            break;
        case TIndexUse::Walk:
            break;
        case TIndexUse::Ready:
            leaveStart();
            if (byIndex(dataSet->GetBookmark()))
                walking = false;
            break;
        }
    }
    if (walking) {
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
        // Back where it started, as the editor was loaded there (also when the index let the
        // walk enter no record), so the result does not depend on the index.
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
        // The loop is one walk: timed, shown and stopped by Escape as a whole, its writes
        // grouped.
        TSearchWalk walk(Control ? DataSetOf(Control) : nullptr);
        TWriteBatch batch(Control ? DataSetOf(Control) : nullptr);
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
