#pragma once

// Tables, queries and the dataset over a driver's cursor they share; databases; the session
// with its aliases.

#include "platform/core/Component.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Driver.h"

#include <functional>
#include <memory>

namespace vyn {

class TDatabase;
class TSession;

VYN_ENUM(TConfigModes, cfmVirtual, cfmPersistent, cfmSession)
using TConfigMode = Set<TConfigModes>;

// A connection to the tables of one alias or folder. Datasets list themselves here while open.
class TDatabase : public TComponent
{
    VYN_CLASS(TDatabase, TComponent)
public:
    explicit TDatabase(TComponent* AOwner);
    ~TDatabase() override;

    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& Value);
    QString AliasName() const { return m_aliasName; }
    void SetAliasName(const QString& Value);
    QString DriverName() const { return m_driverName; }
    void SetDriverName(const QString& Value);
    TStringList* Params() const { return m_params.get(); }
    void SetParams(TStringList* Value) { m_params->Assign(Value); }
    bool Connected() const { return m_connected; }
    void SetConnected(bool Value);
    void Open() { SetConnected(true); }
    void Close();
    bool KeepConnection() const { return m_keepConnection; }
    void SetKeepConnection(bool Value) { m_keepConnection = Value; }
    bool Temporary() const { return m_temporary; }

    int DataSetCount() const { return int(m_dataSets.size()); }
    TDataSet* DataSets(int Index) const;

    // The folder that holds the tables, and the driver that reads them (once connected).
    QString Directory() const { return m_directory; }
    TDriver& Driver() const;

    void RegisterClient(TDataSet* DataSet);
    void UnregisterClient(TDataSet* DataSet);

    // Groups the writes of the database's open tables (and of those opened meanwhile) into one
    // transaction per table until Commit or Rollback: the records are stored together, with one
    // wait for the disk, and other connections see them at the commit. A write that fails
    // inside it undoes only itself. Each table file commits on its own (a commit that fails
    // for one table leaves the others committed); a dataset closed meanwhile commits its part.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

private:
    friend class TSession;
    void TransactionStep(int Step);
    bool m_inTransaction = false;
    QString m_databaseName;
    QString m_aliasName;
    QString m_driverName;
    std::unique_ptr<TStringList> m_params = std::make_unique<TStringList>();
    bool m_connected = false;
    bool m_keepConnection = true;
    bool m_temporary = false;
    QString m_directory;
    TDriver* m_driver = nullptr;
    std::vector<TDataSet*> m_dataSets;
};

// A dataset that belongs to a database named by DatabaseName.
class TDBDataSet : public TDataSet
{
    VYN_CLASS(TDBDataSet, TDataSet)
public:
    using TDataSet::TDataSet;
    ~TDBDataSet() override;
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& Value);
    // The database while the dataset is open.
    TDatabase* Database() const { return m_database; }

protected:
    friend class TDatabase;
    // Finds or opens the database and lists the dataset in it.
    TDatabase* OpenDatabase();
    void CloseDatabase();
    // A step of the database's transaction (0 start, 1 commit, 2 rollback) for this dataset's
    // writes.
    virtual void TransactionStep(int /*Step*/) {}

private:
    QString m_databaseName;
    TDatabase* m_database = nullptr;
};

// A dataset over a driver's cursor: the navigation and editing hooks for tables and queries.
class TCursorDataSet : public TDBDataSet
{
    VYN_CLASS(TCursorDataSet, TDBDataSet)
public:
    using TDBDataSet::TDBDataSet;
    ~TCursorDataSet() override;
    bool CanModify() const override;
    bool IsSequenced() const override;

    // Reads again what the controls show when another user (another program, or another
    // connection of this one) changes the table: at the application's idle turns, only while
    // the dataset is browsing (see TAutoRefresh, TDataSet::RereadWindow). Off by default. A
    // dataset whose table cannot tell of changes (a query's result; a server table without its
    // change trigger that this user may not add) says so in the log (VynAutoRefreshLog) and
    // stays as it was read.
    bool AutoRefresh() const { return m_autoRefresh; }
    void SetAutoRefresh(bool Value);

protected:
    // Opens the driver's cursor for this dataset.
    virtual std::unique_ptr<TTableCursor> CreateCursor(TDatabase* Database) = 0;
    TTableCursor* Cursor() const { return m_cursor.get(); }
    // Closes without events, for destructors: the links still learn the data is gone.
    void CloseQuietly();

    void InternalOpen() override;
    void InternalClose() override;
    void TransactionStep(int Step) override;
    void InternalFirst() override;
    void InternalLast() override;
    TGetResult GetRecord(TRecordBuffer& Buffer, TGetMode GetMode) override;
    void InternalSetToRecord(const TRecordBuffer& Buffer) override;
    void InternalGotoBookmark(const TBookmark& Bookmark) override;
    void InternalEdit(TRecordBuffer& Buffer) override;
    void InternalPost(TRecordBuffer& Buffer, const std::vector<Variant>& Original,
                      bool Inserting) override;
    void InternalDelete(const TRecordBuffer& Buffer) override;
    void InternalRefresh() override;
    bool InternalReadStored(const TRecordBuffer& Buffer, std::vector<Variant>& Values) override;
    void InternalLoadDeferred(TRecordBuffer& Buffer) override;
    bool InternalBookmarkValid(const TBookmark& Bookmark) const override;
    int InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const override;
    int InternalRecordCount() const override;
    int InternalRecNo(const TBookmark& Key) const override;
    int InternalRecNoFrom(const TBookmark& Known, int KnownRecNo,
                          const TBookmark& Key) const override;
    bool InternalLocate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                        std::vector<Variant>& Found, TBookmark& FoundKey) override;
    void CheckInvariants() const override;

private:
    friend class TAutoRefresh;
    enum class Crack { Bof, Eof, OnRecord };
    // The cursor listens for its table's changes while the dataset is open with AutoRefresh.
    void StartWatching();
    void StopWatching();
    void Take(TRecordBuffer& Buffer, TCursorRecord& Record);
    std::vector<Variant> Columns(const std::vector<Variant>& Values) const;

    std::unique_ptr<TTableCursor> m_cursor;
    TBookmark m_cursorKey;
    Crack m_crack = Crack::Bof;
    bool m_autoRefresh = false;
    bool m_watching = false;
    bool m_noticePending = false; // a change noticed, not read again yet
};

class TMasterDataLink;

// A table of a database: its records in the order of IndexName or IndexFieldNames; with a
// MasterSource, only those whose first order fields equal the master's MasterFields.
//
// Orders, ranges, FindKey, Locate and lookups are searches of an index when the table has one
// whose leading fields are the order's (or the looked-up fields): each read of the next records
// seeks to where the last one ended. In an order that no index serves, each read of the next
// records sorts the whole table (or range) again: fine for small tables, slow for large ones,
// so give such an order an index (AddIndex).
class TTable : public TCursorDataSet
{
    VYN_CLASS(TTable, TCursorDataSet)
public:
    explicit TTable(TComponent* AOwner);
    ~TTable() override;

    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& Value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value);
    // The order by fields: "Last;First", each field ascending and compared with case unless
    // followed by ":D" (descending), ":N" (without regard to case) or ":DN". Setting it clears
    // IndexName.
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& Value);
    // The order of a named index of the table, with its directions and case rule; "" and no
    // IndexFieldNames: the order records were added in. Setting it clears IndexFieldNames.
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString& Value);
    // The table's indexes: read from the table when it opens and after AddIndex or
    // DeleteIndex; what CreateTable makes (the primary key's index among them).
    TIndexDefs* IndexDefs() { return &m_indexDefs; }
    // Reads the indexes from the table, open or not.
    void UpdateIndexDefs();
    // Adds an index to the table, open or not; a unique index over records that share a key
    // raises a key violation and nothing is made.
    void AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options = {},
                  const QString& DescFields = QString(), const QString& CaseInsFields = QString());
    void DeleteIndex(const QString& Name);
    // A search index of a memo field (see platform/db/keyset/SearchIndex.h): stored with the
    // table, so every program that opens it keeps the index up to date, and the searches of
    // the data-aware rich edit (FindInRecords, ReplaceInRecords) ask it for the records that
    // may hold a text instead of reading each. Open or not; raises EDatabaseError for a field
    // that is not a memo, a read-only table, or an engine that keeps no such index.
    void SetSearchIndex(const QString& FieldName, bool On);
    bool SearchIndex(const QString& FieldName);
    // For the searches, on the open table: see TTableCursor::PrepareSearchIndex and
    // SearchCandidates (Text as the user typed it; it is folded here).
    int PrepareSearchIndex(const QString& FieldName, int BudgetMs);
    bool SearchCandidates(const QString& FieldName, const QString& Text, const TBookmark& From,
                          int Limit, std::vector<TBookmark>& Out, int& Consecutive);
    // Moves to the first record whose leading order fields equal KeyValues; false, not moving,
    // when none does.
    bool FindKey(const std::vector<Variant>& KeyValues);
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* Value);
    QString MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString& Value);
    bool Exists();

    bool CanModify() const override;

    // Creates (or replaces) the table from FieldDefs and IndexDefs (an ixPrimary index is its
    // primary key; an auto-increment field is the key when none is given).
    void CreateTable();
    void EmptyTable();
    void DeleteTable();

protected:
    std::unique_ptr<TTableCursor> CreateCursor(TDatabase* Database) override;
    void InternalInitRecord(TRecordBuffer& Buffer) override;

private:
    friend class TMasterDataLink;
    TDatabase* TargetDatabase();
    // Takes the order of the fields or of the index (one of them empty), at once when open.
    void SetOrder(const QString& FieldNames, const QString& IndexName);
    // The fields of the current order, with their directions and case rules.
    TOrder CurrentOrder() const;
    // Runs Action on the open cursor, or on one opened for it when the table is closed.
    void WithCursor(const std::function<void(TTableCursor&)>& Action);
    // The detail fields and the master's values they must equal.
    bool MasterValues(QStringList& DetailFields, std::vector<Variant>& Values) const;
    // Reread: the master's records were read again (opened, refreshed), so the detail's may
    // have changed too even when the master's key values did not.
    void MasterChanged(bool Reread = false);

    QString m_tableName;
    QString m_indexFieldNames;
    QString m_indexName;
    TIndexDefs m_indexDefs;
    QString m_masterFields;
    bool m_readOnly = false;
    std::unique_ptr<TMasterDataLink> m_masterLink;
    std::vector<Variant> m_masterValues;
};

class TParamSourceLink;

// A parameter of a query.
class TParam
{
public:
    QString Name;
    TFieldType DataType = ftUnknown;
    Variant Value; // unassigned until given
    bool IsNull() const { return Value.IsEmpty(); }
    void Clear() { Value = Variant(Null); }
    void SetAsString(const QString& V) { Value = Variant(V); }
    void SetAsInteger(int V) { Value = Variant(V); }
    void SetAsFloat(double V) { Value = Variant(V); }
    void SetAsDateTime(const QDateTime& V) { Value = Variant(V); }
    QString AsString() const { return Value.ToString(); }
    int AsInteger() const { return Value.ToInt(); }
};

// A query over the tables of its database. Parameters (":Name") without a value take the
// fields of the same names from DataSource's dataset, and the query runs again when that
// dataset moves. Its records can be written only when it is a live query on one table.
class TQuery : public TCursorDataSet
{
    VYN_CLASS(TQuery, TCursorDataSet)
public:
    explicit TQuery(TComponent* AOwner);
    ~TQuery() override;

    TStringList* SQL() const { return m_sql.get(); }
    void SetSQL(TStringList* Value) { m_sql->Assign(Value); }
    int ParamCount() const { return int(m_params.size()); }
    TParam& Params(int Index);
    TParam& ParamByName(const QString& Name);
    TParam* FindParam(const QString& Name);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    bool RequestLive() const { return m_requestLive; }
    void SetRequestLive(bool Value);
    // Runs a statement that returns no records; the number of rows it changed.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

protected:
    std::unique_ptr<TTableCursor> CreateCursor(TDatabase* Database) override;

private:
    friend class TParamSourceLink;
    void SqlChanged();
    std::vector<TQueryParam> BoundParams(const TDriver& Driver) const;
    void SourceChanged();

    std::unique_ptr<TStringList> m_sql = std::make_unique<TStringList>();
    std::vector<TParam> m_params;
    std::unique_ptr<TParamSourceLink> m_sourceLink;
    bool m_requestLive = false;
    int m_rowsAffected = 0;
};

// The session: aliases, the configuration mode and the open databases.
class TSession : public TComponent
{
    VYN_CLASS(TSession, TComponent)
public:
    explicit TSession(TComponent* AOwner);
    ~TSession() override;

    // Which alias stores are seen and written: the persistent file, the process, the session.
    TConfigMode ConfigMode() const { return m_configMode; }
    void SetConfigMode(TConfigMode Value) { m_configMode = Value; }

    bool IsAlias(const QString& Name) const;
    void GetAliasNames(TStrings* List) const;
    void GetAliasParams(const QString& Name, TStrings* List) const;
    QString GetAliasDriverName(const QString& Name) const;
    // Adds an alias to the store the configuration mode names: the persistent file when it
    // holds cfmPersistent, the process when cfmVirtual, otherwise the session only.
    void AddAlias(const QString& Name, const QString& Driver, TStrings* List);
    void AddStandardAlias(const QString& Name, const QString& Path, const QString& DefaultDriver);
    void DeleteAlias(const QString& Name);

    int DatabaseCount() const { return int(m_databases.size()); }
    TDatabase* Databases(int Index) const;
    TDatabase* FindDatabase(const QString& DatabaseName) const;
    // The database of that name, or a temporary one for the alias or folder, connected.
    TDatabase* OpenDatabase(const QString& DatabaseName);

    // Where persistent aliases are kept: $VYN_ALIAS_FILE, else the user's configuration folder.
    static QString AliasFileName();

private:
    friend class TDatabase;
    struct Alias
    {
        QString driver;
        QStringList params; // NAME=value lines
    };
    bool FindAlias(const QString& Name, Alias& Out) const;
    void AddDatabase(TDatabase* Db);
    void RemoveDatabase(TDatabase* Db);

    TConfigMode m_configMode{cfmVirtual, cfmPersistent, cfmSession};
    std::map<QString, Alias> m_sessionAliases; // upper-case names
    std::vector<TDatabase*> m_databases;
};

// The default session, created on first use and freed when the database unit finalises.
class TSessionRef
{
public:
    TSession* operator->() const { return Get(); }
    TSession& operator*() const { return *Get(); }
    operator TSession*() const { return Get(); }
    static TSession* Get();
    // The default session if one was made; none is made for asking.
    static TSession* Existing();
    static void Free();
};
inline constexpr TSessionRef Session{};

} // namespace vyn
