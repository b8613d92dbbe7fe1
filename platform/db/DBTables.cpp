/*
 * Connects datasets to storage drivers through one process-wide session, which keeps a list of
 * databases and resolves alias names from up to three stores (a per-session map, a process-wide
 * map and an alias file), chosen by its ConfigMode. On connect, a TDatabase turns its alias or
 * folder into a driver and a directory string; datasets reach a database through the session and
 * register with it, so closing the database closes them. TCursorDataSet maps record navigation
 * onto a driver cursor by keeping the current record's key and a crack (before the first record,
 * on a record, or past the last). TTable builds its cursor from a table name, an order and a
 * master range; TQuery builds it from SQL and bound parameters. Data links re-apply the master
 * range, or re-run the query, when the linked dataset moves.
 */
#include "platform/db/DBTables.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/db/DataSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <map>

namespace vyn {

namespace {

// Alias keys are compared in this form, so " dbdemos " and "DBDEMOS" are the same alias.
QString Upper(const QString& s)
{
    return s.trimmed().toUpper();
}

// Returns the trimmed text after the first '=' of the first line whose trimmed name matches
// case-insensitively. Lines with no '=' or a leading '=' (eq <= 0) are skipped, and no match gives
// an empty string. Example: "Path = /data" asked for PATH gives "/data".
QString ParamValue(const QStringList& params, const QString& name)
{
    for (const QString& line : params) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// Aliases known to the whole process but not written anywhere.
std::map<QString, std::pair<QString, QStringList>>& VirtualAliases()
{
    // Constructed on first call and shared by every session; keys are uppercased names, values are
    // (driver, parameter lines).
    static std::map<QString, std::pair<QString, QStringList>> aliases;
    return aliases;
}

// The persistent alias file: "[NAME]" sections of "KEY=value" lines, DRIVER among them.
using AliasMap = std::map<QString, std::pair<QString, QStringList>>;

// Parses the whole file on every call; a missing or unreadable file gives an empty map, not an
// error. Blank lines and lines starting with ';' or '#' are ignored.
AliasMap ReadAliasFile()
{
    AliasMap result;
    QFile f(TSession::AliasFileName());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QString section;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            // A header alone creates the alias with the default driver, so an alias with no DRIVER
            // line still resolves; a repeated section merges into the same entry.
            result[Upper(section)].first = DefaultDriverName();
            continue;
        }
        // Key lines before the first header are dropped, and so are lines without '='.
        if (section.isEmpty() || !line.contains(QLatin1Char('=')))
            continue;
        auto& alias = result[Upper(section)];
        // DRIVER goes to the pair's first member and takes everything after the first '='; every
        // other line is kept whole as a parameter line.
        if (line.section(QLatin1Char('='), 0, 0)
                .trimmed()
                .compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            alias.first = line.section(QLatin1Char('='), 1).trimmed();
        else
            alias.second << line;
    }
    return result;
}

// Rewrites the whole file from the map, in the map's sorted key order, so comments and layout of
// the old file are not kept. QSaveFile replaces the target only on commit, so a failed write
// leaves the previous file in place.
void WriteAliasFile(const AliasMap& aliases)
{
    const QString name = TSession::AliasFileName();
    // The folder under the config location may not exist yet, and opening the file would fail
    // without it.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EDatabaseError(QStringLiteral("Cannot write the alias configuration '%1'").arg(name),
                             dekReadOnly);
    QTextStream out(&f);
    for (const auto& [key, alias] : aliases) {
        out << '[' << key << "]\n"
            << "DRIVER=" << alias.first << '\n';
        for (const QString& p : alias.second)
            out << p << '\n';
        out << '\n';
    }
    out.flush();
    // A commit that fails is reported like a failed open, as dekReadOnly.
    if (!f.commit())
        throw EDatabaseError(QStringLiteral("Cannot write the alias configuration '%1'").arg(name),
                             dekReadOnly);
}

// Null until TSessionRef::Get creates the session and again after Free; the destructors below test
// it so they never call into a freed session.
TSession* g_session = nullptr;

// Registers the unit with a callback that frees the session.
const TUnitRegistration dbUnit("DBTables", {}, nullptr, [] { TSessionRef::Free(); });

} // namespace

// --- TDatabase -------------------------------------------------------------------------------

const TClassInfo& TDatabase::StaticClassInfo()
{
    using C = TDatabase;
    // Built once; binds each property name to its getter and setter.
    static const TClassInfo info =
        TClassBuilder<C>("TDatabase")
            .Property("DatabaseName", &C::DatabaseName, &C::SetDatabaseName)
            .Property("AliasName", &C::AliasName, &C::SetAliasName)
            .Property("DriverName", &C::DriverName, &C::SetDriverName)
            .Property("Params", &C::Params, &C::SetParams)
            .Property("Connected", &C::Connected, &C::SetConnected)
            .Property("KeepConnection", &C::KeepConnection, &C::SetKeepConnection)
            .Build();
    return info;
}
VYN_REGISTER_CLASS(TDatabase)

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner)
{
    // Joining the session's list is what lets FindDatabase and OpenDatabase reuse this database by
    // name.
    Session->AddDatabase(this);
}

// Close first so the datasets are closed while the database still exists. During ~TSession the
// session is still set and iterates a copy of its list, so this removal does not disturb that
// loop.
TDatabase::~TDatabase()
{
    Close();
    if (g_session)
        g_session->RemoveDatabase(this);
}

void TDatabase::SetDatabaseName(const QString& Value)
{
    if (m_connected)
        DatabaseError(dekState, QStringLiteral("Cannot rename a connected database"), this);
    m_databaseName = Value;
}

// Alias and driver exclude each other: a non-empty alias clears the driver name; an empty one
// leaves the driver as it is.
void TDatabase::SetAliasName(const QString& Value)
{
    if (m_connected)
        DatabaseError(dekState, QStringLiteral("Cannot change the alias of a connected database"),
                      this);
    m_aliasName = Value;
    if (!Value.isEmpty())
        m_driverName.clear();
}

void TDatabase::SetDriverName(const QString& Value)
{
    if (m_connected)
        DatabaseError(dekState, QStringLiteral("Cannot change the driver of a connected database"),
                      this);
    m_driverName = Value;
    // The mirror of SetAliasName: a non-empty driver name clears the alias.
    if (!Value.isEmpty())
        m_aliasName.clear();
}

// While the component is loading, a streamed true is ignored and the connection is made on first
// use. Connecting resolves the driver and parameters from the alias when one is set, then takes
// one of two paths: a server driver gets merged parameters and returns the connection's directory
// string, and a folder driver needs an existing directory.
void TDatabase::SetConnected(bool Value)
{
    if (ComponentState().Contains(csLoading) && Value)
        return; // connected on first use
    if (Value == m_connected) {
        return;
    }
    if (!Value) {
        Close();
        return;
    }
    // The setters keep at most one of driver and alias non-empty, so the alias's driver replaces
    // this one only when there is no own driver.
    QString driver = m_driverName;
    QString path = ParamValue(m_params->ToStringList(), QStringLiteral("PATH"));
    QStringList params;
    if (!m_aliasName.isEmpty()) {
        TSession::Alias alias;
        // An unknown alias throws before any member changes, so the database stays disconnected.
        if (!Session->FindAlias(m_aliasName, alias))
            DatabaseError(dekNotFound, QStringLiteral("Alias '%1' not found").arg(m_aliasName),
                          this);
        driver = alias.driver;
        params = alias.params;
        // The database's own PATH wins; the alias's is used only when the database names none.
        const QString aliasPath = ParamValue(alias.params, QStringLiteral("PATH"));
        if (path.isEmpty())
            path = aliasPath;
    }
    // Each own line first removes every alias line of the same name, then is appended. Example:
    // alias "USER=a", "HOST=h" and own "USER=b" give "HOST=h", "USER=b".
    if (TDriver& server = FindDriver(driver); !server.UsesFolder()) {
        // The database's own parameters (its login) over the alias's.
        for (const QString& line : m_params->ToStringList()) {
            const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
            params.erase(std::remove_if(params.begin(), params.end(),
                                        [&name](const QString& p) {
                                            return p.section(QLatin1Char('='), 0, 0)
                                                       .trimmed()
                                                       .compare(name, Qt::CaseInsensitive) == 0;
                                        }),
                         params.end());
            params << line;
        }
        // Connect's result serves as the directory for all later driver calls and for Disconnect.
        // m_connected is set only after Connect returns, so a throwing Connect leaves the database
        // disconnected.
        m_directory = server.Connect(params);
        m_driver = &server;
        m_connected = true;
        return;
    }
    // With no PATH in the database or its alias, a folder database uses the process's current
    // directory.
    if (path.isEmpty())
        path = QDir::currentPath();
    if (!QFileInfo(path).isDir())
        DatabaseError(
            dekNotFound,
            QStringLiteral("Path '%1' of database '%2' not found").arg(path, m_databaseName));
    m_driver = &FindDriver(driver);
    // Stored absolute, so a later change of the current directory does not move the database.
    m_directory = QFileInfo(path).absoluteFilePath();
    m_connected = true;
}

// Closes every registered dataset, then disconnects server drivers; folder drivers are only
// forgotten.
void TDatabase::Close()
{
    if (!m_connected)
        return;
    // A copy is walked because closing a cursor dataset unregisters it, erasing it from m_dataSets
    // during the loop.
    for (TDataSet* d : std::vector<TDataSet*>(m_dataSets))
        d->Close();
    m_connected = false;
    if (m_driver && !m_driver->UsesFolder())
        m_driver->Disconnect(m_directory);
    m_driver = nullptr;
}

TDataSet* TDatabase::DataSets(int Index) const
{
    if (Index < 0 || Index >= DataSetCount())
        DatabaseError(dekNotFound, QStringLiteral("Dataset index out of range"), this);
    return m_dataSets[size_t(Index)];
}

// Every driver call goes through here, so using a database that is not connected fails with
// dekConnection.
TDriver& TDatabase::Driver() const
{
    if (!m_driver)
        DatabaseError(dekConnection,
                      QStringLiteral("Database '%1' is not connected").arg(m_databaseName));
    return *m_driver;
}

void TDatabase::RegisterClient(TDataSet* DataSet)
{
    // A dataset is listed at most once.
    if (std::find(m_dataSets.begin(), m_dataSets.end(), DataSet) == m_dataSets.end())
        m_dataSets.push_back(DataSet);
}

void TDatabase::UnregisterClient(TDataSet* DataSet)
{
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), DataSet), m_dataSets.end());
}

// --- TDBDataSet ------------------------------------------------------------------------------

const TClassInfo& TDBDataSet::StaticClassInfo()
{
    using C = TDBDataSet;
    static const TClassInfo info =
        TClassBuilder<C>("TDBDataSet")
            .Property("DatabaseName", &C::DatabaseName, &C::SetDatabaseName)
            .Build();
    return info;
}

TDBDataSet::~TDBDataSet()
{
    CloseDatabase();
}

void TDBDataSet::SetDatabaseName(const QString& Value)
{
    CheckInactive();
    m_databaseName = Value;
}

// Resolves the name through the session only once and keeps the pointer; registering lets the
// database close this dataset when the database closes.
TDatabase* TDBDataSet::OpenDatabase()
{
    if (!m_database) {
        m_database = Session->OpenDatabase(m_databaseName);
        m_database->RegisterClient(this);
    }
    return m_database;
}

// Unregisters only while the database is still in the session's list, so a database already
// deleted is never dereferenced. The pointer is cleared either way, and the database itself stays
// open even when no client is left.
void TDBDataSet::CloseDatabase()
{
    if (m_database && g_session) {
        for (int i = 0; i < g_session->DatabaseCount(); ++i)
            if (g_session->Databases(i) == m_database)
                m_database->UnregisterClient(this);
    }
    m_database = nullptr;
}

// --- TCursorDataSet -------------------------------------------------------------------------

const TClassInfo& TCursorDataSet::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TCursorDataSet>("TCursorDataSet").Build();
    return info;
}

TCursorDataSet::~TCursorDataSet()
{
    CloseQuietly();
}

// Used by the destructors of this class, TTable and TQuery: it sets the state to inactive directly
// and drops the cursor and the database link. TTable and TQuery call it before detaching their
// data links.
void TCursorDataSet::CloseQuietly()
{
    if (Active()) {
        SetState(dsInactive);
        m_cursor.reset();
        CloseDatabase();
    }
}

bool TCursorDataSet::CanModify() const
{
    // Needs an open cursor that is not read-only; TTable adds its own ReadOnly on top.
    return Active() && m_cursor && !m_cursor->ReadOnly();
}

bool TCursorDataSet::IsSequenced() const
{
    // With no cursor the dataset reports itself sequenced.
    return !m_cursor || m_cursor->Sequenced();
}

void TCursorDataSet::InternalOpen()
{
    TDatabase* db = OpenDatabase();
    // Releases the database link if the cursor or its field definitions fail; dismissed only after
    // both succeed.
    auto undo = Finally([this] { CloseDatabase(); });
    try {
        m_cursor = CreateCursor(db);
        m_cursor->GetFieldDefs(FieldDefs());
    } catch (const EDatabaseError& e) {
        m_cursor.reset();
        // One that already names its component (this dataset or its database) stays as it is.
        if (e.Component())
            throw;
        // Errors that name no component are raised again naming this dataset.
        DatabaseError(e, this);
    }
    undo.Dismiss();
    // A fresh open sits before the first record with no key, so the first gmNext fetches from the
    // start.
    m_crack = Crack::Bof;
    m_cursorKey.clear();
}

void TCursorDataSet::InternalClose()
{
    m_cursor.reset();
    CloseDatabase();
    m_cursorKey.clear();
    m_crack = Crack::Bof;
}

void TCursorDataSet::InternalFirst()
{
    // Only the crack moves; the next gmNext asks the cursor with an empty key, which means from
    // the start.
    m_crack = Crack::Bof;
    m_cursorKey.clear();
}

void TCursorDataSet::InternalLast()
{
    // The next gmPrior asks with an empty key, which fetches from the end.
    m_crack = Crack::Eof;
    m_cursorKey.clear();
}

// Moves the fetched record into the buffer and makes its key the cursor's position. Deferred is a
// bitmask of columns not read yet, loaded later by InternalLoadDeferred.
void TCursorDataSet::Take(TRecordBuffer& Buffer, TCursorRecord& Record)
{
    Buffer.Key = std::move(Record.Key);
    Buffer.Values = std::move(Record.Values);
    Buffer.Deferred = Record.Deferred;
    Buffer.Flag = bfCurrent;
    m_cursorKey = Buffer.Key;
    m_crack = Crack::OnRecord;
}

// Fetches relative to the stored key, not to a row number, so rows inserted or deleted elsewhere
// do not shift the position.
TGetResult TCursorDataSet::GetRecord(TRecordBuffer& Buffer, TGetMode GetMode)
{
    // The buffer's storage is handed to the cursor, which fills it in place.
    TCursorRecord rec;
    // The buffer's vector goes to the cursor so its storage can be reused.
    rec.Values.swap(Buffer.Values);
    // When the buffer is still empty (no record was taken), its original vector is swapped back so
    // the buffer keeps its storage.
    auto giveBack = Finally([&] {
        if (Buffer.Values.empty())
            rec.Values.swap(Buffer.Values);
    });
    switch (GetMode) {
    case gmCurrent:
        // A re-read starts here: nothing read ahead may stand in for the table as it is now.
        m_cursor->Refresh();
        // A re-read needs a current record; a key no longer found reports grError.
        if (m_crack != Crack::OnRecord || !m_cursor->FetchKey(m_cursorKey, rec))
            return grError;
        break;
    case gmNext:
        if (m_crack == Crack::Eof)
            return grEOF;
        // From before the first record an empty key is passed. Example: after InternalFirst,
        // gmNext fetches record 1 and stores its key; the next gmNext fetches record 2 after that
        // key.
        if (!m_cursor->FetchNext(m_crack == Crack::Bof ? TBookmark() : m_cursorKey, rec)) {
            // Past the last record further gmNext calls return grEOF without asking the cursor,
            // while gmPrior from here passes an empty key and gets the last record.
            m_crack = Crack::Eof;
            m_cursorKey.clear();
            return grEOF;
        }
        break;
    case gmPrior:
        if (m_crack == Crack::Bof)
            return grBOF;
        // The mirror of gmNext: from past the last record the empty key fetches from the end.
        if (!m_cursor->FetchPrior(m_crack == Crack::Eof ? TBookmark() : m_cursorKey, rec)) {
            m_crack = Crack::Bof;
            m_cursorKey.clear();
            return grBOF;
        }
        break;
    }
    Take(Buffer, rec);
    return grOK;
}

void TCursorDataSet::InternalSetToRecord(const TRecordBuffer& Buffer)
{
    // A buffer without a key leaves the position unchanged.
    if (Buffer.Key.isEmpty())
        return;
    // Mostly the key it already holds (the same bytes, shared): no need to take it again.
    if (Buffer.Key.constData() != m_cursorKey.constData())
        m_cursorKey = Buffer.Key;
    m_crack = Crack::OnRecord;
}

// The position becomes the bookmark's record even when that record is gone; a later gmCurrent then
// returns grError.
void TCursorDataSet::InternalGotoBookmark(const TBookmark& Bookmark)
{
    // Where the record stands now, when it still exists; else where it stood.
    TCursorRecord rec;
    m_cursorKey = m_cursor->FetchKey(Bookmark, rec) ? rec.Key : Bookmark;
    m_crack = Crack::OnRecord;
}

// Cuts a values vector down to the slots covered by field definitions. Example: 5 field
// definitions and 7 values give the first 5.
std::vector<Variant> TCursorDataSet::Columns(const std::vector<Variant>& Values) const
{
    const size_t n = std::min(size_t(FieldDefs().Count()), Values.size());
    return std::vector<Variant>(Values.begin(), Values.begin() + n);
}

// Refreshes the cursor and rereads the record by key, so the edit starts from the stored values; a
// record that is gone raises dekRecordDeleted. Only the common length is copied, and Deferred is
// cleared because every column was just read.
void TCursorDataSet::InternalEdit(TRecordBuffer& Buffer)
{
    TCursorRecord rec;
    m_cursor->Refresh();
    if (!m_cursor->FetchKey(Buffer.Key, rec))
        DatabaseError(dekRecordDeleted, QStringLiteral("The record was deleted by another user"),
                      this);
    Buffer.Key = rec.Key;
    for (size_t i = 0; i < rec.Values.size() && i < Buffer.Values.size(); ++i)
        Buffer.Values[i] = rec.Values[i];
    Buffer.Deferred = 0;
}

// Insert returns the new record's key and Update returns the key for the old one; either replaces
// the buffer's key. Update also gets the original column values.
void TCursorDataSet::InternalPost(TRecordBuffer& Buffer, const std::vector<Variant>& Original,
                                  bool Inserting)
{
    std::vector<Variant> values = Columns(Buffer.Values);
    try {
        Buffer.Key = Inserting ? m_cursor->Insert(values)
                               : m_cursor->Update(Buffer.Key, Columns(Original), values);
    } catch (const EDatabaseError& e) {
        DatabaseError(e, this);
    }
    // Whatever the cursor left in values after the call becomes the buffer's values.
    for (size_t i = 0; i < values.size() && i < Buffer.Values.size(); ++i)
        Buffer.Values[i] = values[i];
    Buffer.Deferred = 0;
}

void TCursorDataSet::InternalDelete(const TRecordBuffer& Buffer)
{
    try {
        // The cursor gets both the key and the record's column values.
        m_cursor->Delete(Buffer.Key, Columns(Buffer.Values));
    } catch (const EDatabaseError& e) {
        DatabaseError(e, this);
    }
}

void TCursorDataSet::InternalRefresh()
{
    m_cursor->Refresh();
}

// Bit i of Deferred marks column i as unread, so at most 64 columns can be deferred. Example:
// Deferred 0b101 loads columns 0 and 2 and leaves column 1.
void TCursorDataSet::InternalLoadDeferred(TRecordBuffer& Buffer)
{
    // A record deleted meanwhile leaves its unread values null; the next re-read drops it.
    TCursorRecord rec;
    const bool found = m_cursor && m_cursor->FetchKey(Buffer.Key, rec);
    for (size_t i = 0; i < 64 && i < Buffer.Values.size(); ++i)
        if ((Buffer.Deferred >> i) & 1)
            Buffer.Values[i] = found && i < rec.Values.size() ? rec.Values[i] : Variant(Null);
    Buffer.Deferred = 0;
}

bool TCursorDataSet::InternalBookmarkValid(const TBookmark& Bookmark) const
{
    // With no cursor no bookmark is valid, and below any two bookmarks compare equal.
    return m_cursor && m_cursor->KeyExists(Bookmark);
}

int TCursorDataSet::InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    return m_cursor ? m_cursor->CompareKeys(A, B) : 0;
}

int TCursorDataSet::InternalRecordCount() const
{
    return m_cursor->RecordCount();
}

int TCursorDataSet::InternalRecNo(const TBookmark& Key) const
{
    return m_cursor->RecNo(Key);
}

// On a match the record's values and key are handed out; the dataset's position is not changed
// here.
bool TCursorDataSet::InternalLocate(const QStringList& FieldNames,
                                    const std::vector<Variant>& Values, std::vector<Variant>& Found,
                                    TBookmark& FoundKey)
{
    TCursorRecord rec;
    if (!m_cursor->Locate(FieldNames, Values, rec))
        return false;
    Found = std::move(rec.Values);
    FoundKey = std::move(rec.Key);
    return true;
}

// --- TTable ----------------------------------------------------------------------------------

// Follows the master: the detail shows the records of the master's current record.
class TMasterDataLink : public TDataLink
{
public:
    explicit TMasterDataLink(TTable* detail) : m_detail(detail) {}

protected:
    // Activating or deactivating the master forces a reread; a general change rereads only once
    // the master is back in browse state.
    void ActiveChanged() override { m_detail->MasterChanged(true); }
    void DataSetChanged() override { m_detail->MasterChanged(DataSet()->State() == dsBrowse); }
    // Scrolls and record changes re-apply the range only when the master's key values differ from
    // the last ones.
    void DataSetScrolled(int) override { m_detail->MasterChanged(); }
    void RecordChanged(TField*) override { m_detail->MasterChanged(); }

private:
    TTable* m_detail;
};

const TClassInfo& TTable::StaticClassInfo()
{
    using C = TTable;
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
    CloseQuietly();
    // The link is detached after CloseQuietly so the master no longer notifies a table being
    // destroyed.
    m_masterLink->SetDataSource(nullptr);
}

// A change only in letter case keeps the index definitions.
void TTable::SetTableName(const QString& Value)
{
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

// Field list and index name exclude each other: a non-empty field list clears the index name; an
// empty one keeps the current index.
void TTable::SetIndexFieldNames(const QString& Value)
{
    const QString name = Value.trimmed().isEmpty() ? m_indexName : QString();
    SetOrder(Value, name);
}

// A non-empty index name clears the field list; an empty one keeps it.
void TTable::SetIndexName(const QString& Value)
{
    const QString name = Value.trimmed();
    SetOrder(name.isEmpty() ? m_indexFieldNames : QString(), name);
}

// On a closed table the names are only stored, and CreateCursor applies them on open. On an open
// one the new order is sent to the cursor, counts are invalidated and the table moves to its first
// record.
void TTable::SetOrder(const QString& FieldNames, const QString& IndexName)
{
    const QString oldFields = m_indexFieldNames, oldName = m_indexName;
    m_indexFieldNames = FieldNames;
    m_indexName = IndexName;
    if (!Active() || !Cursor())
        return;
    try {
        CheckBrowseMode();
        Cursor()->SetOrder(CurrentOrder());
    } catch (const EDatabaseError& e) {
        // A refused order leaves the one before it.
        m_indexFieldNames = oldFields;
        m_indexName = oldName;
        if (e.Component())
            throw;
        DatabaseError(e, this);
    }
    InvalidateCounts();
    First();
}

// A named index wins and takes its fields and flags from m_indexDefs, which CreateCursor or
// UpdateIndexDefs fills; an unknown name throws. Otherwise IndexFieldNames is split into fields
// with optional flags after the last ':'. Example: "Name:DN;Id" gives Name descending and without
// case, then Id ascending.
TOrder TTable::CurrentOrder() const
{
    TOrder order;
    if (!m_indexName.isEmpty()) {
        const TIndexDef* def = m_indexDefs.Find(m_indexName);
        if (!def)
            DatabaseError(
                dekNotFound,
                QStringLiteral("Table '%1' has no index '%2'").arg(m_tableName, m_indexName), this);
        for (const QString& f : def->FieldList())
            order.push_back({f, def->IsDescending(f), def->IsCaseInsensitive(f)});
        return order;
    }
    for (const QString& part : SplitFieldNames(m_indexFieldNames)) {
        TOrderField f;
        f.Name = part;
        const int colon = int(part.lastIndexOf(QLatin1Char(':')));
        // A colon at position 0 is not read as a flag separator; "Name:" with no flags is
        // rejected.
        if (colon > 0) {
            const QString flags = part.mid(colon + 1).trimmed().toUpper();
            bool known = !flags.isEmpty();
            for (const QChar c : flags)
                known &= c == QLatin1Char('D') || c == QLatin1Char('N') || c == QLatin1Char('A');
            if (!known)
                DatabaseError(
                    dekInvalidValue,
                    QStringLiteral("'%1' in IndexFieldNames: after ':' only D (descending) "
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

// On an open table the action runs on its own cursor after CheckBrowseMode; otherwise a cursor is
// opened on the table just for the action and destroyed when it returns. Errors that name no
// component are raised again naming this table.
void TTable::WithCursor(const std::function<void(TTableCursor&)>& Action)
{
    try {
        if (Active() && Cursor()) {
            CheckBrowseMode();
            Action(*Cursor());
            return;
        }
        TDatabase* db = TargetDatabase();
        auto cursor = db->Driver().OpenTable(db->Directory(), m_tableName, m_readOnly);
        Action(*cursor);
    } catch (const EDatabaseError& e) {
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
    // A one-item TIndexDefs turns the arguments into an index definition; afterwards the list is
    // read back from the table.
    TIndexDefs one;
    one.Add(Name, Fields, Options, DescFields, CaseInsFields);
    WithCursor([&](TTableCursor& c) {
        c.AddIndex(one.Items(0));
        c.GetIndexDefs(m_indexDefs);
    });
}

void TTable::DeleteIndex(const QString& Name)
{
    // The index ordering the open table is compared by name, case-insensitively.
    if (Active() && m_indexName.compare(Name.trimmed(), Qt::CaseInsensitive) == 0)
        DatabaseError(
            dekState,
            QStringLiteral("Index '%1' orders the open table; it cannot be deleted").arg(Name),
            this);
    WithCursor([&](TTableCursor& c) {
        c.DeleteIndex(Name);
        c.GetIndexDefs(m_indexDefs);
    });
}

// The values match the leading fields of the current order. Example: order "Last;First" and one
// value locate on Last alone.
bool TTable::FindKey(const std::vector<Variant>& KeyValues)
{
    CheckActive();
    const TOrder order = CurrentOrder();
    if (order.empty())
        DatabaseError(dekState,
                      QStringLiteral("FindKey needs an order (IndexName or IndexFieldNames)"),
                      this);
    if (KeyValues.empty() || KeyValues.size() > order.size())
        DatabaseError(dekInvalidValue,
                      QStringLiteral("FindKey takes 1 to %1 values").arg(order.size()), this);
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
    // Refused because the table would follow its own moves.
    if (Value && Value->DataSet() == this)
        DatabaseError(QStringLiteral("A table cannot be its own master"), this);
    ChangeReference(MasterSource(), Value);
    m_masterLink->SetDataSource(Value);
    MasterChanged();
}

void TTable::SetMasterFields(const QString& Value)
{
    m_masterFields = Value;
    MasterChanged();
}

// Appends to both outputs. The i-th master field pairs with the i-th field of the detail's order,
// or with its own name once the order runs out. Example: MasterFields "CustNo;Region" with order
// "CustId" gives CustId and Region. Returns false with no master, an inactive master or no master
// fields.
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
        DetailFields << (i < index.size() ? index[i].trimmed() : masterFields[i].trimmed());
        Values.push_back(master->FieldByName(masterFields[i].trimmed())->AsVariant());
    }
    return true;
}

// The same non-empty master values lead only to an optional refresh; anything else re-ranges the
// cursor and moves to the first record. Empty values never take the early return, so losing the
// master sends an empty range.
void TTable::MasterChanged(bool Reread)
{
    if (!Active() || !Cursor())
        return;
    QStringList fields;
    std::vector<Variant> values;
    MasterValues(fields, values);
    if (values == m_masterValues && !values.empty()) {
        // The same master record read again: read the detail's records again too, unless the
        // user is editing one (leave that edit alone).
        if (Reread && State() == dsBrowse)
            Refresh();
        return;
    }
    CheckBrowseMode();
    m_masterValues = values;
    Cursor()->SetRange(fields, values);
    InvalidateCounts();
    First();
}

// Index definitions are read first so CurrentOrder can resolve IndexName; m_masterValues records
// the range so MasterChanged can tell when the master has not moved.
std::unique_ptr<TTableCursor> TTable::CreateCursor(TDatabase* Database)
{
    if (m_tableName.isEmpty())
        DatabaseError(dekNotFound, QStringLiteral("Missing table name"), this);
    auto cursor = Database->Driver().OpenTable(Database->Directory(), m_tableName, m_readOnly);
    cursor->GetIndexDefs(m_indexDefs);
    cursor->SetOrder(CurrentOrder());
    QStringList fields;
    m_masterValues.clear();
    if (MasterValues(fields, m_masterValues))
        cursor->SetRange(fields, m_masterValues);
    return cursor;
}

// Master values go into the detail fields by field-definition slot; names that are not defined are
// skipped.
void TTable::InternalInitRecord(TRecordBuffer& Buffer)
{
    TCursorDataSet::InternalInitRecord(Buffer);
    // A new detail record belongs to the master's current record.
    QStringList fields;
    std::vector<Variant> values;
    if (!MasterValues(fields, values))
        return;
    for (int i = 0; i < fields.size(); ++i) {
        const int slot = FieldDefs().IndexOf(fields[i]);
        if (slot >= 0 && size_t(slot) < Buffer.Values.size())
            Buffer.Values[size_t(slot)] = values[size_t(i)];
    }
}

bool TTable::CanModify() const
{
    return TCursorDataSet::CanModify() && !m_readOnly;
}

// Opens the database through the session directly, without this dataset's cached link or
// registration, so table operations work while the table is closed.
TDatabase* TTable::TargetDatabase()
{
    if (m_tableName.isEmpty())
        DatabaseError(dekNotFound, QStringLiteral("Missing table name"), this);
    return Session->OpenDatabase(DatabaseName());
}

bool TTable::Exists()
{
    TDatabase* db = TargetDatabase();
    return db->Driver().TableExists(db->Directory(), m_tableName);
}

// When no field definitions were given, they are built from persistent data fields and stay in
// FieldDefs; only strings carry a size.
void TTable::CreateTable()
{
    CheckInactive();
    TDatabase* db = TargetDatabase();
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
        DatabaseError(e, this);
    }
}

// Works open or closed; an open table first leaves edit mode and must be modifiable, and
// afterwards refreshes and returns to its first record so no emptied rows remain on show.
void TTable::EmptyTable()
{
    if (Active()) {
        CheckBrowseMode();
        CheckCanModify();
    }
    TDatabase* db = TargetDatabase();
    db->Driver().EmptyTable(db->Directory(), m_tableName);
    if (Active()) {
        Cursor()->Refresh();
        First();
    }
}

void TTable::DeleteTable()
{
    CheckInactive();
    TDatabase* db = TargetDatabase();
    db->Driver().DeleteTable(db->Directory(), m_tableName);
}

// --- TQuery ----------------------------------------------------------------------------------

// Runs the query again when its parameter source moves to another record.
class TParamSourceLink : public TDataLink
{
public:
    explicit TParamSourceLink(TQuery* query) : m_query(query) {}

protected:
    void DataSetChanged() override { m_query->SourceChanged(); }
    void DataSetScrolled(int) override { m_query->SourceChanged(); }
    // A notice naming no field does not re-run the query.
    void RecordChanged(TField* Field) override
    {
        if (Field)
            m_query->SourceChanged();
    }

private:
    TQuery* m_query;
};

const TClassInfo& TQuery::StaticClassInfo()
{
    using C = TQuery;
    static const TClassInfo info = TClassBuilder<C>("TQuery")
                                       .Property("SQL", &C::SQL, &C::SetSQL)
                                       .Property("DataSource", &C::DataSource, &C::SetDataSource)
                                       .Property("RequestLive", &C::RequestLive, &C::SetRequestLive)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TQuery)

TQuery::TQuery(TComponent* AOwner)
    : TCursorDataSet(AOwner), m_sourceLink(std::make_unique<TParamSourceLink>(this))
{
    // Any change to the SQL lines closes the query and rebuilds its parameters; the destructor
    // clears this hook because the lambda holds this.
    m_sql->OnChange = [this](TObject*) { SqlChanged(); };
}

TQuery::~TQuery()
{
    CloseQuietly();
    m_sourceLink->SetDataSource(nullptr);
    m_sql->OnChange = nullptr;
}

// Parameters follow the order of names in the new text; a name that was there before keeps its old
// entry, value included, compared case-insensitively. Example: params a and b with new text using
// b and c keep b's value, add an empty c and drop a.
void TQuery::SqlChanged()
{
    if (Active())
        Close();
    std::vector<TParam> old;
    old.swap(m_params);
    for (const QString& name : ParseParamNames(m_sql->Text())) {
        TParam p;
        p.Name = name;
        for (const TParam& o : old)
            if (o.Name.compare(name, Qt::CaseInsensitive) == 0)
                p = o;
        m_params.push_back(p);
    }
}

TParam& TQuery::Params(int Index)
{
    if (Index < 0 || Index >= ParamCount())
        DatabaseError(dekNotFound, QStringLiteral("Parameter index out of range"), this);
    return m_params[size_t(Index)];
}

TParam* TQuery::FindParam(const QString& Name)
{
    for (TParam& p : m_params)
        if (p.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TParam& TQuery::ParamByName(const QString& Name)
{
    if (TParam* p = FindParam(Name))
        return *p;
    DatabaseError(dekNotFound, QStringLiteral("Parameter '%1' not found").arg(Name), this);
}

TDataSource* TQuery::DataSource() const
{
    return m_sourceLink->DataSource();
}

void TQuery::SetDataSource(TDataSource* Value)
{
    if (Value && Value->DataSet() == this)
        DatabaseError(QStringLiteral("A query cannot take its parameters from itself"), this);
    ChangeReference(DataSource(), Value);
    m_sourceLink->SetDataSource(Value);
}

void TQuery::SetRequestLive(bool Value)
{
    CheckInactive();
    m_requestLive = Value;
}

// An assigned parameter value wins; otherwise a field of the same name in the active source
// dataset supplies it, with an empty field value sent as Null. A parameter still unassigned raises
// dekSql. Values are read at the moment of the open or ExecSQL.
std::vector<TQueryParam> TQuery::BoundParams() const
{
    std::vector<TQueryParam> out;
    TDataSet* source = m_sourceLink->DataSet();
    for (const TParam& p : m_params) {
        TQueryParam q{p.Name, p.Value};
        if (q.Value.IsUnassigned() && source && source->Active())
            if (TField* f = source->FindField(p.Name))
                q.Value = f->AsVariant().IsEmpty() ? Variant(Null) : f->AsVariant();
        if (q.Value.IsUnassigned())
            DatabaseError(dekSql, QStringLiteral("No value for parameter '%1'").arg(p.Name), this);
        out.push_back(q);
    }
    return out;
}

std::unique_ptr<TTableCursor> TQuery::CreateCursor(TDatabase* Database)
{
    if (m_sql->Text().trimmed().isEmpty())
        DatabaseError(dekSql, QStringLiteral("No SQL statement available"), this);
    return Database->Driver().OpenQuery(Database->Directory(), m_sql->Text(), BoundParams(),
                                        m_requestLive);
}

// For statements run without opening the query; needs the query inactive, opens the database
// through the session on each call, and keeps the driver's row count.
int TQuery::ExecSQL()
{
    CheckInactive();
    if (m_sql->Text().trimmed().isEmpty())
        DatabaseError(dekSql, QStringLiteral("No SQL statement available"), this);
    TDatabase* db = Session->OpenDatabase(DatabaseName());
    try {
        m_rowsAffected = db->Driver().ExecSQL(db->Directory(), m_sql->Text(), BoundParams());
    } catch (const EDatabaseError& e) {
        DatabaseError(e, this);
    }
    return m_rowsAffected;
}

// Only a query open in browse state is re-run, so an edit in progress is left alone. Controls are
// disabled around the close and reopen, and the guard enables them again even when Open throws.
void TQuery::SourceChanged()
{
    if (!Active() || State() != dsBrowse)
        return;
    DisableControls();
    auto enable = Finally([this] { EnableControls(); });
    Close();
    Open();
}

// --- TSession --------------------------------------------------------------------------------

const TClassInfo& TSession::StaticClassInfo()
{
    using C = TSession;
    static const TClassInfo info = TClassBuilder<C>("TSession")
                                       .Property("ConfigMode", &C::ConfigMode, &C::SetConfigMode)
                                       .Build();
    return info;
}

TSession::TSession(TComponent* AOwner) : TComponent(AOwner) {}

// The list is copied because deleting a temporary database removes it from m_databases.
TSession::~TSession()
{
    // Temporary databases are the session's own; named ones belong to their forms.
    for (TDatabase* db : std::vector<TDatabase*>(m_databases))
        if (db->m_temporary)
            delete db;
        else
            db->Close();
    m_databases.clear();
}

// The VYN_ALIAS_FILE environment variable overrides the default file, vyn/aliases.ini under the
// generic config location.
QString TSession::AliasFileName()
{
    const QString env = qEnvironmentVariable("VYN_ALIAS_FILE");
    if (!env.isEmpty())
        return env;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vyn/aliases.ini"));
}

// Looks in the session, virtual and persistent stores in that order, each only when ConfigMode
// includes it; the first match wins, so a session alias hides a file alias of the same name. The
// file is read again on each lookup.
bool TSession::FindAlias(const QString& Name, Alias& Out) const
{
    const QString key = Upper(Name);
    if (key.isEmpty())
        return false;
    if (m_configMode.Contains(cfmSession)) {
        auto it = m_sessionAliases.find(key);
        if (it != m_sessionAliases.end()) {
            Out = it->second;
            return true;
        }
    }
    if (m_configMode.Contains(cfmVirtual)) {
        auto it = VirtualAliases().find(key);
        if (it != VirtualAliases().end()) {
            Out = Alias{it->second.first, it->second.second};
            return true;
        }
    }
    if (m_configMode.Contains(cfmPersistent)) {
        const AliasMap file = ReadAliasFile();
        auto it = file.find(key);
        if (it != file.end()) {
            Out = Alias{it->second.first, it->second.second};
            return true;
        }
    }
    return false;
}

bool TSession::IsAlias(const QString& Name) const
{
    Alias a;
    return FindAlias(Name, a);
}

// Names from all enabled stores, with duplicates removed and sorted without case; the guard keeps
// BeginUpdate and EndUpdate paired even if adding fails.
void TSession::GetAliasNames(TStrings* List) const
{
    QStringList names;
    if (m_configMode.Contains(cfmSession))
        for (const auto& [k, a] : m_sessionAliases)
            names << k;
    if (m_configMode.Contains(cfmVirtual))
        for (const auto& [k, a] : VirtualAliases())
            names << k;
    if (m_configMode.Contains(cfmPersistent))
        for (const auto& [k, a] : ReadAliasFile())
            names << k;
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    List->BeginUpdate();
    auto done = Finally([List] { List->EndUpdate(); });
    List->Clear();
    List->AddStrings(names);
}

void TSession::GetAliasParams(const QString& Name, TStrings* List) const
{
    Alias a;
    if (!FindAlias(Name, a))
        DatabaseError(dekNotFound, QStringLiteral("Alias '%1' not found").arg(Name));
    List->Clear();
    List->AddStrings(a.params);
}

QString TSession::GetAliasDriverName(const QString& Name) const
{
    Alias a;
    if (!FindAlias(Name, a))
        DatabaseError(dekNotFound, QStringLiteral("Alias '%1' not found").arg(Name));
    return a.driver;
}

// Brackets and newlines are refused in names and newlines in parameters because they would break
// the file's "[NAME]" and one-line layout. The alias is stored in exactly one store, preferring
// persistent, then virtual, then session.
void TSession::AddAlias(const QString& Name, const QString& Driver, TStrings* List)
{
    const QString key = Upper(Name);
    if (key.isEmpty())
        DatabaseError(QStringLiteral("Invalid alias name '%1'").arg(Name));
    if (key.contains(QLatin1Char('[')) || key.contains(QLatin1Char(']')) ||
        key.contains(QLatin1Char('\n')))
        DatabaseError(QStringLiteral("Invalid alias name '%1'").arg(Name));
    // A name already present in any enabled store is refused, so an alias cannot shadow another.
    if (IsAlias(Name))
        DatabaseError(dekKeyViolation, QStringLiteral("Alias '%1' already exists").arg(Name));
    FindDriver(Driver); // an unknown driver fails before anything is stored
    // Drivers are stored uppercased; an empty one takes the default driver.
    const QString driver = Driver.isEmpty() ? DefaultDriverName() : Driver.toUpper();
    const QStringList params = List ? List->ToStringList() : QStringList();
    for (const QString& p : params)
        if (p.contains(QLatin1Char('\n')) || p.contains(QLatin1Char('\r')))
            DatabaseError(QStringLiteral("Invalid parameter for alias '%1'").arg(Name));
    if (m_configMode.Contains(cfmPersistent)) {
        AliasMap file = ReadAliasFile();
        file[key] = {driver, params};
        WriteAliasFile(file);
    } else if (m_configMode.Contains(cfmVirtual)) {
        VirtualAliases()[key] = {driver, params};
    } else if (m_configMode.Contains(cfmSession)) {
        m_sessionAliases[key] = Alias{driver, params};
    } else {
        DatabaseError(QStringLiteral("No configuration mode to add alias '%1' to").arg(Name));
    }
}

void TSession::AddStandardAlias(const QString& Name, const QString& Path,
                                const QString& DefaultDriver)
{
    TStringList params;
    params.Add(QStringLiteral("PATH=") + Path);
    AddAlias(Name, DefaultDriver, &params);
}

// Removes the name from every enabled store; it is an error only when none of them had it.
void TSession::DeleteAlias(const QString& Name)
{
    const QString key = Upper(Name);
    bool found = false;
    if (m_configMode.Contains(cfmSession))
        found |= m_sessionAliases.erase(key) > 0;
    if (m_configMode.Contains(cfmVirtual))
        found |= VirtualAliases().erase(key) > 0;
    if (m_configMode.Contains(cfmPersistent)) {
        AliasMap file = ReadAliasFile();
        if (file.erase(key) > 0) {
            WriteAliasFile(file);
            found = true;
        }
    }
    if (!found)
        DatabaseError(dekNotFound, QStringLiteral("Alias '%1' not found").arg(Name));
}

TDatabase* TSession::Databases(int Index) const
{
    if (Index < 0 || Index >= DatabaseCount())
        DatabaseError(dekNotFound, QStringLiteral("Database index out of range"), this);
    return m_databases[size_t(Index)];
}

// Databases without a name are never matched, so an empty name finds nothing.
TDatabase* TSession::FindDatabase(const QString& DatabaseName) const
{
    for (TDatabase* db : m_databases)
        if (!db->DatabaseName().isEmpty() &&
            db->DatabaseName().compare(DatabaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

// A named database is reused; otherwise a temporary one is made for an alias or an existing
// folder, and an alias wins over a folder of the same name. The temporary database takes the
// requested name, so later calls find and share it.
TDatabase* TSession::OpenDatabase(const QString& DatabaseName)
{
    TDatabase* db = FindDatabase(DatabaseName);
    if (!db) {
        // A temporary database for the alias, or for a folder named directly.
        Alias alias;
        const bool isAlias = FindAlias(DatabaseName, alias);
        if (!isAlias && !QFileInfo(DatabaseName).isDir())
            DatabaseError(dekNotFound,
                          DatabaseName.isEmpty()
                              ? QStringLiteral("No database name given")
                              : QStringLiteral("Alias '%1' not found").arg(DatabaseName));
        // Owned by the unique_ptr until Open succeeds, so a failed open deletes it, and its
        // destructor takes it off the session's list.
        auto made = std::make_unique<TDatabase>(this);
        made->m_temporary = true;
        made->SetDatabaseName(DatabaseName);
        if (isAlias)
            made->SetAliasName(DatabaseName);
        else
            made->Params()->Add(QStringLiteral("PATH=") + DatabaseName);
        made->Open();
        db = made.release();
    }
    db->Open();
    return db;
}

void TSession::AddDatabase(TDatabase* Db)
{
    m_databases.push_back(Db);
}

void TSession::RemoveDatabase(TDatabase* Db)
{
    m_databases.erase(std::remove(m_databases.begin(), m_databases.end(), Db), m_databases.end());
}

TSession* TSessionRef::Get()
{
    // Created lazily with no owner; after Free the next Get makes a new session.
    if (!g_session)
        g_session = new TSession(nullptr);
    return g_session;
}

void TSessionRef::Free()
{
    TSession* s = g_session;
    // The pointer stays set while the session is deleted, so databases destroyed meanwhile still
    // unregister from it.
    delete s;
    g_session = nullptr;
}

} // namespace vyn
