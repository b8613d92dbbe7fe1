// Connections to SQLite files and their prepared statements; see Connection.h.

#include "platform/db/sqlite/Connection.h"

#include "platform/core/ScopeGuard.h"
#include "platform/db/Driver.h"
#include "platform/db/keyset/WriteBack.h"
#include "platform/db/sqlite/Types.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>

namespace vyn::sqlite {

namespace {

// Process-wide and shared by every connection: SetLockWaitHook replaces it for connections already
// open too, because WaitForLock reads it at the start of each wait. Null means no hook.
Connection::LockWaitHook g_lockWaitHook = nullptr;

} // namespace

void Connection::SetLockWaitHook(LockWaitHook hook)
{
    g_lockWaitHook = hook;
}

// Waits for another connection's lock in short steps until the lock timeout has passed. Short
// steps matter: with busy writers a lock is free only briefly, and a reader that sleeps ever
// longer (as SQLite's own timeout does) can miss every chance and give up early.
int WaitForLock(void* connection, int count)
{
    // The pointer is the `this` that the constructor registered with sqlite3_busy_handler.
    // Returning 0 makes SQLite give up with SQLITE_BUSY, which FailOn raises as a lock error.
    // Returning 1 makes SQLite try the lock again.
    auto* c = static_cast<Connection*>(connection);
    // Only DataVersion sets m_noWait, so its probe fails at once instead of waiting out the
    // timeout.
    if (c->m_noWait)
        return 0;
    QElapsedTimer* started = &c->m_waitStarted;
    // SQLite passes count 0 on the first call of each wait, so the timer measures the current
    // wait, not the connection's lifetime.
    if (count == 0) {
        started->start();
        if (g_lockWaitHook) {
            g_lockWaitHook(c->m_db);
            return 1; // try again at once: the lock may be free now
        }
    }
    if (started->elapsed() >= LockTimeoutMs())
        return 0;
    // The step cycles and never grows. Count 1 sleeps 750 µs, count 7 sleeps 2250 µs, and count 8
    // is back at 500 µs.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 250 * (count % 8)));
    return 1;
}

// --- Statement -------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, const QString& sql, const QString& label, Connection* conn)
    : m_label(label), m_conn(conn)
{
    // The byte length is passed, so the text needs no terminator. With a null tail pointer, only
    // the first statement in sql is compiled and any text after it is ignored.
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // On failure SQLite leaves m_stmt null or unusable. Finalizing and clearing it before
        // FailOn throws matters because the destructor does not run for a constructor that throws.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        FailOn(db, rc, label, conn);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::Bind(int index, const Variant& v, TFieldType type)
{
    // BindValue maps the field type to an sqlite3_bind call. A failing code is raised with this
    // statement's label and connection.
    const int rc = BindValue(m_stmt, index, v, type);
    if (rc != SQLITE_OK)
        Fail(rc);
}

bool Statement::Step()
{
    // Any lock wait happens inside sqlite3_step through WaitForLock. A code that is neither a row
    // nor done is raised by Fail, which never returns.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(rc);
}

Variant Statement::Column(int col, TFieldType type) const
{
    return ColumnValue(m_stmt, col, type);
}

// The format is one byte of storage class, then a value. Integers and doubles take 8 bytes in
// machine byte order. Text and blobs take a 4-byte length followed by their bytes. NULL is the
// class byte alone. For example, the integer 5 takes 9 bytes and the text "ab" takes 7.
void Statement::AppendRaw(int col, QByteArray& out) const
{
    const int type = sqlite3_column_type(m_stmt, col);
    out.append(char(type));
    switch (type) {
    case SQLITE_INTEGER: {
        const std::int64_t n = sqlite3_column_int64(m_stmt, col);
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        break;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(m_stmt, col);
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // Text is read through column_blob so its bytes come unconverted. column_bytes is called
        // after it, as SQLite requires, so the length matches those bytes.
        const char* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
        const std::int32_t n = sqlite3_column_bytes(m_stmt, col);
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(data, n);
        break;
    }
    default:
        break;
    }
}

QString Statement::ParamName(int i) const
{
    const char* n = sqlite3_bind_parameter_name(m_stmt, i);
    // SQLite returns a name with its prefix character (":", "@" or "$"), and n + 1 drops it. A
    // nameless "?" parameter gives null, which becomes an empty string.
    return n ? QString::fromUtf8(n + 1) : QString();
}

QString Statement::ColumnName(int col) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

QString Statement::ColumnDeclType(int col) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, col));
}

QString Statement::ColumnOrigin(int col) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, col));
}

QString Statement::ColumnTable(int col) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, col));
}

void Statement::Fail(int rc) const
{
    // sqlite3_db_handle gives the connection that prepared the statement, so the error text is
    // that connection's latest message.
    FailOn(sqlite3_db_handle(m_stmt), rc, m_label, m_conn);
}

namespace {

EDatabaseError DamagedError(int rc, const QString& label, const QString& code, const QString& text)
{
    // The mask keeps the primary code, so every extended corruption code reports "damaged" and
    // SQLITE_NOTADB reports "not a table file".
    return EDatabaseError(
        (rc & 0xFF) == SQLITE_CORRUPT
            ? QCoreApplication::translate("vyn::DB", "Table file '%1' is damaged").arg(label)
            : QCoreApplication::translate("vyn::DB", "'%1' is not a table file").arg(label),
        dekConnection, nullptr, code, text);
}

} // namespace

void FailOn(sqlite3* db, int rc, const QString& label, Connection* conn)
{
    // The engine's own code (extended) and text go with every error, for the log and the expert.
    const QString code = QString::number(rc);
    // Without a handle, only the generic text for the code is available.
    const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    const auto fail = [&](const QString& message, TDatabaseErrorKind kind) {
        return EDatabaseError(message, kind, nullptr, code, text);
    };
    // Masking folds extended codes such as busy or locked variants into their primary case. The
    // exact comparisons below depend on the extended codes the constructor switches on.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // m_tables is set only through SetTables, so only a query's connection names its tables in
        // the lock error.
        if (conn && conn->m_tables)
            throw keyset::QueryLockedError(label, *conn->m_tables, code, text);
        throw keyset::LockedError(label, code, text);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        // Only the first damage is kept. Later failures do not overwrite it, and CheckUndamaged
        // re-raises it for every write.
        if (conn && conn->m_damage == SQLITE_OK) {
            conn->m_damage = rc;
            conn->m_damageText = text;
        }
        throw DamagedError(rc, label, code, text);
    case SQLITE_READONLY:
        throw fail(QCoreApplication::translate("vyn::DB", "Table '%1' is read-only").arg(label),
                   dekReadOnly);
    default:
        break;
    }
    TDatabaseErrorKind kind = dekSql;
    // Other constraint failures, such as CHECK or foreign key, stay dekSql.
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        kind = dekKeyViolation;
    else if (rc == SQLITE_CONSTRAINT_NOTNULL)
        kind = dekRequired;
    else if ((rc & 0xFF) == SQLITE_CANTOPEN || (rc & 0xFF) == SQLITE_IOERR ||
             (rc & 0xFF) == SQLITE_FULL)
        kind = dekConnection;
    throw fail(QStringLiteral("%1: %2").arg(label, text), kind);
}

// --- Connection ------------------------------------------------------------------------------

Connection::Connection(const QString& path, bool readOnly, bool create, const QString& label)
    : m_label(label)
{
    // Checked first so a missing file is reported as dekNotFound instead of a generic open
    // failure.
    if (!create && !QFileInfo::exists(path))
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1' does not exist").arg(label),
            dekNotFound);
    // A connection is used by one thread at a time, so SQLite need not lock it on every call.
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray file = QFile::encodeName(path);
    // sqlite3_open_v2 can hand back a handle even when it fails, which is why each failure path
    // closes m_db.
    int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    // The read-only retry applies only when writing was asked for on an existing file. m_readOnly
    // is set even if the retry also fails, but the throw below ends the connection then.
    if (rc != SQLITE_OK && !readOnly && !create) {
        // A file or folder we may not write: open it for reading.
        sqlite3_close(m_db);
        m_db = nullptr;
        rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
        m_readOnly = true;
    } else {
        m_readOnly = readOnly;
    }
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Cannot open table '%1': %2").arg(label, why),
            dekConnection, nullptr, QString::number(rc), why);
    }
    // FailOn compares whole extended codes such as SQLITE_CONSTRAINT_UNIQUE, which SQLite reports
    // only after this call.
    sqlite3_extended_result_codes(m_db, 1);
    // `this` is the busy handler's argument, so a Connection must not move; copying is deleted.
    // The handler replaces SQLite's own growing sleeps.
    sqlite3_busy_handler(m_db, &WaitForLock, this);
    // A file we may not write, or one in a folder where its journal cannot be made, is read
    // only: every write would fail.
    const QFileInfo info(path);
    // A file opened for writing still counts as read-only when it or its folder cannot be written,
    // since its journal could not be created.
    if (!m_readOnly && info.exists() &&
        (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()))
        m_readOnly = true;
}

void Connection::CheckUndamaged() const
{
    if (m_damage != SQLITE_OK)
        throw DamagedError(m_damage, m_label, QString::number(m_damage), m_damageText);
}

Connection::~Connection()
{
    // Statements are finalized first: sqlite3_close refuses to close, and leaves the connection
    // open, while prepared statements remain.
    m_cache.clear();
    sqlite3_close(m_db);
}

namespace {

Connection::PrepareHook& Hook()
{
    // A function-local static is built on first use and shared by all connections.
    static Connection::PrepareHook hook;
    return hook;
}

} // namespace

void Connection::SetPrepareHook(PrepareHook hook)
{
    Hook() = std::move(hook);
}

StatementLease Connection::Prepare(const QString& sql)
{
    // The hook sees every request, cached or new.
    if (Hook())
        Hook()(m_db, sql);
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        // Past 64 entries, every statement with no live lease is erased and finalized. Leased ones
        // stay because leases hold raw pointers to them. For example, 65 cached with 2 leased
        // leaves 2, plus the new one.
        if (m_cache.size() > 64)
            for (auto e = m_cache.begin(); e != m_cache.end();)
                e = e->second->m_leases > 0 ? std::next(e) : m_cache.erase(e);
        // The Statement constructor throws on bad SQL before emplace runs, so a failed prepare
        // leaves the cache unchanged.
        it = m_cache.emplace(sql, std::make_unique<Statement>(m_db, sql, m_label, this)).first;
    }
    Statement& s = *it->second;
    // Rewind and clear so the lease starts a fresh run with every parameter NULL, whatever the
    // last user bound.
    s.Rewind();
    s.ClearBindings();
    return StatementLease(s);
}

void Connection::Exec(const QString& sql)
{
    // Leaving scope ends the lease, which rewinds the statement and releases its read lock.
    StatementLease s = Prepare(sql);
    while (s->Step()) {
    }
}

bool Connection::DataVersion(std::int64_t& version)
{
    m_noWait = true;
    // Restores waiting on every exit, including a throw.
    auto wait = Finally([this] { m_noWait = false; });
    try {
        StatementLease s = Prepare(QStringLiteral("PRAGMA data_version"));
        // Without a row, version keeps its value and the call still reports success.
        if (s->Step())
            version = s->Int(0);
        return true;
    } catch (const EDatabaseError& e) {
        // A lock error, raised at once because of m_noWait, becomes false. Every other failure
        // propagates.
        if (e.Kind() == dekLocked)
            return false;
        throw;
    }
}

// --- Transaction -----------------------------------------------------------------------------

Transaction::Transaction(Connection& c) : m_c(c)
{
    // The first Transaction of a batch opens the batch's own transaction here, so the batch takes
    // the write lock at its first write. This Transaction then becomes a savepoint inside it.
    if (m_c.Batching() && sqlite3_get_autocommit(m_c.Handle()) != 0)
        m_c.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Autocommit 0 means a transaction is already open, whether a batch or an outer one.
    m_nested = sqlite3_get_autocommit(m_c.Handle()) == 0;
    // IMMEDIATE takes the write lock at the start, so a write later in the transaction cannot fail
    // on a lock after reads have been made.
    m_c.Exec(m_nested ? QStringLiteral("SAVEPOINT vyn_write") : QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // ROLLBACK TO undoes the writes but leaves the savepoint open, and RELEASE removes it.
    // sqlite3_exec is called directly and its result ignored, since Exec could throw from a
    // destructor.
    if (m_nested)
        sqlite3_exec(m_c.Handle(), "ROLLBACK TO vyn_write; RELEASE vyn_write", nullptr, nullptr,
                     nullptr);
    else
        sqlite3_exec(m_c.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit()
{
    // If Exec throws, m_done stays false and the destructor rolls back.
    m_c.Exec(m_nested ? QStringLiteral("RELEASE vyn_write") : QStringLiteral("COMMIT"));
    m_done = true;
}

void StartBatch(Connection& c)
{
    // Nothing is begun here; the first Transaction begins the batch.
    c.SetBatching(true);
}

void CommitBatch(Connection& c)
{
    c.SetBatching(false);
    // A batch with no write never opened a transaction, so there is nothing to commit.
    if (sqlite3_get_autocommit(c.Handle()) == 0)
        c.Exec(QStringLiteral("COMMIT"));
}

void RollbackBatch(Connection& c)
{
    c.SetBatching(false);
    // Errors are ignored, as in Transaction's destructor.
    if (sqlite3_get_autocommit(c.Handle()) == 0)
        sqlite3_exec(c.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace vyn::sqlite
