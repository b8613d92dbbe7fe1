// Driver "MEMORY"; see MemoryDriver.h.
//
// What it takes from keyset/, the engine-neutral half of the SQL drivers' engine:
// - Key: a record's key is keyset::Key (its row number and its values in the order) in the
//   bytes EncodeKey writes, so bookmarks find a record again and the place of one that went.
// - Seek: the order's terms (SetOrder: descending, case-insensitive on text), the fields by name
//   with the engines' errors (Columns), and values and keys compared as the engines order them
//   (CompareValues, CompareKeys, CompareTerm).
// - WriteBack: the check that a record still holds what it was read with (CheckUnchanged), the
//   unique index a posted record breaks (ViolatedIndex), a new table's rules (CheckNewTable) and
//   the read-only error.
// - SqlText: TableBaseName, so that "People.DB" names the table "People" as on a server.
// What does not fit an engine without SQL, and is not used: Seek's conditions and ORDER BY
// (Beyond, RangeWhere, LocateCondition, OrderBy), WriteBack's statements (InsertStatement,
// ChangedFields, UpdateStatement, DeleteStatement), the Dialect beyond the empty one Seek needs,
// SqlText's tokens, and ReadAhead: it saves a round trip per record to a file or a server, and
// memory has none to save.

#include "tests/support/MemoryDriver.h"

#include "platform/db/keyset/Key.h"
#include "platform/db/keyset/Seek.h"
#include "platform/db/keyset/SqlText.h"
#include "platform/db/keyset/WriteBack.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace vyn::test {

namespace {

// Seek wants a dialect; the memory engine writes no SQL, so the default one is never asked.
const keyset::Dialect& NoSql()
{
    static const keyset::Dialect dialect;
    return dialect;
}

bool IsText(TFieldType type)
{
    return type == ftString || type == ftMemo || type == ftFmtMemo;
}

// A value as a column of the type keeps it, and as the other engines give it back: dates at
// midnight, times on the fixed day, memos and blobs as bytes, numbers as numbers.
Variant StoredValue(const Variant& v, TFieldType type)
{
    if (v.IsEmpty())
        return Variant(Null);
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        if (v.Type() == TVarType::Boolean)
            return Variant(v.ToBool() ? 1 : 0);
        if (v.Type() == TVarType::Float && std::trunc(v.ToDouble()) == v.ToDouble())
            return Variant(static_cast<long long>(v.ToDouble()));
        return v;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return v.Type() == TVarType::Integer ? Variant(double(v.ToInt64())) : v;
    case ftBoolean:
        return v.Type() == TVarType::Integer ? Variant(v.ToInt64() != 0) : v;
    case ftDate:
        return v.Type() == TVarType::DateTime
                   ? Variant(QDateTime(v.ToDateTime().date(), QTime(0, 0), Qt::LocalTime))
                   : v;
    case ftTime:
        return v.Type() == TVarType::DateTime
                   ? Variant(QDateTime(TTimeField::TimeOnlyDate(), v.ToDateTime().time(),
                                       Qt::LocalTime))
                   : v;
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        return v.Type() == TVarType::String || v.Type() == TVarType::Bytes ? Variant(v.ToBytes())
                                                                           : v;
    default:
        return v;
    }
}

// Equal as a detail's range and Locate match: a null matches a null.
bool Matches(const Variant& a, const Variant& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty();
    return keyset::CompareValues(a, b, false) == 0;
}

QString ParamValue(const QStringList& params, const QString& name)
{
    for (const QString& line : params)
        if (line.section(QLatin1Char('='), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.section(QLatin1Char('='), 1).trimmed();
    return QString();
}

// An index as the table keeps it: its fields by the table's names of them, the options of all
// of them folded in as the engines list them (AddListedIndex).
void AddIndexDef(TIndexDefs& out, const TIndexDef& def, const TFieldDefs& fields,
                 const QString& label)
{
    const bool primary = def.Options.Contains(ixPrimary);
    QStringList names, desc, nocase;
    for (const QString& name : def.FieldList()) {
        const TFieldDef& f = IndexedField(def, fields, name, label);
        names << f.Name;
        if (def.IsDescending(name))
            desc << f.Name;
        if (def.IsCaseInsensitive(name))
            nocase << f.Name;
    }
    AddListedIndex(out, def.Name.trimmed(), names, desc, nocase,
                   primary || def.Options.Contains(ixUnique), primary);
}

// Whether another record than `own` holds the values of a unique index; nulls never match.
bool Taken(const TMemoryTable& table, const TIndexDef& index, const std::vector<Variant>& values,
           std::int64_t own)
{
    std::vector<std::pair<int, bool>> cols; // column, without case
    for (const QString& name : index.FieldList()) {
        const int c = table.Fields.IndexOf(name);
        if (c < 0 || size_t(c) >= values.size() || values[size_t(c)].IsEmpty())
            return false;
        cols.emplace_back(c, index.IsCaseInsensitive(name));
    }
    for (const auto& [rowid, row] : table.Rows) {
        if (rowid == own)
            continue;
        bool same = true;
        for (const auto& [c, nocase] : cols)
            same = same && !row[size_t(c)].IsEmpty() &&
                   keyset::CompareValues(row[size_t(c)], values[size_t(c)], nocase) == 0;
        if (same)
            return true;
    }
    return false;
}

// --- The cursor ------------------------------------------------------------------------------

// A table in an order and a range. The records in that order are kept as a sorted list of their
// keys' values, made again when the table has changed since; a fetch is a binary search of it
// for the key it starts from.
class MemoryCursor final : public TTableCursor
{
public:
    MemoryCursor(std::shared_ptr<TMemoryTable> table, QString label, bool readOnly)
        : m_table(std::move(table)), m_label(std::move(label)), m_readOnly(readOnly)
    {
        const TFieldDefs& defs = m_table->Fields;
        std::vector<keyset::ColumnTraits> traits;
        for (int i = 0; i < defs.Count(); ++i)
            traits.push_back({IsText(defs.Items(i).DataType), true, !defs.Items(i).Required});
        // The record's identity, after the order's fields: its row number (column -1).
        m_seek.Configure(m_label, defs, std::move(traits), {keyset::Term{-1, false, false, false}},
                         QString());
    }

    void GetFieldDefs(TFieldDefs& Defs) override { Defs.Assign(m_table->Fields); }
    bool ReadOnly() const override { return m_readOnly; }

    void SetOrder(const TOrder& Fields) override
    {
        m_seek.SetOrder(Fields);
        m_stale = true;
    }

    void GetIndexDefs(TIndexDefs& Defs) override { Defs.Assign(m_table->Indexes); }

    void AddIndex(const TIndexDef& Def) override
    {
        CheckWritable();
        CheckNewIndex(Def, m_table->Indexes, m_label);
        TIndexDefs indexes;
        indexes.Assign(m_table->Indexes);
        AddIndexDef(indexes, Def, m_table->Fields, m_label);
        if (indexes.Count() == m_table->Indexes.Count())
            return; // no fields: nothing to make
        const TIndexDef& made = indexes.Items(indexes.Count() - 1);
        if (made.Options.Contains(ixUnique))
            for (const auto& [rowid, row] : m_table->Rows)
                if (Taken(*m_table, made, row, rowid))
                    throw EDatabaseError(
                        QCoreApplication::translate(
                            "vyn::DB",
                            "Table '%1': records share a key of unique index '%2'; it was not made")
                            .arg(m_label, Def.Name),
                        dekKeyViolation);
        m_table->Indexes.Assign(indexes);
    }

    void DeleteIndex(const QString& Name) override
    {
        CheckWritable();
        const TIndexDef& gone = IndexToDelete(m_table->Indexes, Name, m_label);
        TIndexDefs kept;
        for (int i = 0; i < m_table->Indexes.Count(); ++i)
            if (&m_table->Indexes.Items(i) != &gone)
                AddIndexDef(kept, m_table->Indexes.Items(i), m_table->Fields, m_label);
        m_table->Indexes.Assign(kept);
    }

    // guide-begin memory-fetch
    bool FetchNext(const TBookmark& From, TCursorRecord& Out) override
    {
        keyset::Key k;
        if (!From.isEmpty() && !keyset::DecodeKey(From, k))
            return false;
        // The first record beyond the key's place, which stays where it was when the record
        // has since been changed or deleted; without a key, the first of all.
        const size_t at = From.isEmpty() ? 0 : Before(KeyTerms(k), true);
        if (at >= View().size())
            return false;
        Read(View()[at].rowid, Out);
        return true;
    }
    // guide-end memory-fetch

    bool FetchPrior(const TBookmark& From, TCursorRecord& Out) override
    {
        keyset::Key k;
        if (!From.isEmpty() && !keyset::DecodeKey(From, k))
            return false;
        const size_t before = From.isEmpty() ? View().size() : Before(KeyTerms(k), false);
        if (before == 0)
            return false;
        Read(View()[before - 1].rowid, Out);
        return true;
    }

    bool FetchKey(const TBookmark& Key, TCursorRecord& Out) override
    {
        keyset::Key k;
        if (!keyset::DecodeKey(Key, k) || !m_table->Rows.count(k.rowid))
            return false;
        Read(k.rowid, Out);
        return true;
    }

    bool KeyExists(const TBookmark& Key) override
    {
        keyset::Key k;
        return keyset::DecodeKey(Key, k) && m_table->Rows.count(k.rowid) > 0;
    }

    int CompareKeys(const TBookmark& A, const TBookmark& B) override
    {
        keyset::Key a, b;
        if (!keyset::DecodeKey(A, a) || !keyset::DecodeKey(B, b))
            return 0;
        return m_seek.CompareKeys(KeyTerms(a), KeyTerms(b));
    }

    int RecordCount() override { return int(View().size()); }

    int RecNo(const TBookmark& Key) override
    {
        keyset::Key k;
        if (!keyset::DecodeKey(Key, k))
            return -1;
        return int(Before(KeyTerms(k))) + 1;
    }

    TBookmark Insert(std::vector<Variant>& Values) override
    {
        CheckWritable();
        std::vector<Variant> row = Stored(Values);
        TMemoryTable& t = *m_table;
        const size_t autoInc = size_t(t.AutoInc);
        if (t.AutoInc >= 0 && row[autoInc].IsEmpty())
            row[autoInc] = Variant(static_cast<long long>(t.NextAutoInc));
        CheckRow(row, 0);
        // Checked whole before anything is changed: a refused insert leaves the table as it was.
        if (t.AutoInc >= 0 && row[autoInc].Type() == TVarType::Integer)
            t.NextAutoInc = std::max(t.NextAutoInc, row[autoInc].ToInt64() + 1);
        const std::int64_t rowid = t.NextRow++;
        t.Rows[rowid] = row;
        ++t.Version;
        Values = row;
        return KeyOf(rowid, row);
    }

    // guide-begin memory-write
    TBookmark Update(const TBookmark& Key, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override
    {
        CheckWritable();
        const std::int64_t rowid = Decode(Key);
        auto it = m_table->Rows.find(rowid);
        keyset::CheckUnchanged(it == m_table->Rows.end() ? nullptr : &it->second, Original,
                               QStringLiteral("edit"));
        // Only the fields that changed are written, as the SQL engines' UPDATE sets them.
        std::vector<Variant> row = it->second;
        const std::vector<Variant> given = Stored(Values);
        for (size_t i = 0; i < row.size() && i < Values.size(); ++i)
            if (i >= Original.size() || !(Original[i] == Values[i]))
                row[i] = given[i];
        CheckRow(row, rowid);
        it->second = row;
        ++m_table->Version;
        Values = row;
        return KeyOf(rowid, row);
    }
    // guide-end memory-write

    void Delete(const TBookmark& Key, const std::vector<Variant>& Original) override
    {
        CheckWritable();
        const std::int64_t rowid = Decode(Key);
        auto it = m_table->Rows.find(rowid);
        keyset::CheckUnchanged(it == m_table->Rows.end() ? nullptr : &it->second, Original,
                               QStringLiteral("delete"));
        m_table->Rows.erase(it);
        ++m_table->Version;
    }

    // Nothing is read ahead: every fetch reads the table as it is now.
    void Refresh() override {}

    void SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values) override
    {
        m_rangeCols = m_seek.Columns(FieldNames, QCoreApplication::translate("vyn::DB", "link on"));
        m_rangeVals.clear();
        for (size_t i = 0; i < m_rangeCols.size(); ++i)
            m_rangeVals.push_back(
                ColumnValue(m_rangeCols[i], i < Values.size() ? Values[i] : Variant(Null)));
        m_stale = true;
    }

    bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                TCursorRecord& Out) override
    {
        const std::vector<int> cols =
            m_seek.Columns(FieldNames, QCoreApplication::translate("vyn::DB", "look up"));
        std::vector<Variant> wanted;
        for (size_t i = 0; i < cols.size(); ++i)
            wanted.push_back(ColumnValue(cols[i], i < Values.size() ? Values[i] : Variant(Null)));
        for (const Entry& e : View()) {
            const std::vector<Variant>& row = m_table->Rows.at(e.rowid);
            bool all = true;
            for (size_t i = 0; all && i < cols.size(); ++i)
                all = Matches(row[size_t(cols[i])], wanted[i]);
            if (all) {
                Read(e.rowid, Out);
                return true;
            }
        }
        return false;
    }

    void EmptyAll()
    {
        CheckWritable();
        m_table->Rows.clear();
        ++m_table->Version;
    }

private:
    // A record in the order: its row number and its key's values, term by term.
    struct Entry
    {
        std::int64_t rowid;
        std::vector<Variant> terms;
    };

    Variant ColumnValue(int col, const Variant& v) const
    {
        return StoredValue(v, m_table->Fields.Items(col).DataType);
    }

    std::vector<Variant> Stored(const std::vector<Variant>& values) const
    {
        const TFieldDefs& defs = m_table->Fields;
        std::vector<Variant> row(size_t(defs.Count()), Variant(Null));
        for (int i = 0; i < defs.Count() && size_t(i) < values.size(); ++i)
            row[size_t(i)] = ColumnValue(i, values[size_t(i)]);
        return row;
    }

    // The values of a record's terms: the order's fields, then its row number.
    std::vector<Variant> Terms(std::int64_t rowid, const std::vector<Variant>& row) const
    {
        std::vector<Variant> terms;
        for (const keyset::Term& t : m_seek.Terms())
            terms.push_back(t.col < 0 ? Variant(static_cast<long long>(rowid))
                                      : row[size_t(t.col)]);
        return terms;
    }

    // Where a key stands in the order: by the values it was read with, so that the place of a
    // record changed or deleted since is still found. A key made in another order is placed by
    // its record as it is now.
    std::vector<Variant> KeyTerms(const keyset::Key& k) const
    {
        if (k.sort.size() != m_seek.Sort().size()) {
            auto it = m_table->Rows.find(k.rowid);
            if (it != m_table->Rows.end())
                return Terms(k.rowid, it->second);
        }
        std::vector<Variant> terms = k.sort;
        terms.resize(m_seek.Sort().size(), Variant(Null));
        terms.emplace_back(static_cast<long long>(k.rowid));
        return terms;
    }

    TBookmark KeyOf(std::int64_t rowid, const std::vector<Variant>& row) const
    {
        keyset::Key k;
        k.rowid = rowid;
        for (const keyset::Term& t : m_seek.Sort())
            k.sort.push_back(row[size_t(t.col)]);
        return keyset::EncodeKey(k);
    }

    std::int64_t Decode(const TBookmark& bytes) const
    {
        keyset::Key k;
        if (!keyset::DecodeKey(bytes, k))
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "Table '%1': invalid record key")
                    .arg(m_label),
                dekNotFound);
        return k.rowid;
    }

    void Read(std::int64_t rowid, TCursorRecord& out) const
    {
        const std::vector<Variant>& row = m_table->Rows.at(rowid);
        out.Values = row;
        out.Key = KeyOf(rowid, row);
        out.Deferred = 0; // nothing is costly to read here
    }

    // guide-begin memory-order
    // The records in the order and range, made again when the table changed.
    const std::vector<Entry>& View()
    {
        if (!m_stale && m_viewVersion == m_table->Version)
            return m_view;
        m_view.clear();
        for (const auto& [rowid, row] : m_table->Rows) {
            bool in = true;
            for (size_t i = 0; in && i < m_rangeCols.size(); ++i)
                in = Matches(row[size_t(m_rangeCols[i])], m_rangeVals[i]);
            if (in)
                m_view.push_back({rowid, Terms(rowid, row)});
        }
        // keyset's comparison: the order's terms, then the row number, as the engines sort.
        std::sort(m_view.begin(), m_view.end(), [this](const Entry& a, const Entry& b) {
            return m_seek.CompareKeys(a.terms, b.terms) < 0;
        });
        m_viewVersion = m_table->Version;
        m_stale = false;
        return m_view;
    }

    // The number of records in the order before a key's place (orAt: before it or at it).
    size_t Before(const std::vector<Variant>& terms, bool orAt = false)
    {
        const std::vector<Entry>& view = View();
        const auto it = std::partition_point(view.begin(), view.end(), [&](const Entry& e) {
            const int c = m_seek.CompareKeys(e.terms, terms);
            return c < 0 || (orAt && c == 0);
        });
        return size_t(it - view.begin());
    }
    // guide-end memory-order

    void CheckWritable() const
    {
        if (m_readOnly)
            throw keyset::ReadOnlyError(m_label);
    }

    // guide-begin memory-check
    // Refuses a record that leaves a required field (or one of the primary key) empty, or that
    // repeats a unique key of another record than `own` (0: a new record).
    void CheckRow(const std::vector<Variant>& row, std::int64_t own) const
    {
        const TMemoryTable& t = *m_table;
        QStringList keyFields;
        if (const TIndexDef* pk = t.Indexes.Primary())
            keyFields = pk->FieldList();
        for (int i = 0; i < t.Fields.Count(); ++i) {
            const TFieldDef& d = t.Fields.Items(i);
            if (row[size_t(i)].IsEmpty() &&
                (d.Required || keyFields.contains(d.Name, Qt::CaseInsensitive)))
                throw EDatabaseError(
                    QCoreApplication::translate("vyn::DB", "Field '%1' must have a value")
                        .arg(d.Name),
                    dekRequired);
        }
        if (const TIndexDef* index = keyset::ViolatedIndex(
                t.Indexes, [&](const TIndexDef& d) { return Taken(t, d, row, own); }))
            throw KeyViolationOf(*index, m_label);
    }
    // guide-end memory-check

    std::shared_ptr<TMemoryTable> m_table;
    QString m_label;
    bool m_readOnly;
    keyset::Seek m_seek{NoSql()};
    std::vector<int> m_rangeCols;
    std::vector<Variant> m_rangeVals;
    std::vector<Entry> m_view;
    std::uint64_t m_viewVersion = 0;
    bool m_stale = true;
};

EDatabaseError NoSqlError(const QString& sql)
{
    return EDatabaseError(
        QStringLiteral("The memory engine runs no SQL: %1").arg(keyset::FirstLine(sql)), dekSql);
}

} // namespace

// --- The driver ------------------------------------------------------------------------------

// guide-begin memory-connect
QString TMemoryDriver::Connect(const QStringList& Params)
{
    const QString name = ParamValue(Params, QStringLiteral("DATABASE NAME"));
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("A memory database needs a DATABASE NAME"),
                             dekConnection);
    const QString location = QStringLiteral("memory:") + name;
    ++m_stores[location].Connections;
    return location;
}

void TMemoryDriver::Disconnect(const QString& Location)
{
    auto it = m_stores.find(Location);
    if (it != m_stores.end() && --it->second.Connections <= 0)
        m_stores.erase(it);
}
// guide-end memory-connect

TMemoryDriver::Store& TMemoryDriver::Find(const QString& Location)
{
    auto it = m_stores.find(Location);
    if (it == m_stores.end())
        throw EDatabaseError(QStringLiteral("Memory database '%1' is not connected").arg(Location),
                             dekConnection);
    return it->second;
}

std::shared_ptr<TMemoryTable> TMemoryDriver::FindTable(const QString& Location,
                                                       const QString& TableName)
{
    Store& store = Find(Location);
    auto it = store.Tables.find(keyset::TableBaseName(TableName));
    if (it == store.Tables.end())
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1' does not exist").arg(TableName),
            dekNotFound);
    return it->second;
}

std::unique_ptr<TTableCursor> TMemoryDriver::OpenTable(const QString& Folder,
                                                       const QString& TableName, bool ReadOnly)
{
    return std::make_unique<MemoryCursor>(FindTable(Folder, TableName), TableName, ReadOnly);
}

void TMemoryDriver::CreateTable(const QString& Folder, const QString& TableName,
                                const TFieldDefs& Defs, const TIndexDefs& Indexes)
{
    keyset::CheckNewTable(NoSql(), TableName, Defs, {});
    Store& store = Find(Folder);
    auto table = std::make_shared<TMemoryTable>();
    for (int i = 0; i < Defs.Count(); ++i) {
        const TFieldDef& d = Defs.Items(i);
        table->Fields.Add(d.Name, d.DataType, d.DataType == ftString ? d.Size : 0,
                          d.Required && d.DataType != ftAutoInc);
        if (d.DataType == ftAutoInc)
            table->AutoInc = i;
    }
    for (int i = 0; i < Indexes.Count(); ++i)
        AddIndexDef(table->Indexes, Indexes.Items(i), table->Fields, TableName);
    // A table that names no primary key has its auto-increment field as one.
    if (!table->Indexes.Primary() && table->AutoInc >= 0)
        AddIndexDef(table->Indexes,
                    TIndexDef(QString(), table->Fields.Items(table->AutoInc).Name, {ixPrimary}),
                    table->Fields, TableName);
    // Made whole before it replaces a table of the same name.
    store.Tables[keyset::TableBaseName(TableName)] = std::move(table);
}

void TMemoryDriver::DeleteTable(const QString& Folder, const QString& TableName)
{
    FindTable(Folder, TableName);
    Find(Folder).Tables.erase(keyset::TableBaseName(TableName));
}

void TMemoryDriver::EmptyTable(const QString& Folder, const QString& TableName)
{
    MemoryCursor(FindTable(Folder, TableName), TableName, false).EmptyAll();
}

bool TMemoryDriver::TableExists(const QString& Folder, const QString& TableName)
{
    return Find(Folder).Tables.count(keyset::TableBaseName(TableName)) > 0;
}

std::unique_ptr<TTableCursor> TMemoryDriver::OpenQuery(const QString& /*Folder*/,
                                                       const QString& Sql,
                                                       const std::vector<TQueryParam>& /*Params*/,
                                                       bool /*Live*/)
{
    throw NoSqlError(Sql);
}

int TMemoryDriver::ExecSQL(const QString& /*Folder*/, const QString& Sql,
                           const std::vector<TQueryParam>& /*Params*/)
{
    throw NoSqlError(Sql);
}

// guide-begin memory-register
namespace {

std::unique_ptr<TDriver> MakeMemoryDriver()
{
    return std::make_unique<TMemoryDriver>();
}

} // namespace

VYN_REGISTER_DRIVER(MakeMemoryDriver)
// guide-end memory-register

} // namespace vyn::test
