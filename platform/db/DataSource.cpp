/*
 * Passes a dataset's news through data sources to the data links that clients attach to them. A
 * TDataSource holds one dataset and a list of links. DataEvent caches the computed state, forwards
 * each event to every link's DataEvent, and then fires the source's own handlers. A TDataLink
 * turns those events into virtual hooks and keeps its own window of buffered records, starting at
 * m_firstRecord. TFieldDataLink narrows a link to one named field, looked up again whenever the
 * link becomes active or the layout changes. SetDataSource and SetDataSet keep both sides'
 * registrations in step and ask the dataset to recompute its buffer count.
 */
#include "platform/db/DataSource.h"

#include "platform/core/TypInfo.h"
#include "platform/db/DataSet.h"

#include <algorithm>

namespace vyn {

const TClassInfo& TDataSource::StaticClassInfo()
{
    using C = TDataSource;
    // Built once, on the first call, as a function-local static; it publishes three properties and
    // three event members by name.
    static const TClassInfo info = TClassBuilder<C>("TDataSource")
                                       .Property("DataSet", &C::DataSet, &C::SetDataSet)
                                       .Property("Enabled", &C::Enabled, &C::SetEnabled)
                                       .Property("AutoEdit", &C::AutoEdit, &C::SetAutoEdit)
                                       .Member("OnDataChange", &C::OnDataChange)
                                       .Member("OnStateChange", &C::OnStateChange)
                                       .Member("OnUpdateData", &C::OnUpdateData)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TDataSource)

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource()
{
    // Iterates a copy because each SetDataSource(nullptr) calls RemoveDataLink, which erases from
    // m_dataLinks during the loop.
    for (TDataLink* l : std::vector<TDataLink*>(m_dataLinks))
        l->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Clearing through SetDataSet also unregisters from the dataset and sends deUpdateState, so
    // links see the state fall to dsInactive.
    if (Operation == opRemove && AComponent == m_dataSet)
        SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* Value)
{
    if (Value == m_dataSet)
        return;
    if (m_dataSet) {
        // The old dataset is unregistered, both as a data source and for free notification, before
        // the pointer changes.
        m_dataSet->RemoveDataSource(this);
        m_dataSet->RemoveFreeNotification(this);
    }
    m_dataSet = Value;
    if (m_dataSet) {
        m_dataSet->AddDataSource(this);
        // The new dataset is asked to recompute its buffer count now that this source and its
        // links are attached.
        m_dataSet->UpdateBufferCount();
    }
    // State() now reflects the new dataset or dsInactive; DataEvent notifies links only if this
    // differs from the cached m_state.
    DataEvent(deUpdateState, 0);
}

void TDataSource::SetEnabled(bool Value)
{
    if (m_enabled == Value)
        return;
    m_enabled = Value;
    // Disabling makes State() report dsInactive, so links receive it as an ordinary state update.
    DataEvent(deUpdateState, 0);
}

TDataSetState TDataSource::State() const
{
    // For example, a dataset in dsEdit with Enabled false gives dsInactive.
    return m_dataSet && m_enabled ? m_dataSet->State() : dsInactive;
}

void TDataSource::Edit()
{
    // Only a browsing dataset is switched. When State() is dsBrowse, m_dataSet is non-null and
    // enabled, so the dereference needs no further check.
    if (m_autoEdit && State() == dsBrowse)
        m_dataSet->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* DataSet) const
{
    return m_dataSet == DataSet;
}

void TDataSource::AddDataLink(TDataLink* Link)
{
    // No duplicate check: TDataLink::SetDataSource calls this only when the source really changes.
    m_dataLinks.push_back(Link);
    if (m_dataSet)
        m_dataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* Link)
{
    m_dataLinks.erase(std::remove(m_dataLinks.begin(), m_dataLinks.end(), Link), m_dataLinks.end());
    // Skipped while the dataset is being destroyed, so no buffer recount runs on it.
    if (m_dataSet && !m_dataSet->ComponentState().Contains(csDestroying))
        m_dataSet->UpdateBufferCount();
}

void TDataSource::NotifyLinks(TDataEvent Event, std::intptr_t Info)
{
    // size() is read on each pass, so a link added by a handler during the loop is also notified.
    for (size_t i = 0; i < m_dataLinks.size(); ++i)
        m_dataLinks[i]->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, std::intptr_t Info)
{
    // State updates are filtered by change rather than by Enabled, so a disable still reaches the
    // links as a move to dsInactive.
    if (Event == deUpdateState) {
        const TDataSetState s = State();
        if (s == m_state)
            return;
        m_state = s;
        NotifyLinks(Event, Info);
        OnStateChange(this);
        return;
    }
    // Every other event is dropped while the source is disabled or has no active dataset.
    if (!m_enabled || State() == dsInactive)
        return;
    // Links hear each event before the source's own handlers.
    NotifyLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
        // For deFieldChange, Info carries the changed TField pointer.
        OnDataChange(this, reinterpret_cast<TField*>(Info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        OnUpdateData(this);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    // Unregisters from its source, so the source keeps no pointer to a destroyed link.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* Value)
{
    if (Value == m_dataSource)
        return;
    // Leaves the old source before joining the new one; each side may ask its dataset for a buffer
    // recount.
    if (m_dataSource)
        m_dataSource->RemoveDataLink(this);
    m_dataSource = Value;
    if (m_dataSource)
        m_dataSource->AddDataLink(this);
    // Active and Editing are recomputed against the new source, firing ActiveChanged or
    // EditingChanged on change.
    UpdateState();
}

TDataSet* TDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool Value)
{
    if (m_readOnly == Value)
        return;
    m_readOnly = Value;
    UpdateState();
}

void TDataLink::SetBufferCount(int Value)
{
    // Clamped to at least 1; for example, SetBufferCount(0) stores 1.
    Value = std::max(1, Value);
    if (m_bufferCount == Value)
        return;
    m_bufferCount = Value;
    if (TDataSet* ds = DataSet())
        ds->UpdateBufferCount();
    UpdateRange();
}

// Keeps the window [first, first+BufferCount) holding the active record and inside the buffered
// records. Example: BufferCount 3, active 5, buffered 8, previous first 0. min(0,5) gives 0,
// max(0,3) gives 3, and min(3,5) gives 3, so the window covers 3..5 and the active record sits at
// position 2.
void TDataLink::UpdateRange()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) {
        m_firstRecord = 0;
        return;
    }
    const int active = ds->ActiveRecord();
    const int count = ds->BufferedRecords();
    int first = m_firstRecord;
    first = std::min(first, active);
    first = std::max(first, active - m_bufferCount + 1);
    first = std::min(first, std::max(0, count - m_bufferCount));
    m_firstRecord = std::max(0, first);
}

int TDataLink::ActiveRecord() const
{
    TDataSet* ds = DataSet();
    // Relative to the window; for example, first 3 and dataset active 5 give 2.
    return ds && ds->Active() ? ds->ActiveRecord() - m_firstRecord : 0;
}

void TDataLink::SetActiveRecord(int Value)
{
    TDataSet* ds = DataSet();
    // Ignored while the dataset computes calculated fields.
    if (!ds || !ds->Active() || ds->State() == dsCalcFields)
        return;
    const int index = m_firstRecord + Value;
    // Positions outside the buffered records are ignored. Otherwise the dataset's active buffer is
    // set directly, without scrolling.
    if (index >= 0 && index < ds->BufferedRecords())
        ds->m_active = index;
}

int TDataLink::RecordCount() const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return 0;
    // Example: buffered 8, first 6, BufferCount 3 gives clamp(2,0,3) = 2.
    return std::clamp(ds->BufferedRecords() - m_firstRecord, 0, m_bufferCount);
}

bool TDataLink::Edit()
{
    // m_editing changes only after the dataset's new state comes back as deUpdateState, which can
    // happen during this call.
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    // While set, deFieldChange and deRecordChange skip RecordChanged, so writing the control's
    // value does not echo back into it. The local destructor clears the flag even if UpdateData
    // throws.
    m_updating = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_updating};
    UpdateData();
}

void TDataLink::DataSetScrolled(int)
{
    // The distance is ignored; a scroll is treated as a full change.
    DataSetChanged();
}

void TDataLink::FocusControl(TField*&) {}

void TDataLink::RecordChanged(TField*) {}

void TDataLink::UpdateState()
{
    // Active means the source has an enabled dataset that is not dsInactive.
    const bool active = m_dataSource && m_dataSource->State() != dsInactive;
    if (active != m_active) {
        m_active = active;
        UpdateRange();
        ActiveChanged();
    }
    const TDataSetState s = m_dataSource ? m_dataSource->State() : dsInactive;
    // A read-only link never reports editing; dsSetKey counts as editing.
    const bool editing = !m_readOnly && (s == dsEdit || s == dsInsert || s == dsSetKey);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent Event, std::intptr_t Info)
{
    switch (Event) {
    case deUpdateState:
        UpdateState();
        break;
    case deFieldChange:
    case deRecordChange:
        if (!m_updating)
            RecordChanged(reinterpret_cast<TField*>(Info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        // Info plus the distance the window moved is passed on; for example, Info 2 with first
        // going from 0 to 1 gives 3.
        const int before = m_firstRecord;
        UpdateRange();
        if (Event == deDataSetScroll)
            DataSetScrolled(int(Info) + (m_firstRecord - before));
        else if (Event == deLayoutChange)
            LayoutChanged();
        else
            DataSetChanged();
        break;
    }
    case deFieldListChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        // Info is the address of a TField*, so the link that takes the focus can null it for the
        // links after it.
        FocusControl(*reinterpret_cast<TField**>(Info));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const QString& Value)
{
    if (m_fieldName == Value)
        return;
    m_fieldName = Value;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TField* f = nullptr;
    // Looked up only while active; an inactive link or an empty name leaves the field null.
    if (Active() && !m_fieldName.isEmpty())
        f = DataSet()->FindField(m_fieldName);
    if (f != m_field) {
        m_field = f;
        // A different field discards the control's pending changes.
        m_modified = false;
    }
    // When active, RecordChanged clears m_modified and fires OnDataChange; when inactive,
    // OnDataChange still fires so the control can refresh.
    if (Active())
        RecordChanged(nullptr);
    else
        OnDataChange(Sender());
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && m_field->CanModify();
}

bool TFieldDataLink::Edit()
{
    // Editing is only attempted when the field can be modified; Editing() is returned either way.
    if (CanModify())
        TDataLink::Edit();
    return Editing();
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    // The field is resolved first, so the OnActiveChange handlers see it.
    OnActiveChange(Sender());
}

void TFieldDataLink::DataSetChanged()
{
    if (TDataSet* ds = DataSet(); ds && ds->KeptByReread(m_field))
        return;
    RecordChanged(nullptr);
}

void TFieldDataLink::EditingChanged()
{
    OnEditingChange(Sender());
}

void TFieldDataLink::FocusControl(TField*& Field)
{
    // Focus is claimed, by nulling Field, only when the handler reports that it took it.
    if (Field && Field == m_field && OnFocusControl && OnFocusControl())
        Field = nullptr;
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* Field)
{
    // Null means the whole record changed; a change to another field is ignored.
    if (Field == nullptr || Field == m_field) {
        m_modified = false;
        OnDataChange(Sender());
    }
}

void TFieldDataLink::UpdateData()
{
    // The handler runs only with a field, but the modified flag is cleared either way.
    if (m_modified) {
        if (m_field)
            OnUpdateData(Sender());
        m_modified = false;
    }
}

} // namespace vyn
