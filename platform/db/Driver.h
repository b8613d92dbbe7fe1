#pragma once

// The one interface between datasets and database engines. A driver opens tables as cursors;
// datasets never see the engine behind them.

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/db/Fields.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vyn {

// One record as a cursor hands it out: its key, its column values and which are still unread.
struct TCursorRecord
{
    TBookmark Key;
    std::vector<Variant> Values; // one per field definition
    // Columns left unread (bit i: column i), to be read with FetchKey when a field asks: a
    // walk that never looks at a memo does not pay for copying it.
    std::uint64_t Deferred = 0;
};

// One field of an order: descending, or compared without regard to (ASCII) case.
struct TOrderField
{
    QString Name;
    bool Descending = false;
    bool CaseInsensitive = false;
};
using TOrder = std::vector<TOrderField>;

// What a table learned of changes other connections committed to it since it was last asked.
struct TChangeNotice
{
    // Something changed: the records a dataset shows may be stale.
    bool Changed = false;
    // The keys of the rows changed (their key fields' values as text, ", "-joined) when the
    // engine names them; a change of unknown rows (or too many to list) leaves it short.
    QStringList Keys;
};

// An open table in a chosen order. Keys name records and carry what is needed to find the
// place of a record that has gone.
class TTableCursor
{
public:
    virtual ~TTableCursor() = default;

    virtual void GetFieldDefs(TFieldDefs& Defs) = 0;
    virtual bool ReadOnly() const = 0;
    // Whether RecNo and RecordCount come without counting records at each jump: a local
    // table's indexed count, or a result that keeps each record's position in its key.
    virtual bool Sequenced() const { return true; }
    // Orders the records by these fields (then by their identity); empty: natural order.
    virtual void SetOrder(const TOrder& Fields) = 0;

    // The table's indexes, its primary key's among them; none for a query.
    virtual void GetIndexDefs(TIndexDefs& Defs) = 0;
    // Adds an index to the table (a unique one fails with a key violation naming it when
    // records already share a key); removes one by name. Queries raise EDatabaseError.
    virtual void AddIndex(const TIndexDef& Def) = 0;
    virtual void DeleteIndex(const QString& Name) = 0;

    // The record after (before) From in the order; an empty From means the start (the end).
    virtual bool FetchNext(const TBookmark& From, TCursorRecord& Out) = 0;
    virtual bool FetchPrior(const TBookmark& From, TCursorRecord& Out) = 0;
    // The record a key names, when it still exists; every column read.
    virtual bool FetchKey(const TBookmark& Key, TCursorRecord& Out) = 0;
    virtual bool KeyExists(const TBookmark& Key) = 0;
    virtual int CompareKeys(const TBookmark& A, const TBookmark& B) = 0;
    // Counted by the engine on each call; the dataset keeps the count between changes.
    virtual int RecordCount() = 0;
    // 1-based position of the record a key names: a count, on each call.
    virtual int RecNo(const TBookmark& Key) = 0;
    // The same, knowing that the record Known stood at KnownRecNo with the records as they are:
    // an engine may count only the records between the two. -1: count as RecNo does.
    virtual int RecNoFrom(const TBookmark& /*Known*/, int /*KnownRecNo*/, const TBookmark& /*Key*/)
    {
        return -1;
    }

    // Writes. Values are updated with what the database stored (keys it gave). Update and
    // Delete fail with EDatabaseError when the record differs from Original (another user
    // changed or deleted it); nothing is written then.
    virtual TBookmark Insert(std::vector<Variant>& Values) = 0;
    virtual TBookmark Update(const TBookmark& Key, const std::vector<Variant>& Original,
                             std::vector<Variant>& Values) = 0;
    virtual void Delete(const TBookmark& Key, const std::vector<Variant>& Original) = 0;
    // Forgets anything read ahead, so the next fetch sees the table as it is now.
    virtual void Refresh() = 0;
    // The dataset's refresh: as Refresh, and an order sorted once (one no index serves) is
    // sorted again, so that records others added show.
    virtual void Requery() { Refresh(); }

    // Limits the records to those whose fields equal the values (a detail of its master);
    // no fields: all records.
    virtual void SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values) = 0;
    // The first record in the order whose fields equal the values.
    virtual bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                        TCursorRecord& Out) = 0;

    // The search index over memo fields (platform/db/keyset/SearchIndex.h), kept by tables of
    // the engines that can; the defaults say "none" and the search walks the records.
    //
    // The fields indexed: a setting stored with the table, so every opener keeps it.
    virtual QStringList SearchIndexFields() { return {}; }
    // Turns the index of a memo field on or off; raises EDatabaseError where the table cannot
    // keep one.
    virtual void SetSearchIndex(const QString& Field, bool On);
    // Readies the field's index for a search: checks it is whole (made again when missing or
    // damaged) and works off records that other writers changed, for about BudgetMs. The number
    // of records still to do (0: ready), or -1: the index cannot be used now.
    virtual int PrepareSearchIndex(const QString& /*Field*/, int /*BudgetMs*/) { return -1; }
    // The keys of the records after From (empty: from the start) in the order and range whose
    // field's indexed text may hold the folded text, at most Limit; a superset of those that do.
    // Consecutive: how many of the first keys follow From and each other with no record between
    // (the caller moves there by Next). False: the index cannot answer (the caller walks).
    virtual bool SearchCandidates(const QString& /*Field*/, const QString& /*FoldedText*/,
                                  const TBookmark& /*From*/, int /*Limit*/,
                                  std::vector<TBookmark>& /*Out*/, int& /*Consecutive*/)
    {
        return false;
    }

    // Groups the following writes into one transaction of the cursor's connection until Commit
    // (or Rollback); each write stays its own step inside it and undoes only itself when it
    // fails. Cursors without transactions write each record at once.
    virtual void StartTransaction() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    // Change notices. WatchChanges(true) starts listening for changes other connections commit
    // to the table (false stops); it returns false, saying why in Why, when the table cannot
    // tell (then nothing is ever noticed). TakeChanges returns what was noticed since the last
    // call, without waiting for anything. A cursor whose notices arrive on a socket names it in
    // ChangeSocket (and calls ChangeNoticeArrived when it learns of a notice outside
    // TakeChanges); one whose table is a file that the file system reports changes of names
    // the files in ChangeFiles. A cursor with neither is asked at every idle turn.
    virtual bool WatchChanges(bool On, QString& Why);
    virtual TChangeNotice TakeChanges() { return {}; }
    virtual int ChangeSocket() const { return -1; }
    virtual QStringList ChangeFiles() const { return {}; }
};

// A parameter of a query as the driver binds it: its name (without ":") and value.
struct TQueryParam
{
    QString Name;
    Variant Value;
};

// A database engine's driver: tables by name in a folder, or on a server.
class TDriver
{
public:
    virtual ~TDriver() = default;
    virtual QString Name() const = 0;
    // A driver of table files reads them from the database's folder ("PATH"). A server's driver
    // connects with the database's parameters (NAME=value lines) instead; the location Connect
    // returns names that connection and is what the other calls get as Folder until Disconnect.
    virtual bool UsesFolder() const { return true; }
    virtual QString Connect(const QStringList& /*Params*/) { return QString(); }
    virtual void Disconnect(const QString& /*Location*/) {}
    virtual std::unique_ptr<TTableCursor> OpenTable(const QString& Folder, const QString& TableName,
                                                    bool ReadOnly) = 0;
    // Creates the table with its indexes (the primary key's among them).
    virtual void CreateTable(const QString& Folder, const QString& TableName,
                             const TFieldDefs& Defs, const TIndexDefs& Indexes) = 0;
    virtual void DeleteTable(const QString& Folder, const QString& TableName) = 0;
    virtual void EmptyTable(const QString& Folder, const QString& TableName) = 0;
    virtual bool TableExists(const QString& Folder, const QString& TableName) = 0;
    // Runs a query over the tables of the folder that its SQL names. Live: the records can be
    // written back to the one table they come from.
    virtual std::unique_ptr<TTableCursor> OpenQuery(const QString& Folder, const QString& Sql,
                                                    const std::vector<TQueryParam>& Params,
                                                    bool Live) = 0;
    // Runs a statement that returns no records; the number of rows it changed.
    virtual int ExecSQL(const QString& Folder, const QString& Sql,
                        const std::vector<TQueryParam>& Params) = 0;
    // The names of the parameters a statement binds, as the engine reads its text (what is a
    // string or a comment differs); by default ParseParamNames.
    virtual QStringList ParamNames(const QString& Sql) const;
};

// --- For drivers: what every engine's indexes share.

// Adds an index as its engine lists it: its fields, those of them that sort descending and those
// compared without case (all of them become ixDescending / ixCaseInsensitive). A second primary
// key, or a name already listed, is passed over.
void AddListedIndex(TIndexDefs& Defs, const QString& Name, const QStringList& Fields,
                    QStringList Desc, QStringList NoCase, bool Unique, bool Primary);
// Raises the error of an index that cannot be added to a table that has these: a primary key
// (made with the table only), one without a name, or a name in use.
void CheckNewIndex(const TIndexDef& Def, const TIndexDefs& Existing, const QString& Label);
// The index to delete, by name; raises when the table has none of that name.
const TIndexDef& IndexToDelete(const TIndexDefs& Existing, const QString& Name,
                               const QString& Label);
// The key violation of a record that repeats the key of this unique index.
EDatabaseError KeyViolationOf(const TIndexDef& Index, const QString& Label);
// The table's field that an index names; raises EDatabaseError (dekNotFound) naming the index
// and the field when the table has none of that name.
const TFieldDef& IndexedField(const TIndexDef& Index, const TFieldDefs& Fields, const QString& Name,
                              const QString& Label);

// The names of the parameters (":Name") of a statement, in order of first use.
QStringList ParseParamNames(const QString& Sql);

// The driver an alias without one uses: the one for folders of table files.
QString DefaultDriverName();
// Drivers by name (empty: the default one); raises EDatabaseError for one not in the program,
// saying how to get it.
TDriver& FindDriver(const QString& Name);
void RegisterDriver(std::unique_ptr<TDriver> Driver);
// The names of the drivers in the program, sorted.
QStringList DriverNames();

// Registers a driver from a static initialiser of its source file: a driver is in a program
// when its archive is linked (whole, as Vyn's CMake targets link every archive).
#define VYN_REGISTER_DRIVER(Make)                                                                  \
    namespace {                                                                                    \
    [[maybe_unused]] const bool vynDriverRegistered = (::vyn::RegisterDriver(Make()), true);       \
    }

// Called by a driver when a change notice arrived without being asked for (read from a socket,
// or with a statement's result), so that it is taken soon; set by the watcher of the datasets.
void ChangeNoticeArrived();
void SetChangeNoticeArrived(std::function<void()> Handler);

// How long a write waits for a table that another connection holds locked.
int LockTimeoutMs();
void SetLockTimeoutMs(int Milliseconds);

} // namespace vyn
