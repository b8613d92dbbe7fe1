/*
 * Keeps a sliding window of record buffers over a cursor that driver hooks supply (InternalOpen,
 * GetRecord, InternalPost and others). It moves through that window, edits, inserts, posts and
 * deletes records, and tells attached data sources of each change through DataEvent. Opening runs
 * OpenCursor, which opens the driver and creates and binds fields to buffer slots, and then fills
 * the window. Moves fetch records at one end and drop them at the other, while posts and deletes
 * re-read the window around the current record with ResyncBuffers. State shared across calls
 * includes m_state, m_active (index of the current record in m_buffers), m_insertedAt, m_original
 * (values as read) and the count and record-number caches. A process-wide post origin and conflict
 * handler decide whether a failed post is offered for resolution, and with VYN_CHECK_INVARIANTS
 * defined the operations that use the exit macro check the window's rules as they return.
 */
#include "platform/db/DataSet.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/db/DataSource.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#ifdef VYN_CHECK_INVARIANTS
// Checks the window's invariants as the operation ends, however it ends.
#define VYN_CHECK_INVARIANTS_ON_EXIT()                                                             \
    const auto checkOnExit = Finally([this] { VerifyInvariants(); })
#else
// Without invariant checks the macro expands to a no-op expression, so each use still ends with
// its own semicolon.
#define VYN_CHECK_INVARIANTS_ON_EXIT() static_cast<void>(0)
#endif

namespace vyn {

// --- Who asked for a post, and what a conflict becomes ----------------------------------------

namespace {

// Kind of caller for the post now running: poCode until a TPostOrigin scope changes it, and Post
// hands conflicts to the handler only when it is poUser.
TPostOriginKind g_postOrigin = poCode;

// A function-local static, so the handler exists on first use regardless of static initialization
// order; it stays empty until SetPostConflictHandler assigns one, and Post checks for that before
// calling it.
TPostConflictHandler& ConflictHandler()
{
    static TPostConflictHandler handler;
    return handler;
}

} // namespace

// Scoped switch of the post origin: the constructor saves the current kind and installs Kind, and
// the destructor puts the saved one back, so nested scopes unwind in reverse order.
TPostOrigin::TPostOrigin(TPostOriginKind Kind) : m_saved(g_postOrigin)
{
    g_postOrigin = Kind;
}

TPostOrigin::~TPostOrigin()
{
    g_postOrigin = m_saved;
}

TPostOriginKind TPostOrigin::Current()
{
    return g_postOrigin;
}

// Assigning an empty handler turns conflict resolution off: Post then rethrows every conflict it
// meets.
void SetPostConflictHandler(TPostConflictHandler Handler)
{
    ConflictHandler() = std::move(Handler);
}

// Registers the Active property and the event members by name for the type information system; the
// table is built on the first call and shared by every later one.
const TClassInfo& TDataSet::StaticClassInfo()
{
    using C = TDataSet;
    static const TClassInfo info = TClassBuilder<C>("TDataSet")
                                       .Property("Active", &C::Active, &C::SetActive)
                                       .Member("BeforeOpen", &C::BeforeOpen)
                                       .Member("AfterOpen", &C::AfterOpen)
                                       .Member("BeforeClose", &C::BeforeClose)
                                       .Member("AfterClose", &C::AfterClose)
                                       .Member("BeforeInsert", &C::BeforeInsert)
                                       .Member("AfterInsert", &C::AfterInsert)
                                       .Member("BeforeEdit", &C::BeforeEdit)
                                       .Member("AfterEdit", &C::AfterEdit)
                                       .Member("BeforePost", &C::BeforePost)
                                       .Member("AfterPost", &C::AfterPost)
                                       .Member("BeforeCancel", &C::BeforeCancel)
                                       .Member("AfterCancel", &C::AfterCancel)
                                       .Member("BeforeDelete", &C::BeforeDelete)
                                       .Member("AfterDelete", &C::AfterDelete)
                                       .Member("BeforeScroll", &C::BeforeScroll)
                                       .Member("AfterScroll", &C::AfterScroll)
                                       .Member("OnNewRecord", &C::OnNewRecord)
                                       .Member("OnCalcFields", &C::OnCalcFields)
                                       .Build();
    return info;
}

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet()
{
    // Closing here would call a driver hook of a class that is already gone; drivers close
    // in their own destructors. What is left is to let go of fields and sources.
    m_state = dsInactive;
    // Lookup links are cleared before the data sources they point to, here as in CloseCursor and
    // WatchLookupDataSets.
    m_lookupLinks.clear();
    m_lookupSources.clear();
    m_buffers.clear();
    // Iterates over a copy, so the loop is unaffected if detaching a source changes m_dataSources.
    for (TDataSource* s : std::vector<TDataSource*>(m_dataSources))
        s->SetDataSet(nullptr);
    // Dynamic fields are deleted, while the remaining persistent fields are only unlinked from
    // this dataset, not deleted.
    DestroyDynamicFields();
    for (TField* f : std::vector<TField*>(m_fields))
        f->m_dataSet = nullptr;
    m_fields.clear();
}

// When a field bound to this dataset is being removed, it is taken out of the field list so no
// dangling pointer stays in m_fields; fields of other datasets are ignored.
void TDataSet::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (auto* f = dynamic_cast<TField*>(AComponent); f && f->m_dataSet == this)
            RemoveField(f);
    }
}

// A field given this dataset as parent attaches itself through its own SetDataSet.
void TDataSet::AdoptChild(TComponent* Child)
{
    if (auto* f = dynamic_cast<TField*>(Child))
        f->SetDataSet(this);
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    // SetActive(true) during loading only sets m_pendingOpen; the open happens here once loading
    // has finished.
    if (m_pendingOpen) {
        m_pendingOpen = false;
        Open();
    }
}

// --- Fields ----------------------------------------------------------------------------------

void TDataSet::AddField(TField* Field)
{
    m_fields.push_back(Field);
    Field->m_dataSet = this;
    // A field owned by another component asks for a free notification, so Notification removes it
    // from this list when it is destroyed.
    if (Field->Owner() != this)
        Field->FreeNotification(this);
    DataEvent(deFieldListChange, 0);
}

void TDataSet::RemoveField(TField* Field)
{
    auto it = std::find(m_fields.begin(), m_fields.end(), Field);
    if (it == m_fields.end())
        return;
    // The record buffers are laid out for the fields as they were: close first.
    if (Active()) {
        // During destruction no close events run: the state just drops to inactive and the cursor
        // closes.
        if (ComponentState().Contains(csDestroying)) {
            SetState(dsInactive);
            CloseCursor();
        } else {
            Close();
        }
        // Closing destroys dynamic fields (CloseCursor calls DestroyDynamicFields), so the field
        // is searched for again; if it was one of those, it is already gone and deleted.
        it = std::find(m_fields.begin(), m_fields.end(), Field);
        if (it == m_fields.end())
            return;
    }
    m_fields.erase(it);
    Field->m_dataSet = nullptr;
    // Slot -1 marks the field as bound to no buffer slot, so GetFieldValue gives it Null.
    Field->m_slot = -1;
    // Also dropped from the dynamic list, so a later DestroyDynamicFields does not delete a field
    // no longer listed here.
    m_dynamicFields.erase(std::remove(m_dynamicFields.begin(), m_dynamicFields.end(), Field),
                          m_dynamicFields.end());
    if (!ComponentState().Contains(csDestroying))
        DataEvent(deFieldListChange, 0);
}

TField* TDataSet::Fields(int Index) const
{
    // A bad index ends in a not-found DatabaseError rather than a read outside m_fields.
    if (Index < 0 || Index >= FieldCount())
        DatabaseError(dekNotFound,
                      QCoreApplication::translate("vyn::DB", "Field index out of range"), this);
    return m_fields[size_t(Index)];
}

TField* TDataSet::FindField(const QString& FieldName) const
{
    // Linear, case-insensitive search; with duplicate names the first in list order wins, and no
    // match gives nullptr.
    for (TField* f : m_fields)
        if (f->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& FieldName) const
{
    // Same search as FindField, but a missing name ends in a not-found DatabaseError instead of
    // nullptr.
    if (TField* f = FindField(FieldName))
        return f;
    DatabaseError(dekNotFound,
                  QCoreApplication::translate("vyn::DB", "Field '%1' not found").arg(FieldName),
                  this);
}

int TDataSet::IndexOfField(const TField* Field) const
{
    auto it = std::find(m_fields.begin(), m_fields.end(), Field);
    return it == m_fields.end() ? -1 : int(it - m_fields.begin());
}

bool TDataSet::HasPersistentFields() const
{
    // Counts on every dynamic field also being in m_fields: for example, 5 fields of which 3 are
    // dynamic gives true, and 3 of 3 gives false.
    return m_fields.size() > m_dynamicFields.size();
}

void TDataSet::CreateDynamicFields()
{
    // One field per field def, of the class DefaultFieldClass picks for its type and with no
    // owner. Each is listed in both m_fields and m_dynamicFields, so CloseCursor destroys exactly
    // these later. Size is copied only for strings, and auto-increment fields become read-only.
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const TFieldDef& def = m_fieldDefs.Items(i);
        TComponent* made = DefaultFieldClass(def.DataType).Create(nullptr);
        auto* field = static_cast<TField*>(made);
        field->m_fieldName = def.Name;
        field->m_dataType = def.DataType;
        if (def.DataType == ftString)
            field->m_size = def.Size;
        field->m_required = def.Required;
        if (def.DataType == ftAutoInc)
            field->m_readOnly = true;
        m_dynamicFields.push_back(field);
        m_fields.push_back(field);
        field->m_dataSet = this;
    }
}

void TDataSet::DestroyDynamicFields()
{
    std::vector<TField*> dynamic;
    // Swapping the list out first leaves m_dynamicFields empty while each field is removed from
    // m_fields and deleted.
    dynamic.swap(m_dynamicFields);
    for (TField* f : dynamic) {
        m_fields.erase(std::remove(m_fields.begin(), m_fields.end(), f), m_fields.end());
        f->m_dataSet = nullptr;
        delete f;
    }
}

void TDataSet::BindFields()
{
    // Gives each field its buffer slot. Data fields take the index of their field def; calculated
    // and lookup fields take slots after all defs, in field order. With 4 defs and fields [lookup,
    // data at def 1, calc], the slots are 4, 1, 5. A data field with no matching def ends in a
    // not-found error.
    int calc = 0;
    for (TField* f : m_fields) {
        if (f->m_fieldKind == fkData) {
            const int i = m_fieldDefs.IndexOf(f->m_fieldName);
            if (i < 0)
                DatabaseError(dekNotFound,
                              QCoreApplication::translate("vyn::DB", "Field '%1' not found")
                                  .arg(f->m_fieldName),
                              this);
            const TFieldDef& def = m_fieldDefs.Items(i);
            f->m_fieldNo = def.FieldNo;
            f->m_slot = i;
            // A string field holds what its column holds.
            if (def.DataType == ftString)
                f->m_size = def.Size;
        } else {
            f->m_fieldNo = 0;
            f->m_slot = m_fieldDefs.Count() + calc++;
        }
    }
}

int TDataSet::SlotCount() const
{
    // Buffer width is one slot per field def plus one per non-data field, the same layout
    // BindFields assigns.
    int calc = 0;
    for (TField* f : m_fields)
        if (f->m_fieldKind != fkData)
            ++calc;
    return m_fieldDefs.Count() + calc;
}

// --- Opening and closing ---------------------------------------------------------------------

void TDataSet::SetActive(bool Value)
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    // While the component loads, only the requested value is kept; Loaded opens the dataset later.
    if (ComponentState().Contains(csLoading)) {
        m_pendingOpen = Value;
        return;
    }
    // m_opening makes calls that arrive while OpenCursor runs return at once.
    if (Value == Active() || m_opening)
        return;
    // Counts and record numbers from before are stale in either direction.
    InvalidateCounts();
    if (Value) {
        DoBeforeOpen();
        m_opening = true;
        // Clears m_opening if OpenCursor throws; on success the guard is dismissed and the flag
        // cleared by hand.
        auto done = Finally([this] { m_opening = false; });
        OpenCursor();
        m_bof = true;
        done.Dismiss();
        m_opening = false;
        {
            // A first fetch that fails (a damaged page, a query whose first row raises) leaves
            // the dataset closed, as if it had never opened: no close events, no state.
            auto failed = Finally([this] {
                m_state = dsInactive;
                m_modified = false;
                CloseCursor();
                DataEvent(deUpdateState, 0);
            });
            SetState(dsBrowse);
            InternalFirst();
            // Fills the window forward from the first record, up to m_bufferCount buffers.
            while (int(m_buffers.size()) < m_bufferCount && FetchNext()) {
            }
            m_active = 0;
            m_bof = true;
            // An empty result leaves both bof and eof set.
            m_eof = m_buffers.empty();
            DataEvent(deDataSetChange, 0);
            failed.Dismiss();
        }
        DoAfterOpen();
        // AfterScroll fires only when there is a current record.
        if (!m_buffers.empty())
            DoAfterScroll();
    } else {
        // Close runs BeforeClose, moves to inactive (sending the state event), frees cursor,
        // fields and buffers, then runs AfterClose.
        DoBeforeClose();
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void TDataSet::OpenCursor()
{
    // The driver opens before fields are created and bound, because both of those steps read
    // m_fieldDefs.
    InternalOpen();
    // Whatever fails from here leaves the dataset closed.
    auto undo = Finally([this] {
        DestroyDynamicFields();
        InternalClose();
    });
    // Dynamic fields are made only when no field at all exists; a single persistent field
    // suppresses them.
    if (m_fields.empty())
        CreateDynamicFields();
    BindFields();
    // The undo covers only field creation and binding; sizing the window and watching lookup
    // datasets run after it is dismissed.
    undo.Dismiss();
    UpdateBufferCount();
    WatchLookupDataSets();
}

namespace {

// Tells a dataset that one of its lookup datasets changed its data.
class LookupLink : public TDataLink
{
public:
    // Whole-dataset and record changes call back, while scrolls in the watched dataset are
    // ignored.
    explicit LookupLink(std::function<void()> changed) : m_changed(std::move(changed)) {}

protected:
    void DataSetChanged() override { m_changed(); }
    void RecordChanged(TField*) override { m_changed(); }
    void DataSetScrolled(int) override {}

private:
    std::function<void()> m_changed;
};

} // namespace

void TDataSet::WatchLookupDataSets()
{
    // Earlier links go first, so reopening does not double them. One private source and link is
    // made per distinct lookup dataset, however many fields use it.
    m_lookupLinks.clear();
    m_lookupSources.clear();
    std::vector<TDataSet*> watched;
    for (TField* f : m_fields) {
        if (f->m_fieldKind != fkLookup || !f->m_lookupDataSet ||
            std::find(watched.begin(), watched.end(), f->m_lookupDataSet) != watched.end())
            continue;
        watched.push_back(f->m_lookupDataSet);
        auto source = std::make_unique<TDataSource>(nullptr);
        source->SetDataSet(f->m_lookupDataSet);
        auto link = std::make_unique<LookupLink>([this] { LookupDataChanged(); });
        link->SetDataSource(source.get());
        m_lookupSources.push_back(std::move(source));
        m_lookupLinks.push_back(std::move(link));
    }
}

void TDataSet::LookupDataChanged()
{
    // m_lookupRefreshing stops a nested refresh, and only a browsing dataset recalculates. Every
    // buffered record gets its calculated and lookup values again, followed by one change event.
    if (m_lookupRefreshing || m_state != dsBrowse)
        return;
    m_lookupRefreshing = true;
    auto done = Finally([this] { m_lookupRefreshing = false; });
    for (TRecordBuffer& b : m_buffers)
        CalculateFields(b);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::CloseCursor()
{
    // Teardown order: lookup links, buffers, values as read, insert position, driver cursor, then
    // dynamic fields. bof and eof are both set, as for an empty dataset.
    m_lookupLinks.clear();
    m_lookupSources.clear();
    ClearBuffers();
    m_original.clear();
    m_insertedAt = -1;
    InternalClose();
    DestroyDynamicFields();
    m_bof = m_eof = true;
}

// --- Buffers ---------------------------------------------------------------------------------

void TDataSet::ClearBuffers()
{
    // m_active returns to 0, which the invariants require for an empty window.
    m_buffers.clear();
    m_active = 0;
}

void TDataSet::LoadDeferred(const TRecordBuffer& Buffer) const
{
    // Deferred is a bit mask of slots not read yet; any set bit has the driver hook load them. The
    // const_casts let const readers such as GetFieldValue fill a buffer lazily.
    if (Buffer.Deferred)
        const_cast<TDataSet*>(this)->InternalLoadDeferred(const_cast<TRecordBuffer&>(Buffer));
}

void TDataSet::CalculateFields(TRecordBuffer& Buffer)
{
    // Sizes the buffer to every slot before anything is written. When non-data slots exist, it
    // loads deferred values, nulls those slots, fills lookups by key, and runs OnCalcFields.
    Buffer.Values.resize(size_t(SlotCount()));
    // No calculated or lookup fields means nothing more to do.
    if (SlotCount() == m_fieldDefs.Count())
        return;
    LoadDeferred(Buffer);
    for (size_t i = size_t(m_fieldDefs.Count()); i < Buffer.Values.size(); ++i)
        Buffer.Values[i] = Variant(Null);
    for (TField* f : m_fields) {
        // Only active lookup datasets are asked; an inactive or missing one leaves the slot Null.
        if (f->m_fieldKind != fkLookup || !f->m_lookupDataSet || !f->m_lookupDataSet->Active())
            continue;
        std::vector<Variant> keys;
        bool complete = true;
        // Key field names are split at ';' and trimmed. For example, "A; B" looks up with the
        // values of A and B. If any key field is unknown, unbound or empty, the slot stays Null.
        for (const QString& name : f->m_keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            TField* k = FindField(name.trimmed());
            if (!k || k->m_slot < 0 || Buffer.Values[size_t(k->m_slot)].IsEmpty()) {
                complete = false;
                break;
            }
            keys.push_back(Buffer.Values[size_t(k->m_slot)]);
        }
        if (complete && !keys.empty())
            Buffer.Values[size_t(f->m_slot)] =
                f->m_lookupDataSet->Lookup(f->m_lookupKeyFields, keys, f->m_lookupResultField);
    }
    if (!OnCalcFields.Assigned())
        return;
    // dsCalcFields makes ActiveBuffer return this buffer and lets SetFieldValue accept writes to
    // non-data fields while the handler runs.
    const TDataSetState saved = m_state;
    m_calcBuffer = &Buffer;
    m_state = dsCalcFields;
    // State and calc buffer are restored even if the handler throws.
    auto restore = Finally([this, saved] {
        m_state = saved;
        m_calcBuffer = nullptr;
    });
    DoOnCalcFields();
}

bool TDataSet::FetchNext()
{
    // The storage of the record that leaves the window is used again for the next one.
    TRecordBuffer rec = std::move(m_spare);
    // The driver cursor goes to the last buffered record so that gmNext yields the one after the
    // window.
    if (!m_buffers.empty())
        InternalSetToRecord(m_buffers.back());
    if (GetRecord(rec, gmNext) != grOK) {
        // The unused buffer goes back to m_spare for the next call.
        m_spare = std::move(rec);
        return false;
    }
    CalculateFields(rec);
    // When the window is full, its first record leaves, that storage becomes the spare, and
    // m_active drops by one to keep pointing at the same record. With 3 buffers holding records
    // 1..3 and active 1, the window becomes 2..4 with active 0.
    if (int(m_buffers.size()) >= m_bufferCount) {
        m_spare = std::move(m_buffers.front());
        m_buffers.erase(m_buffers.begin());
        --m_active;
    }
    m_buffers.push_back(std::move(rec));
    return true;
}

// Mirrors FetchNext at the front: the cursor goes to the first buffered record and gmPrior reads
// the one before. A full window drops its last record, and m_active grows by one because every
// index shifts. No spare buffer is reused here.
bool TDataSet::FetchPrior()
{
    TRecordBuffer rec;
    if (!m_buffers.empty())
        InternalSetToRecord(m_buffers.front());
    if (GetRecord(rec, gmPrior) != grOK)
        return false;
    CalculateFields(rec);
    if (int(m_buffers.size()) >= m_bufferCount)
        m_buffers.pop_back();
    m_buffers.insert(m_buffers.begin(), std::move(rec));
    ++m_active;
    return true;
}

// With the current record alone in the window: fetch up to `before` records before it, then
// fill the window with the records after it, then with more before it.
void TDataSet::FillWindow(int before)
{
    // With m_bufferCount 5 and before 2 at record 10 of 100, records 9 and 8 are fetched, then 11
    // and 12. Near the end, records missing after the current one are made up with more before it.
    for (int i = 0; i < before && int(m_buffers.size()) < m_bufferCount; ++i)
        if (!FetchPrior())
            break;
    while (int(m_buffers.size()) < m_bufferCount && FetchNext()) {
    }
    while (int(m_buffers.size()) < m_bufferCount && FetchPrior()) {
    }
}

TRecordBuffer* TDataSet::ActiveBuffer()
{
    // While OnCalcFields runs, values come from the buffer being calculated rather than the
    // current record; an empty window gives nullptr.
    if (m_state == dsCalcFields)
        return m_calcBuffer;
    if (m_buffers.empty())
        return nullptr;
    return &m_buffers[size_t(m_active)];
}

const TRecordBuffer* TDataSet::ActiveBuffer() const
{
    return const_cast<TDataSet*>(this)->ActiveBuffer();
}

void TDataSet::SetBufferCount(int Value)
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    // The window always holds at least one buffer.
    Value = std::max(1, Value);
    if (Value == m_bufferCount)
        return;
    m_bufferCount = Value;
    // While a record is edited the window stays; the next re-read sizes it.
    if (!Active() || m_buffers.empty() || m_state == dsEdit || m_state == dsInsert)
        return;
    // Shrink from the far end first so the current record stays in the window.
    while (int(m_buffers.size()) > m_bufferCount) {
        // The side with more records beyond the current one is trimmed first, and ties trim the
        // end. With size 5, active 1 and limit 3: 3 after is at least 1 before, so two records are
        // popped from the end, leaving active 1.
        if (int(m_buffers.size()) - 1 - m_active >= m_active) {
            m_buffers.pop_back();
        } else {
            m_buffers.erase(m_buffers.begin());
            --m_active;
        }
    }
    // Growth fetches new records only while browsing; other states keep the smaller window.
    if (m_state == dsBrowse) {
        while (int(m_buffers.size()) < m_bufferCount && FetchNext()) {
        }
        while (int(m_buffers.size()) < m_bufferCount && FetchPrior()) {
        }
        // Fetching moved the driver cursor, so it goes back to the current record.
        UpdateCursorPos();
    }
    DataEvent(deLayoutChange, 0);
}

void TDataSet::UpdateBufferCount()
{
    // Window size is the largest BufferCount any link of any attached source asks for, and at
    // least 1.
    int wanted = 1;
    for (TDataSource* s : m_dataSources)
        for (TDataLink* l : s->m_dataLinks)
            wanted = std::max(wanted, l->BufferCount());
    SetBufferCount(wanted);
}

void TDataSet::UpdateCursorPos()
{
    // Many operations call this before driver hooks so the driver cursor stands on the current
    // record.
    if (!m_buffers.empty())
        InternalSetToRecord(m_buffers[size_t(m_active)]);
}

void TDataSet::Resync(TResyncMode Mode)
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    ResyncBuffers(Mode);
    DataEvent(deDataSetChange, 0);
}

bool TDataSet::ResyncBuffers(TResyncMode Mode)
{
    // The record may stand elsewhere now: its position is counted again when asked, from the
    // one it leaves.
    if (m_recNoCache > 0 && m_active >= 0 && size_t(m_active) < m_buffers.size() &&
        !m_buffers[size_t(m_active)].Key.isEmpty()) {
        // If record number 7 is known for key K, the anchor K/7 is kept so RecNo can count from it
        // with InternalRecNoFrom instead of from the start.
        m_recNoAnchor = m_buffers[size_t(m_active)].Key;
        m_recNoAnchorNo = m_recNoCache;
    }
    m_recNoCache = -1;
    TRecordBuffer rec;
    const int oldActive = m_active;
    // gmCurrent re-reads the record at the driver cursor. If it is gone, rmExact makes that an
    // error; otherwise the next record, or failing that the prior one, takes its place.
    TGetResult r = GetRecord(rec, gmCurrent);
    const bool found = r == grOK;
    if (!found) {
        if (Mode.Contains(rmExact))
            DatabaseError(dekNotFound, QCoreApplication::translate("vyn::DB", "Record not found"),
                          this);
        r = GetRecord(rec, gmNext);
        if (r != grOK)
            r = GetRecord(rec, gmPrior);
    }
    ClearBuffers();
    // No record at all leaves an empty window with both bof and eof.
    if (r != grOK) {
        m_bof = m_eof = true;
        return false;
    }
    CalculateFields(rec);
    m_buffers.push_back(std::move(rec));
    m_active = 0;
    // The window is rebuilt around this one record. With rmCenter, half the window goes before it
    // (5 buffers gives 2); otherwise as many go before as did before, so the record keeps its row
    // where possible.
    FillWindow(Mode.Contains(rmCenter) ? (m_bufferCount - 1) / 2 : oldActive);
    m_bof = m_eof = false;
    // Returns whether the original record itself was found, not a neighbour.
    return found;
}

namespace {

// Whether slot i of two buffers holds the same value; one not read yet (deferred) counts as
// changed unless neither was read.
bool SameSlot(const TRecordBuffer& a, const TRecordBuffer& b, size_t i)
{
    // Only the first 64 slots can be marked deferred; higher slots are always compared by value.
    const bool da = i < 64 && ((a.Deferred >> i) & 1);
    const bool db = i < 64 && ((b.Deferred >> i) & 1);
    if (da || db)
        return da && db;
    return i < a.Values.size() && i < b.Values.size() && a.Values[i] == b.Values[i];
}

} // namespace

bool TDataSet::RereadWindow()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    // Nothing happens while editing or while controls are disabled; the method returns false at
    // once.
    if (m_state != dsBrowse || m_disableCount > 0)
        return false;
    // A full copy of the window, taken before the refresh, to compare against afterwards.
    const std::vector<TRecordBuffer> before = m_buffers;
    const int activeBefore = m_active;
    const int countBefore = m_countCache;
    UpdateCursorPos();
    InternalRefresh();
    InvalidateCounts();
    // same means the current record was found again and a window existed before.
    const bool same = ResyncBuffers({}) && !before.empty();

    // A change in window size, position, any key, or a value read on both sides counts as changed.
    bool changed = before.size() != m_buffers.size() || activeBefore != m_active;
    for (size_t r = 0; !changed && r < before.size(); ++r) {
        const TRecordBuffer& a = before[r];
        const TRecordBuffer& b = m_buffers[r];
        changed = a.Key != b.Key;
        // Rows the controls do not show in full may hold values not read yet on either side.
        for (size_t i = 0; !changed && i < a.Values.size(); ++i)
            changed = !SameSlot(a, b, i) && !(i < 64 && (((a.Deferred | b.Deferred) >> i) & 1));
    }
    std::vector<bool> changedSlots;
    // For the current record, a per-slot change map is built in which a slot deferred on one side
    // only counts as changed. KeptByReread reads this map during the event.
    if (same) {
        const TRecordBuffer& a = before[size_t(activeBefore)];
        const TRecordBuffer& b = m_buffers[size_t(m_active)];
        changedSlots.resize(std::max(a.Values.size(), b.Values.size()));
        for (size_t i = 0; i < changedSlots.size(); ++i) {
            changedSlots[i] = !SameSlot(a, b, i);
            changed = changed || changedSlots[i];
        }
    }
    // Records added or removed beyond the window move a grid's scroll bar.
    if (!changed && countBefore >= 0 && IsSequenced())
        changed = RecordCount() != countBefore;
    if (!changed)
        return false;
    {
        // While the event runs, these members let KeptByReread tell controls which fields kept
        // their value; the Finally resets them even if a handler throws.
        m_rereading = true;
        m_rereadSame = same;
        m_rereadChanged = std::move(changedSlots);
        auto done = Finally([this] {
            m_rereading = false;
            m_rereadChanged.clear();
        });
        DataEvent(deDataSetChange, 0);
    }
    // Only a lost current record means the position moved, so only then does AfterScroll fire.
    if (!same)
        DoAfterScroll();
    return true;
}

bool TDataSet::KeptByReread(const TField* Field) const
{
    // True only inside RereadWindow's change event, when the current record was found again and
    // this field's slot kept its value.
    return m_rereading && m_rereadSame && Field && Field->m_slot >= 0 &&
           size_t(Field->m_slot) < m_rereadChanged.size() &&
           !m_rereadChanged[size_t(Field->m_slot)];
}

// --- Invariants ------------------------------------------------------------------------------

bool TDataSet::InvariantsChecked()
{
#ifdef VYN_CHECK_INVARIANTS
    // Built with VYN_CHECK_INVARIANTS, so the window rules are checked as operations end.
    return true;
#else
    return false;
#endif
}

void TDataSet::InvariantBroken(const char* Invariant, const QString& Detail) const
{
    QString text;
    // Writes the broken rule, the dataset's name (or class name when unnamed), its state and the
    // detail to stderr, flushes it, then ends the process with abort.
    QTextStream(&text) << "vyn: dataset invariant broken: " << Invariant << " ("
                       << (Name().isEmpty() ? ClassName() : Name()) << ", state "
                       << EnumInfo<TDataSetState>().Name(int(m_state)) << "): " << Detail;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

void TDataSet::VerifyInvariants() const
{
    // They hold for an open dataset: one that opens or closes is between states.
    if (Active())
        CheckInvariants();
}

void TDataSet::CheckInvariants() const
{
    // Rules checked: m_active lies inside the window (0 if empty); m_insertedAt is set exactly in
    // dsInsert, equals m_active and marks a keyless buffer flagged new. m_original is as wide as
    // the current record in dsEdit and empty otherwise, and every other buffer has a key and no
    // new flag.
    const int size = int(m_buffers.size());
    const char* inside = "active record inside the window";
    if (size == 0 ? m_active != 0 : (m_active < 0 || m_active >= size))
        InvariantBroken(
            inside, QStringLiteral("active record %1 of a window of %2").arg(m_active).arg(size));

    const char* insert = "insert position <-> insert state";
    if ((m_state == dsInsert) != (m_insertedAt >= 0))
        InvariantBroken(insert, QStringLiteral("insert position %1").arg(m_insertedAt));
    if (m_insertedAt >= 0) {
        if (m_insertedAt != m_active || m_insertedAt >= size)
            InvariantBroken(insert, QStringLiteral("insert position %1, active record %2 of %3")
                                        .arg(m_insertedAt)
                                        .arg(m_active)
                                        .arg(size));
        const TRecordBuffer& b = m_buffers[size_t(m_insertedAt)];
        if ((b.Flag != bfInserted && b.Flag != bfEOF) || !b.Key.isEmpty())
            InvariantBroken(insert,
                            QStringLiteral("the new record is flagged %1 and has %2 key")
                                .arg(EnumInfo<TBookmarkFlag>().Name(int(b.Flag)),
                                     b.Key.isEmpty() ? QStringLiteral("no") : QStringLiteral("a")));
    }
    const bool editing = m_state == dsEdit;
    if (editing && size == 0)
        InvariantBroken(inside, QStringLiteral("editing without a record"));
    if (editing ? m_original.size() != m_buffers[size_t(m_active)].Values.size()
                : !m_original.empty())
        InvariantBroken(
            insert,
            QStringLiteral("%1 values as read kept beside the record").arg(m_original.size()));

    for (int i = 0; i < size; ++i) {
        if (i == m_insertedAt)
            continue;
        const TRecordBuffer& b = m_buffers[size_t(i)];
        if (b.Flag == bfInserted || b.Flag == bfEOF)
            InvariantBroken(insert, QStringLiteral("record %1 of the window is flagged new, the "
                                                   "insert position is %2")
                                        .arg(i)
                                        .arg(m_insertedAt));
        if (b.Key.isEmpty())
            InvariantBroken("bookmark <-> cursor",
                            QStringLiteral("stored record %1 of the window has no key").arg(i));
    }
}

// --- Moves -----------------------------------------------------------------------------------

void TDataSet::First()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    InternalFirst();
    // Fills forward from the start of the table.
    while (int(m_buffers.size()) < m_bufferCount && FetchNext()) {
    }
    m_active = 0;
    m_bof = true;
    m_eof = m_buffers.empty();
    if (!m_buffers.empty()) {
        // The first record is number 1 at no cost; for an empty window RecNo returns -1 anyway.
        m_recNoCache = 1;
    }
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::TrackRecNo(int Moved)
{
    // Keeps a known record number current by the distance actually moved, so 10 after moving -3
    // becomes 7; an unknown number (-1) stays unknown.
    if (m_recNoCache > 0 && !m_buffers.empty())
        m_recNoCache += Moved;
}

void TDataSet::Last()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    InternalLast();
    TRecordBuffer rec;
    // After InternalLast, gmPrior reads the last record and the window fills backwards, so the
    // last record is the final buffer and current.
    if (GetRecord(rec, gmPrior) == grOK) {
        CalculateFields(rec);
        m_buffers.push_back(std::move(rec));
        while (int(m_buffers.size()) < m_bufferCount && FetchPrior()) {
        }
    }
    m_active = std::max(0, int(m_buffers.size()) - 1);
    m_eof = true;
    m_bof = m_buffers.empty();
    // The last record's number equals the count when that is cached; otherwise RecNo counts it
    // when asked.
    if (!m_buffers.empty() && m_countCache >= 0) {
        m_recNoCache = m_countCache;
    } else {
        m_recNoCache = -1;
    }
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::MoveBy(int Distance)
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    CheckBrowseMode();
    // With nothing buffered, the window is at both ends and nothing moves.
    if (Distance == 0 || m_buffers.empty()) {
        if (m_buffers.empty()) {
            m_bof = m_eof = true;
        }
        return 0;
    }
    // BeforeScroll fires even when the move below is refused at an end, which then returns 0
    // without AfterScroll.
    DoBeforeScroll();
    if ((Distance > 0 && m_eof) || (Distance < 0 && m_bof))
        return 0;
    m_bof = m_eof = false;
    int moved = 0;
    // Steps inside the window when possible; at its edge, another record is fetched, which slides
    // the window and makes the edge buffer current. Running out sets eof or bof and stops. The
    // method returns the distance actually moved, so MoveBy(5) with 2 records left gives 2.
    while (Distance > 0) {
        if (m_active < int(m_buffers.size()) - 1) {
            ++m_active;
        } else if (FetchNext()) {
            m_active = int(m_buffers.size()) - 1;
        } else {
            m_eof = true;
            break;
        }
        --Distance;
        ++moved;
    }
    while (Distance < 0) {
        if (m_active > 0) {
            --m_active;
        } else if (FetchPrior()) {
            m_active = 0;
        } else {
            m_bof = true;
            break;
        }
        ++Distance;
        --moved;
    }
    // Fetching moved the driver cursor, so it returns to the current record before the events.
    UpdateCursorPos();
    TrackRecNo(moved);
    DataEvent(deDataSetScroll, moved);
    DoAfterScroll();
    return moved;
}

int TDataSet::RecordCount() const
{
    CheckActive();
    // Counted once by the driver hook and cached until InvalidateCounts, even though this method
    // is const.
    if (m_countCache < 0)
        m_countCache = InternalRecordCount();
    return m_countCache;
}

int TDataSet::RecNo() const
{
    // RecNo is -1 while closed, empty or inserting. Otherwise it is the cached number, or a count
    // from the anchor ResyncBuffers left, or a count from scratch by InternalRecNo.
    if (!Active() || m_buffers.empty() || m_state == dsInsert)
        return -1;
    const TBookmark& key = m_buffers[size_t(m_active)].Key;
    if (m_recNoCache < 0 && m_recNoAnchorNo > 0)
        m_recNoCache = InternalRecNoFrom(m_recNoAnchor, m_recNoAnchorNo, key);
    if (m_recNoCache < 0)
        m_recNoCache = InternalRecNo(key);
    return m_recNoCache;
}

void TDataSet::InvalidateCounts() const
{
    // -1 means unknown for both caches; dropping the anchor too makes RecNo count from scratch.
    m_countCache = -1;
    m_recNoCache = -1;
    m_recNoAnchor.clear();
    m_recNoAnchorNo = -1;
}

void TDataSet::DoBeforeScroll()
{
    BeforeScroll(this);
}

void TDataSet::DoAfterScroll()
{
    AfterScroll(this);
}

// --- Editing ---------------------------------------------------------------------------------

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(dekState,
                      QCoreApplication::translate(
                          "vyn::DB", "Cannot perform this operation on a closed dataset"),
                      this);
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError(dekState,
                      QCoreApplication::translate(
                          "vyn::DB", "Cannot perform this operation on an open dataset"),
                      this);
}

void TDataSet::CheckBrowseState() const
{
    // Requires an open dataset in plain browse state; unlike CheckBrowseMode, it does not post or
    // cancel a pending edit.
    CheckActive();
    if (m_state != dsBrowse)
        DatabaseError(dekState,
                      QCoreApplication::translate("vyn::DB", "Dataset is in edit or insert mode"),
                      this);
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        DatabaseError(dekReadOnly,
                      QCoreApplication::translate("vyn::DB", "Cannot modify a read-only dataset"),
                      this);
}

void TDataSet::SetState(TDataSetState Value)
{
    // Setting the same state does nothing, not even clearing m_modified; each real change clears
    // it and sends deUpdateState.
    if (m_state == Value)
        return;
    m_state = Value;
    m_modified = false;
    DataEvent(deUpdateState, 0);
}

void TDataSet::InternalInitRecord(TRecordBuffer& Buffer)
{
    // A new record has no key, every slot Null and nothing deferred.
    Buffer.Key.clear();
    Buffer.Values.assign(size_t(SlotCount()), Variant(Null));
    Buffer.Deferred = 0;
}

void TDataSet::Edit()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    // Already editing or inserting, so there is nothing to do.
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    CheckActive();
    // Editing an empty dataset inserts a record instead.
    if (m_buffers.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    TRecordBuffer& buf = m_buffers[size_t(m_active)];
    // After the driver hook, deferred values are loaded and calculated fields refreshed, so
    // m_original holds the complete values as read. Cancel puts that copy back and Post hands it
    // to InternalPost.
    InternalEdit(buf);
    LoadDeferred(buf);
    CalculateFields(buf);
    m_original = buf.Values;
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::Insert()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    TRecordBuffer rec;
    InternalInitRecord(rec);
    rec.Flag = bfInserted;
    // The new record goes in before the current one, or at index 0 in an empty window.
    const int at = m_buffers.empty() ? 0 : m_active;
    m_buffers.insert(m_buffers.begin() + at, std::move(rec));
    // The window holds one buffer more while inserting, so the record that was current stays.
    if (int(m_buffers.size()) > m_bufferCount + 1)
        m_buffers.pop_back();
    StartInsertedRecord(at);
}

// The new record at window index `at` becomes current: insert state, OnNewRecord, the events.
void TDataSet::StartInsertedRecord(int at)
{
    m_active = at;
    m_insertedAt = at;
    m_original.clear();
    m_bof = m_eof = false;
    SetState(dsInsert);
    {
        // A failing OnNewRecord takes the new record away again, without events.
        auto undo = Finally([this] { DropInsertedRecord(); });
        DoOnNewRecord();
        undo.Dismiss();
    }
    // Values set by OnNewRecord do not mark the record modified, so an untouched new record makes
    // CheckBrowseMode cancel rather than post it.
    m_modified = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Append()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    // The window moves to the end of the table; the new record follows the last one.
    ClearBuffers();
    InternalLast();
    TRecordBuffer last;
    if (GetRecord(last, gmPrior) == grOK) {
        CalculateFields(last);
        m_buffers.push_back(std::move(last));
        // Fills backwards to one less than the window size, leaving room for the new record; with
        // 4 buffers, three stored records precede it.
        while (int(m_buffers.size()) < m_bufferCount - 1 && FetchPrior()) {
        }
        // With a one-buffer window, the single stored record is dropped so the new record stands
        // alone.
        if (int(m_buffers.size()) >= m_bufferCount)
            m_buffers.erase(m_buffers.begin());
    }
    TRecordBuffer rec;
    InternalInitRecord(rec);
    // bfEOF marks a record appended after the last one; DropInsertedRecord uses it to return to
    // the end.
    rec.Flag = bfEOF;
    m_buffers.push_back(std::move(rec));
    StartInsertedRecord(int(m_buffers.size()) - 1);
}

void TDataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert && m_state != dsSetKey)
        DatabaseError(dekState,
                      QCoreApplication::translate("vyn::DB", "Dataset not in edit or insert mode"),
                      this);
    // Links write pending control values into fields; this event reaches the sources even while
    // controls are disabled.
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckRequiredFields()
{
    // Only Null data fields that are required, writable and not auto-increment fail; the first
    // such field in field order gets the focus and is named in the error.
    for (TField* f : m_fields)
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData &&
            f->DataType() != ftAutoInc && f->IsNull()) {
            f->FocusControl();
            DatabaseError(dekRequired,
                          QCoreApplication::translate("vyn::DB", "Field '%1' must have a value")
                              .arg(f->DisplayName()));
        }
}

void TDataSet::Post()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    UpdateRecord();
    // UpdateRecord also accepts dsSetKey, but posting happens only in edit or insert state.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    CheckRequiredFields();
    bool inserting = m_state == dsInsert;
    TRecordBuffer& buf = m_buffers[size_t(m_active)];
    const TBookmark keyBefore = inserting ? TBookmark() : buf.Key;
    // A failed write leaves the record in edit or insert state with every value kept.
    // A conflict the user resolves writes again; a record written again as a new one gets
    // its key and values back when that fails.
    std::optional<TRecordBuffer> beforeReinsert;
    // A conflict or deleted-record error on an edit the user posted goes to ResolveConflict. It
    // returns true to write again, possibly now as an insert, or false when the edit was dropped.
    // Other errors, inserts, non-user origins or a missing handler rethrow.
    for (;;) {
        try {
            InternalPost(buf, m_original, inserting);
            break;
        } catch (const EDatabaseError& e) {
            // A failing re-insert restores the buffer as it stood before, key included, and
            // rethrows.
            if (beforeReinsert) {
                buf = std::move(*beforeReinsert);
                throw;
            }
            if (inserting || (e.Kind() != dekConflict && e.Kind() != dekRecordDeleted) ||
                TPostOrigin::Current() != poUser || !ConflictHandler())
                throw;
            // Copied before ResolveConflict may clear the key and auto-increment values.
            TRecordBuffer saved = buf;
            if (!ResolveConflict(e, inserting))
                return;
            if (inserting)
                beforeReinsert = std::move(saved);
        }
    }
    // A record written where it stood (its key, which holds its place in the order, unchanged)
    // keeps its number and the count: a walk that posts as it goes does not count again.
    const bool samePlace = !inserting && !keyBefore.isEmpty() && buf.Key == keyBefore;
    const int countBefore = m_countCache;
    const int recNoBefore = m_recNoCache;
    if (!samePlace)
        InvalidateCounts();
    buf.Flag = bfCurrent;
    m_original.clear();
    m_insertedAt = -1;
    InternalSetToRecord(buf);
    SetState(dsBrowse);
    // The record is stored: a window that cannot be re-read now (another program holds the
    // table) must not report the post as failed; the posted record stays shown as stored.
    try {
        ResyncBuffers({});
        // The saved count and number come back only if the re-read kept the same record current.
        if (samePlace && !m_buffers.empty() && m_buffers[size_t(m_active)].Key == keyBefore) {
            m_countCache = countBefore;
            m_recNoCache = recNoBefore;
        }
        DataEvent(deDataSetChange, 0);
    } catch (const EDatabaseError&) {
        if (!m_buffers.empty())
            InternalSetToRecord(m_buffers[size_t(m_active)]);
        DataEvent(deDataSetChange, 0);
    }
    DoAfterPost();
}

// The base cannot read the stored version, so ResolveConflict rethrows a conflict as it is; a
// deleted-record error is handled as deleted.
bool TDataSet::InternalReadStored(const TRecordBuffer&, std::vector<Variant>&)
{
    return false;
}

bool TDataSet::ResolveConflict(const EDatabaseError& Error, bool& Inserting)
{
    // Lists the data fields that differ, compared with the stored row if it still exists and
    // otherwise with the values as read. The handler then picks an action, and the method returns
    // true to write again, false when the edit was dropped, or throws.
    TRecordBuffer& buf = m_buffers[size_t(m_active)];
    std::vector<Variant> stored;
    const bool exists = InternalReadStored(buf, stored);
    if (!exists && Error.Kind() == dekConflict)
        throw Error; // the base cannot tell: the conflict as it was
    TPostConflict conflict;
    conflict.DataSet = this;
    conflict.Deleted = !exists;
    for (TField* f : m_fields) {
        if (f->m_fieldKind != fkData || f->m_slot < 0 || size_t(f->m_slot) >= buf.Values.size())
            continue;
        const size_t slot = size_t(f->m_slot);
        // A slot stored as 5 and mine as 7 is listed with Mine 7 and Theirs 5.
        const bool differs =
            exists ? slot >= stored.size() || !(stored[slot] == buf.Values[slot])
                   : slot >= m_original.size() || !(m_original[slot] == buf.Values[slot]);
        if (!differs)
            continue;
        conflict.Fields.push_back(f);
        conflict.Mine.push_back(buf.Values[slot]);
        if (exists)
            conflict.Theirs.push_back(slot < stored.size() ? stored[slot] : Variant(Null));
    }
    // Deleted without a change of mine: every field shows what would be inserted again.
    if (!exists && conflict.Fields.empty())
        for (TField* f : m_fields)
            if (f->m_fieldKind == fkData && f->m_slot >= 0 &&
                size_t(f->m_slot) < buf.Values.size()) {
                conflict.Fields.push_back(f);
                conflict.Mine.push_back(buf.Values[size_t(f->m_slot)]);
            }
    // takeStored makes the stored row the new values-as-read, so the next write is compared
    // against it.
    const auto takeStored = [&] {
        for (size_t i = 0; i < stored.size() && i < m_original.size(); ++i)
            m_original[i] = stored[i];
    };
    // The other user stored what I did: nothing to choose.
    const TConflictAction action =
        exists && conflict.Fields.empty() ? caKeepMine : ConflictHandler()(conflict);
    switch (action) {
    case caKeepMine:
        if (!exists)
            break;
        // Written again over the version shown; a newer one raises the conflict anew.
        takeStored();
        return true;
    // A deleted record has nothing stored to take; both actions cancel and re-read the window.
    case caTakeTheirs:
    case caDropMine:
        if (exists)
            takeStored();
        // My edit is dropped; the window is read again (a deleted record's neighbour shows).
        Cancel();
        UpdateCursorPos();
        Resync({});
        if (!exists)
            DoAfterScroll();
        return false;
    // Only for a deleted record: it is written as a new one, with auto-increment slots Null and no
    // key, and Inserting tells Post to insert.
    case caInsertMine:
        if (exists)
            break;
        // A new record of my values: the engine gives it a new key of its own.
        for (TField* f : m_fields)
            if (f->m_fieldKind == fkData && f->m_dataType == ftAutoInc && f->m_slot >= 0 &&
                size_t(f->m_slot) < buf.Values.size())
                buf.Values[size_t(f->m_slot)] = Variant(Null);
        buf.Key.clear();
        Inserting = true;
        return true;
    case caEdit:
        Abort();
    case caRaise:
        break;
    }
    // Reached by caRaise, after caEdit's Abort, by caKeepMine for a deleted record and by
    // caInsertMine for an existing one; the original error is rethrown.
    throw Error;
}

void TDataSet::Cancel()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    const bool inserting = m_state == dsInsert;
    // A new record is removed, and DropInsertedRecord re-reads the window; an edited one gets
    // m_original back.
    if (inserting) {
        DropInsertedRecord();
    } else {
        if (!m_buffers.empty())
            m_buffers[size_t(m_active)].Values = m_original;
        m_original.clear();
        SetState(dsBrowse);
        DataEvent(deDataSetChange, 0);
    }
    DoAfterCancel();
    // Only dropping an inserted record changes the current record, hence AfterScroll.
    if (inserting)
        DoAfterScroll();
}

void TDataSet::DropInsertedRecord()
{
    bool appended = false;
    // The range check means a call with no insert pending only resets the state.
    if (m_insertedAt >= 0 && m_insertedAt < int(m_buffers.size())) {
        appended = m_buffers[size_t(m_insertedAt)].Flag == bfEOF;
        m_buffers.erase(m_buffers.begin() + m_insertedAt);
    }
    m_insertedAt = -1;
    m_original.clear();
    // Removing the last buffer can leave m_active past the end, so it is clamped to the new last
    // index or 0.
    if (m_active >= int(m_buffers.size()))
        m_active = std::max(0, int(m_buffers.size()) - 1);
    SetState(dsBrowse);
    // Back to the record that was current, or to the end for an appended one.
    if (!m_buffers.empty() && !appended)
        UpdateCursorPos();
    else if (appended)
        InternalLast();
    else
        InternalFirst();
    // Resync rebuilds the window around wherever the cursor was just placed.
    Resync({});
}

void TDataSet::Delete()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    CheckActive();
    // Deleting a record not yet stored just cancels the insert.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_buffers.empty())
        DatabaseError(dekState,
                      QCoreApplication::translate(
                          "vyn::DB", "Cannot perform this operation on an empty dataset"),
                      this);
    DataEvent(deCheckBrowseMode, 0);
    CheckCanModify();
    DoBeforeDelete();
    DoBeforeScroll();
    // Unsaved edits are dropped: the record is deleted as it was read.
    if (m_state == dsEdit)
        m_buffers[size_t(m_active)].Values = m_original;
    // Deleted as read: every value is compared with the stored record first.
    LoadDeferred(m_buffers[size_t(m_active)]);
    const TBookmark deleted = m_buffers[size_t(m_active)].Key;
    InternalDelete(m_buffers[size_t(m_active)]);
    // The record is gone, so the count and number caches are stale.
    InvalidateCounts();
    m_original.clear();
    // The driver cursor goes to the deleted record's place, so Resync finds its next or prior
    // neighbour.
    UpdateCursorPos();
    SetState(dsBrowse);
    // The record is deleted: a window that cannot be re-read now (another program holds the
    // table) must not report the delete as failed; the deleted record just leaves the window.
    try {
        Resync({});
    } catch (const EDatabaseError&) {
        DropFromWindow(deleted);
    }
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::DropFromWindow(const TBookmark& Key)
{
    // Removes the buffer with that key, moving m_active down if it stood before the current one
    // (active 3, key at 1 gives 2), then clamps m_active into the window. A key not found only
    // clamps.
    const auto gone = std::find_if(m_buffers.begin(), m_buffers.end(),
                                   [&Key](const TRecordBuffer& b) { return b.Key == Key; });
    if (gone != m_buffers.end()) {
        if (gone - m_buffers.begin() < m_active)
            --m_active;
        m_buffers.erase(gone);
    }
    m_active = std::clamp(m_active, 0, std::max(0, int(m_buffers.size()) - 1));
    if (m_buffers.empty())
        m_bof = m_eof = true;
    UpdateCursorPos();
    DataEvent(deDataSetChange, 0);
}

void TDataSet::CheckBrowseMode()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    // Ends any pending edit before an operation that needs browse state: it posts if a data field
    // changed and cancels otherwise.
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (m_state == dsEdit || m_state == dsInsert) {
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Refresh()
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    // Posts or cancels first, has the driver refresh at the current record, drops the caches and
    // re-reads the window.
    CheckBrowseMode();
    UpdateCursorPos();
    InternalRefresh();
    InvalidateCounts();
    Resync({});
}

// --- Bookmarks -------------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    // Empty while closed or empty, and while inserting, since the new record has no key yet.
    if (!Active() || m_buffers.empty() || m_state == dsInsert)
        return TBookmark();
    return m_buffers[size_t(m_active)].Key;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark)
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    // An empty bookmark means no move and no scroll events.
    if (Bookmark.isEmpty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(Bookmark);
    // rmExact makes a vanished record an error; rmCenter places it mid-window.
    Resync({rmExact, rmCenter});
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const
{
    return Active() && !Bookmark.isEmpty() && InternalBookmarkValid(Bookmark);
}

int TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    // Empty bookmarks equal each other and sort first: (empty, K) gives -1 and (K, empty) gives 1;
    // otherwise the driver decides.
    if (A.isEmpty() || B.isEmpty())
        return A.isEmpty() == B.isEmpty() ? 0 : (A.isEmpty() ? -1 : 1);
    return InternalCompareBookmarks(A, B);
}

// --- Look-ups ----------------------------------------------------------------------------------

bool TDataSet::InternalLocate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                              std::vector<Variant>& Found, TBookmark& FoundKey)
{
    // Only what is buffered: a driver with a cursor looks the table up itself.
    for (const TRecordBuffer& b : m_buffers) {
        // The first buffered record whose named fields all equal the values wins. An unknown or
        // unbound field, or fewer values than names, never matches.
        bool match = true;
        for (size_t i = 0; i < size_t(FieldNames.size()) && match; ++i) {
            TField* f = FindField(FieldNames[int(i)]);
            match = f && f->m_slot >= 0 && i < Values.size() &&
                    b.Values[size_t(f->m_slot)] == Values[i];
        }
        if (match) {
            Found = b.Values;
            FoundKey = b.Key;
            return true;
        }
    }
    return false;
}

bool TDataSet::FindKeyValues(const QString& KeyFields, const std::vector<Variant>& KeyValues,
                             std::vector<Variant>& Found, TBookmark& FoundKey)
{
    const QStringList names = SplitFieldNames(KeyFields);
    if (names.isEmpty())
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "No key fields given"), this);
    // Two names with one value, for example, gives an error listing both fields.
    if (size_t(names.size()) != KeyValues.size())
        DatabaseError(
            dekInvalidValue,
            QCoreApplication::translate("vyn::DB", "%1 key values given for %2 key fields (%3)")
                .arg(KeyValues.size())
                .arg(names.size())
                .arg(names.join(QLatin1String(", "))),
            this);
    std::vector<Variant> keys = KeyValues;
    // Compare in each key field's own type: 1 and "1" find the same record.
    for (size_t i = 0; i < keys.size(); ++i) {
        TField* f = FieldByName(names[int(i)]);
        try {
            // A value the field cannot convert matches no record, so the result is false rather
            // than an error; an unknown name still ends in FieldByName's error.
            keys[i] = f->Normalize(keys[i]);
        } catch (const Exception&) {
            return false;
        }
    }
    return InternalLocate(names, keys, Found, FoundKey);
}

Variant TDataSet::Lookup(const QString& KeyFields, const std::vector<Variant>& KeyValues,
                         const QString& ResultField)
{
    // Null when nothing matches or the result field is unbound; otherwise the found record's value
    // in the result field's slot.
    CheckActive();
    TField* result = FieldByName(ResultField);
    std::vector<Variant> found;
    TBookmark key;
    if (!FindKeyValues(KeyFields, KeyValues, found, key) || result->m_slot < 0 ||
        result->m_slot >= int(found.size()))
        return Variant(Null);
    return found[size_t(result->m_slot)];
}

bool TDataSet::Locate(const QString& KeyFields, const std::vector<Variant>& KeyValues)
{
    VYN_CHECK_INVARIANTS_ON_EXIT();
    CheckBrowseMode();
    std::vector<Variant> found;
    TBookmark key;
    // A match without a key returns false; otherwise the cursor moves there through GotoBookmark,
    // with its scroll events.
    if (!FindKeyValues(KeyFields, KeyValues, found, key) || key.isEmpty())
        return false;
    GotoBookmark(key);
    return true;
}

// --- Field values ----------------------------------------------------------------------------

bool TDataSet::GetFieldValue(const TField* Field, Variant& Value) const
{
    const TRecordBuffer* buf = ActiveBuffer();
    // No buffer, or an unbound or out-of-range slot, gives Null and false.
    if (!buf || Field->m_slot < 0 || Field->m_slot >= int(buf->Values.size())) {
        Value = Variant(Null);
        return false;
    }
    // A deferred slot has all of the buffer's deferred values loaded first.
    if (Field->m_slot < 64 && (buf->Deferred >> Field->m_slot) & 1)
        LoadDeferred(*buf);
    Value = buf->Values[size_t(Field->m_slot)];
    // Returns true when the value is not empty.
    return !Value.IsEmpty();
}

void TDataSet::SetFieldValue(TField* Field, const Variant& Value)
{
    // During OnCalcFields, non-data fields may be written whatever the state; such writes skip
    // validation and events.
    const bool calcWrite = m_state == dsCalcFields && Field->FieldKind() != fkData;
    if (!calcWrite && m_state != dsEdit && m_state != dsInsert && m_state != dsSetKey)
        DatabaseError(dekState,
                      QCoreApplication::translate("vyn::DB", "Dataset not in edit or insert mode"),
                      this);
    if (!calcWrite && Field->FieldKind() == fkData && !Field->CanModify())
        DatabaseError(dekReadOnly,
                      QCoreApplication::translate("vyn::DB", "Field '%1' cannot be modified")
                          .arg(Field->DisplayName()));
    TRecordBuffer* buf = ActiveBuffer();
    if (!buf || Field->m_slot < 0 || Field->m_slot >= int(buf->Values.size()))
        DatabaseError(
            dekState,
            QCoreApplication::translate("vyn::DB", "Field '%1' has no value in this state")
                .arg(Field->DisplayName()),
            this);
    Variant& slot = buf->Values[size_t(Field->m_slot)];
    if (calcWrite) {
        slot = Value;
        return;
    }
    // The validation handler sees the new value and may refuse it.
    const Variant old = slot;
    slot = Value;
    {
        // If Validate throws, the slot gets its old value back.
        auto restore = Finally([&] { slot = old; });
        Field->Validate();
        restore.Dismiss();
    }
    // The field pointer travels as the event's integer Info, and DataEvent casts it back.
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

// --- Notifications ---------------------------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* Source)
{
    m_dataSources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource* Source)
{
    m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), Source),
                        m_dataSources.end());
    // The window size is recomputed because the removed source's links may have asked for the most
    // buffers; this is skipped while destroying.
    if (!ComponentState().Contains(csDestroying))
        UpdateBufferCount();
}

void TDataSet::DataEvent(TDataEvent Event, std::intptr_t Info)
{
    // A field change marks the record modified for data fields while editing, recalculates the
    // current buffer's calculated and lookup fields, and runs the field's Change before anything
    // is passed on.
    if (Event == deFieldChange) {
        auto* field = reinterpret_cast<TField*>(Info);
        if (field->FieldKind() == fkData && (m_state == dsEdit || m_state == dsInsert))
            m_modified = true;
        if (m_state == dsEdit || m_state == dsInsert) {
            if (TRecordBuffer* buf = ActiveBuffer())
                CalculateFields(*buf);
        }
        field->Change();
    }
    // With controls disabled, events are remembered as pending, layout ones separately, and
    // swallowed. deUpdateRecord and deCheckBrowseMode still reach the sources, and deFocusControl
    // is swallowed without marking a change.
    if (m_disableCount > 0) {
        if (Event != deUpdateRecord && Event != deCheckBrowseMode && Event != deFocusControl)
            m_pendingChange = true;
        if (Event == deFieldListChange || Event == deLayoutChange || Event == deUpdateState)
            m_pendingLayout = true;
        if (Event != deUpdateRecord && Event != deCheckBrowseMode)
            return;
    }
    NotifySources(Event, Info);
}

void TDataSet::NotifySources(TDataEvent Event, std::intptr_t Info)
{
    // The size is read on each pass, so sources added during a handler are reached too.
    for (size_t i = 0; i < m_dataSources.size(); ++i)
        m_dataSources[i]->DataEvent(Event, Info);
}

void TDataSet::DisableControls()
{
    // Calls nest: only the first records the state and clears the pending flags.
    if (m_disableCount++ == 0) {
        m_disableState = m_state;
        m_pendingChange = false;
        m_pendingLayout = false;
    }
}

void TDataSet::EnableControls()
{
    // Only the call that brings the count to zero replays: a state change since DisableControls,
    // then one layout or dataset change if any event was held. Extra calls at zero do nothing.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_disableState != m_state)
        NotifySources(deUpdateState, 0);
    // Fields may have been made anew meanwhile (a close and open): links look theirs up again.
    if (m_pendingChange && m_state != dsInactive)
        NotifySources(m_pendingLayout ? deLayoutChange : deDataSetChange, 0);
    m_pendingChange = false;
    m_pendingLayout = false;
}

} // namespace vyn
