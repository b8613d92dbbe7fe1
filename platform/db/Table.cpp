// The table: its order, indexes, master-detail link and the table file itself.

#include "platform/db/DBTables.h"

#include "platform/core/TypInfo.h"
#include "platform/db/DataSource.h"
#include "platform/db/keyset/SearchIndex.h"

#include <QCoreApplication>

namespace vyn {

// --- TTable ----------------------------------------------------------------------------------

// Follows the master: the detail shows the records of the master's current record.
class TMasterDataLink : public TDataLink
{
public:
    explicit TMasterDataLink(TTable* detail) : m_detail(detail) {}

protected:
    // Activation always rereads the detail; a data-set change rereads only while the master is
    // browsing. Scrolls and record changes only recheck the master values.
    void ActiveChanged() override { m_detail->MasterChanged(true); }
    void DataSetChanged() override { m_detail->MasterChanged(DataSet()->State() == dsBrowse); }
    void DataSetScrolled(int) override { m_detail->MasterChanged(); }
    void RecordChanged(TField*) override { m_detail->MasterChanged(); }

private:
    TTable* m_detail;
};

const TClassInfo& TTable::StaticClassInfo()
{
    using C = TTable;
    // Static local built on the first call, exposing the listed properties through their getter
    // and setter pairs.
    static const TClassInfo info =
        TClassBuilder<C>("TTable")
            .Property("TableName", &C::TableName, &C::SetTableName)
            .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
            .Property("IndexFieldNames", &C::IndexFieldNames, &C::SetIndexFieldNames)
            .Property("IndexName", &C::IndexName, &C::SetIndexName)
            .Property("MasterSource", &C::MasterSource, &C::SetMasterSource)
            .Property("MasterFields", &C::MasterFields, &C::SetMasterFields)
            .Build();
    return info;
}
VYN_REGISTER_CLASS(TTable)

TTable::TTable(TComponent* AOwner)
    : TCursorDataSet(AOwner), m_masterLink(std::make_unique<TMasterDataLink>(this))
{}

TTable::~TTable()
{
    // Closing before the master link is detached keeps master notifications from reaching a table
    // that is being destroyed.
    CloseQuietly();
    m_masterLink->SetDataSource(nullptr);
}

void TTable::SetTableName(const QString& Value)
{
    // Renaming needs a closed table. Index definitions are dropped only when the name really
    // changes, so a change of case keeps them.
    CheckInactive();
    // The indexes read from the old table describe no other.
    if (Value.compare(m_tableName, Qt::CaseInsensitive) != 0)
        m_indexDefs.Clear();
    m_tableName = Value;
}

void TTable::SetReadOnly(bool Value)
{
    CheckInactive();
    m_readOnly = Value;
}

void TTable::SetIndexFieldNames(const QString& Value)
{
    // IndexFieldNames and IndexName exclude each other. Non-blank field names clear the index
    // name, while blank ones keep it. Example: with IndexName "ByDate", setting IndexFieldNames to
    // "" still orders by ByDate.
    const QString name = Value.trimmed().isEmpty() ? m_indexName : QString();
    SetOrder(Value, name);
}

void TTable::SetIndexName(const QString& Value)
{
    const QString name = Value.trimmed();
    // Mirrors SetIndexFieldNames: a non-blank index name clears the field names, and a blank one
    // keeps them.
    SetOrder(name.isEmpty() ? m_indexFieldNames : QString(), name);
}

void TTable::SetOrder(const QString& FieldNames, const QString& IndexName)
{
    const QString oldFields = m_indexFieldNames, oldName = m_indexName;
    m_indexFieldNames = FieldNames;
    m_indexName = IndexName;
    // A closed table only remembers the order; it is applied when the cursor is created.
    if (!Active() || !Cursor())
        return;
    try {
        // The table must be in browse mode before the cursor reorders.
        CheckBrowseMode();
        Cursor()->SetOrder(CurrentOrder());
    } catch (const EDatabaseError& e) {
        // A refused order leaves the one before it.
        m_indexFieldNames = oldFields;
        m_indexName = oldName;
        // An error already tied to a component is rethrown unchanged; others are raised again
        // against this table.
        if (e.Component())
            throw;
        DatabaseError(e, this);
    }
    // Counts are invalidated and the table moves to the first record, because the old position has
    // no meaning in the new order.
    InvalidateCounts();
    First();
}

TOrder TTable::CurrentOrder() const
{
    TOrder order;
    // A named index wins over field names and must be in m_indexDefs, so those must be read before
    // this call.
    if (!m_indexName.isEmpty()) {
        const TIndexDef* def = m_indexDefs.Find(m_indexName);
        if (!def)
            DatabaseError(dekNotFound,
                          QCoreApplication::translate("vyn::DB", "Table '%1' has no index '%2'")
                              .arg(m_tableName, m_indexName),
                          this);
        for (const QString& f : def->FieldList())
            order.push_back({f, def->IsDescending(f), def->IsCaseInsensitive(f)});
        return order;
    }
    for (const QString& part : SplitFieldNames(m_indexFieldNames)) {
        TOrderField f;
        f.Name = part;
        // lastIndexOf with colon > 0 means only the last colon starts the flags, and a leading
        // colon stays part of the name. Example: "Name:DN" orders by Name descending and ignoring
        // case.
        const int colon = int(part.lastIndexOf(QLatin1Char(':')));
        if (colon > 0) {
            const QString flags = part.mid(colon + 1).trimmed().toUpper();
            // Empty flags, or any letter other than D, N or A, is an error; A is accepted but
            // changes nothing, so the field stays ascending.
            bool known = !flags.isEmpty();
            for (const QChar c : flags)
                known &= c == QLatin1Char('D') || c == QLatin1Char('N') || c == QLatin1Char('A');
            if (!known)
                DatabaseError(dekInvalidValue,
                              QCoreApplication::translate(
                                  "vyn::DB",
                                  "'%1' in IndexFieldNames: after ':' only D (descending) "
                                  "and N (without case) are known")
                                  .arg(part),
                              this);
            f.Name = part.left(colon).trimmed();
            f.Descending = flags.contains(QLatin1Char('D'));
            f.CaseInsensitive = flags.contains(QLatin1Char('N'));
        }
        order.push_back(f);
    }
    return order;
}

void TTable::WithCursor(const std::function<void(TTableCursor&)>& Action)
{
    try {
        // An open table lends its own cursor and must be in browse mode. Otherwise a cursor is
        // opened on the table file just for the action and is freed when it ends.
        if (Active() && Cursor()) {
            CheckBrowseMode();
            Action(*Cursor());
            return;
        }
        TDatabase* db = TargetDatabase();
        auto cursor = db->Driver().OpenTable(db->Directory(), m_tableName, m_readOnly);
        Action(*cursor);
    } catch (const EDatabaseError& e) {
        // Driver errors that name no component are raised again against this table.
        if (e.Component())
            throw;
        DatabaseError(e, this);
    }
}

void TTable::UpdateIndexDefs()
{
    WithCursor([this](TTableCursor& c) { c.GetIndexDefs(m_indexDefs); });
}

void TTable::AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options,
                      const QString& DescFields, const QString& CaseInsFields)
{
    // A one-entry TIndexDefs turns the string arguments into a definition for the cursor.
    TIndexDefs one;
    one.Add(Name, Fields, Options, DescFields, CaseInsFields);
    WithCursor([&](TTableCursor& c) {
        c.AddIndex(one.Items(0));
        // The definitions are read back from the cursor so m_indexDefs matches the table file.
        c.GetIndexDefs(m_indexDefs);
    });
}

void TTable::DeleteIndex(const QString& Name)
{
    // The index named as the current order of an open table cannot be deleted; Name is trimmed
    // before comparing.
    if (Active() && m_indexName.compare(Name.trimmed(), Qt::CaseInsensitive) == 0)
        DatabaseError(dekState,
                      QCoreApplication::translate(
                          "vyn::DB", "Index '%1' orders the open table; it cannot be deleted")
                          .arg(Name),
                      this);
    WithCursor([&](TTableCursor& c) {
        c.DeleteIndex(Name);
        c.GetIndexDefs(m_indexDefs);
    });
}

void TTable::SetSearchIndex(const QString& FieldName, bool On)
{
    WithCursor([&](TTableCursor& c) { c.SetSearchIndex(FieldName, On); });
}

bool TTable::SearchIndex(const QString& FieldName)
{
    bool on = false;
    WithCursor([&](TTableCursor& c) {
        // Field names compare ignoring case.
        on = c.SearchIndexFields().contains(FieldName, Qt::CaseInsensitive);
    });
    return on;
}

int TTable::PrepareSearchIndex(const QString& FieldName, int BudgetMs)
{
    // Needs an open table, since it works on the table's own cursor.
    CheckActive();
    try {
        return Cursor()->PrepareSearchIndex(FieldName, BudgetMs);
    } catch (const EDatabaseError& e) {
        if (e.Component())
            throw;
        DatabaseError(e, this);
    }
}

bool TTable::SearchCandidates(const QString& FieldName, const QString& Text, const TBookmark& From,
                              int Limit, std::vector<TBookmark>& Out, int& Consecutive)
{
    CheckActive();
    try {
        // The search text passes through keyset::SearchFold before it reaches the cursor.
        return Cursor()->SearchCandidates(FieldName, keyset::SearchFold(Text), From, Limit, Out,
                                          Consecutive);
    } catch (const EDatabaseError& e) {
        if (e.Component())
            throw;
        DatabaseError(e, this);
    }
}

bool TTable::FindKey(const std::vector<Variant>& KeyValues)
{
    CheckActive();
    const TOrder order = CurrentOrder();
    if (order.empty())
        DatabaseError(dekState,
                      QCoreApplication::translate(
                          "vyn::DB", "FindKey needs an order (IndexName or IndexFieldNames)"),
                      this);
    // Between one value and as many values as there are order fields. Example: with order (Name,
    // Id) and values {"Smith"}, this calls Locate("Name", {"Smith"}).
    if (KeyValues.empty() || KeyValues.size() > order.size())
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "FindKey takes 1 to %1 values")
                          .arg(order.size()),
                      this);
    QStringList names;
    for (size_t i = 0; i < KeyValues.size(); ++i)
        names << order[i].Name;
    return Locate(names.join(QLatin1Char(';')), KeyValues);
}

TDataSource* TTable::MasterSource() const
{
    return m_masterLink->DataSource();
}

void TTable::SetMasterSource(TDataSource* Value)
{
    // A master source whose data set is this table is refused.
    if (Value && Value->DataSet() == this)
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "A table cannot be its own master"),
                      this);
    ChangeReference(MasterSource(), Value);
    m_masterLink->SetDataSource(Value);
    // A new master, or new master fields, reapplies the range at once when the table is open.
    MasterChanged();
}

void TTable::SetMasterFields(const QString& Value)
{
    m_masterFields = Value;
    MasterChanged();
}

// Returns false with no master, an inactive master or no master fields; callers then apply no
// range and no defaults. Results are appended to the outputs, not cleared.
bool TTable::MasterValues(QStringList& DetailFields, std::vector<Variant>& Values) const
{
    TDataSet* master = m_masterLink->DataSet();
    const QStringList masterFields = m_masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!master || !master->Active() || masterFields.isEmpty())
        return false;
    // The detail's first order fields, or fields of the same names as the master's.
    QStringList index;
    for (const TOrderField& f : CurrentOrder())
        index << f.Name;
    for (int i = 0; i < masterFields.size(); ++i) {
        // The i-th detail field is the i-th order field, or the master field's own name once the
        // order runs out. Example: MasterFields "CustNo;Year" with order "CustId" gives CustId and
        // Year.
        DetailFields << (i < index.size() ? index[i].trimmed() : masterFields[i].trimmed());
        Values.push_back(master->FieldByName(masterFields[i].trimmed())->AsVariant());
    }
    return true;
}

void TTable::MasterChanged(bool Reread)
{
    if (!Active() || !Cursor())
        return;
    QStringList fields;
    std::vector<Variant> values;
    MasterValues(fields, values);
    // The same non-empty master values mean the same master record, so the range is kept.
    if (values == m_masterValues && !values.empty()) {
        // The same master record read again: read the detail's records again too, unless the
        // user is editing one (leave that edit alone).
        if (Reread && State() == dsBrowse)
            Refresh();
        return;
    }
    // Browse mode is required before the range changes, and the values are stored so the next call
    // can tell whether they changed.
    CheckBrowseMode();
    m_masterValues = values;
    Cursor()->SetRange(fields, values);
    InvalidateCounts();
    First();
}

std::unique_ptr<TTableCursor> TTable::CreateCursor(TDatabase* Database)
{
    if (m_tableName.isEmpty())
        DatabaseError(dekNotFound, QCoreApplication::translate("vyn::DB", "Missing table name"),
                      this);
    auto cursor = Database->Driver().OpenTable(Database->Directory(), m_tableName, m_readOnly);
    // Index definitions are read before the order is set, because a named index is resolved from
    // them.
    cursor->GetIndexDefs(m_indexDefs);
    cursor->SetOrder(CurrentOrder());
    QStringList fields;
    // The master values are captured into m_masterValues, so the next MasterChanged call sees them
    // as unchanged.
    m_masterValues.clear();
    if (MasterValues(fields, m_masterValues))
        cursor->SetRange(fields, m_masterValues);
    return cursor;
}

void TTable::InternalInitRecord(TRecordBuffer& Buffer)
{
    TCursorDataSet::InternalInitRecord(Buffer);
    // A new detail record belongs to the master's current record.
    QStringList fields;
    std::vector<Variant> values;
    if (!MasterValues(fields, values))
        return;
    for (int i = 0; i < fields.size(); ++i) {
        // A master value goes into a slot only when the detail field is defined and the slot lies
        // inside the buffer; otherwise it is skipped.
        const int slot = FieldDefs().IndexOf(fields[i]);
        if (slot >= 0 && size_t(slot) < Buffer.Values.size())
            Buffer.Values[size_t(slot)] = values[size_t(i)];
    }
}

bool TTable::CanModify() const
{
    // ReadOnly narrows whatever the base class allows.
    return TCursorDataSet::CanModify() && !m_readOnly;
}

TDatabase* TTable::TargetDatabase()
{
    // The table name is checked before the session is asked to open a database.
    if (m_tableName.isEmpty())
        DatabaseError(dekNotFound, QCoreApplication::translate("vyn::DB", "Missing table name"),
                      this);
    return Session->OpenDatabase(DatabaseName());
}

bool TTable::Exists()
{
    TDatabase* db = TargetDatabase();
    return db->Driver().TableExists(db->Directory(), m_tableName);
}

void TTable::CreateTable()
{
    CheckInactive();
    TDatabase* db = TargetDatabase();
    // Without field definitions, data fields (fkData only) describe the table, with a size only
    // for strings. The definitions added this way stay in FieldDefs.
    if (FieldDefs().Count() == 0) {
        // Persistent fields describe the table when no definitions were given.
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            if (f->FieldKind() == fkData)
                FieldDefs().Add(f->FieldName(), f->DataType(),
                                f->DataType() == ftString ? f->Size() : 0, f->Required());
        }
    }
    try {
        db->Driver().CreateTable(db->Directory(), m_tableName, FieldDefs(), m_indexDefs);
    } catch (const EDatabaseError& e) {
        // Driver errors are raised again against this table.
        DatabaseError(e, this);
    }
}

void TTable::EmptyTable()
{
    // An open table must be in browse mode and modifiable; a closed one is emptied straight
    // through the driver.
    if (Active()) {
        CheckBrowseMode();
        CheckCanModify();
    }
    TDatabase* db = TargetDatabase();
    db->Driver().EmptyTable(db->Directory(), m_tableName);
    if (Active()) {
        // The open cursor is requeried and moved to the first record so it no longer shows rows
        // that are gone.
        Cursor()->Requery();
        First();
    }
}

void TTable::DeleteTable()
{
    // The table must be closed, since its file is removed.
    CheckInactive();
    TDatabase* db = TargetDatabase();
    db->Driver().DeleteTable(db->Directory(), m_tableName);
}

} // namespace vyn
