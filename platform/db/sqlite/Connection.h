#pragma once

// Connections to SQLite files and their prepared statements: opening a file, waiting for locks
// within the lock timeout, the statement cache and the leases that keep a statement in it,
// transactions, and how engine failures become EDatabaseError kinds.

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/db/keyset/Dialect.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace vyn::sqlite {

using keyset::Quote;

class Connection;

// Raises the EDatabaseError for an engine result code; label names the table or query. A
// damaged file marks the connection (when given) damaged.
[[noreturn]] void FailOn(sqlite3* db, int rc, const QString& label, Connection* conn = nullptr);

// A prepared statement. Bound values stay until ClearBindings; Rewind lets it run again.
class Statement
{
public:
    // Label names what the statement works on ("People") in the messages of its failures; a
    // statement of a connection tells it of a damaged file.
    Statement(sqlite3* db, const QString& sql, const QString& label, Connection* conn = nullptr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, const Variant& v, TFieldType type);
    void ClearBindings() { sqlite3_clear_bindings(m_stmt); }
    // True while there is a row.
    bool Step();
    // Ends the current run (its row and its read lock) so the statement can run again.
    void Rewind() { sqlite3_reset(m_stmt); }

    std::int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    // A column's value as the engine holds it (its storage class, then its bytes), appended:
    // what tells rows apart without converting their values.
    void AppendRaw(int col, QByteArray& out) const;
    Variant Column(int col, TFieldType type) const;
    int ColumnCount() const { return sqlite3_column_count(m_stmt); }
    int ParamCount() const { return sqlite3_bind_parameter_count(m_stmt); }
    QString ParamName(int i) const;
    QString ColumnName(int col) const;
    QString ColumnDeclType(int col) const;
    QString ColumnOrigin(int col) const;
    QString ColumnTable(int col) const;

    [[noreturn]] void Fail(int rc) const;

private:
    friend class StatementLease;
    friend class Connection;

    sqlite3_stmt* m_stmt = nullptr;
    QString m_label;
    Connection* m_conn = nullptr;
    int m_leases = 0;
};

// A cached statement in use. While the lease lives the statement stays in its connection's cache;
// when it ends, however that happens, the statement is rewound and may be evicted again.
class StatementLease
{
public:
    explicit StatementLease(Statement& s) : m_s(&s) { ++m_s->m_leases; }
    StatementLease(StatementLease&& other) noexcept : m_s(other.m_s) { other.m_s = nullptr; }
    StatementLease& operator=(StatementLease&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_s = other.m_s;
            other.m_s = nullptr;
        }
        return *this;
    }
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;
    ~StatementLease() { Release(); }

    Statement* operator->() const { return m_s; }
    Statement& operator*() const { return *m_s; }

private:
    void Release()
    {
        if (!m_s)
            return;
        m_s->Rewind();
        --m_s->m_leases;
        m_s = nullptr;
    }

    Statement* m_s;
};

// One SQLite connection. Label names the table (or query) in messages.
class Connection
{
public:
    // A file that may not be written is opened for reading, and the connection says so.
    Connection(const QString& path, bool readOnly, bool create, const QString& label);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Handle() const { return m_db; }
    // Writes join one transaction, begun at the first of them (StartBatch).
    bool Batching() const { return m_batching; }
    void SetBatching(bool on) { m_batching = on; }
    bool ReadOnly() const { return m_readOnly; }
    const QString& Label() const { return m_label; }
    // Once any statement found the file damaged, every write raises that error again until
    // the file is opened anew: a write would go into pages the engine cannot trust.
    void CheckUndamaged() const;
    // The tables a query's connection reaches: a lock names them, not the statement.
    void SetTables(const QStringList& tables) { m_tables = tables; }

    // Prepared once and reused; handed out rewound and with no values bound. Only statements
    // without a lease are evicted when the cache grows.
    StatementLease Prepare(const QString& sql);
    // Runs a statement to its end.
    void Exec(const QString& sql);
    // PRAGMA data_version: it changes when another connection commits to the file. Never waits
    // for a lock; false when another connection holds the file locked right now.
    bool DataVersion(std::int64_t& version);

    // Watches every statement handed out by any connection (its SQL, before it runs): how a
    // test sees which statements a move costs and how the engine plans them. Empty: none.
    using PrepareHook = std::function<void(sqlite3* db, const QString& sql)>;
    static void SetPrepareHook(PrepareHook hook);
    // Called once when a connection (`waiting`) starts waiting for a lock, before it waits: the
    // place where this program's own readers give their locks back.
    using LockWaitHook = void (*)(sqlite3* waiting);
    static void SetLockWaitHook(LockWaitHook hook);

private:
    friend void FailOn(sqlite3* db, int rc, const QString& label, Connection* conn);

    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    bool m_batching = false;
    QString m_label;
    int m_damage = SQLITE_OK; // the code that found the file damaged
    QString m_damageText;
    std::optional<QStringList> m_tables;
    friend int WaitForLock(void* connection, int count);
    QElapsedTimer m_waitStarted; // of the current wait for a lock
    bool m_noWait = false;       // a lock held elsewhere fails at once
    std::map<QString, std::unique_ptr<Statement>> m_cache;
};

// Holds the write lock of a connection's tables; rolls back unless committed. Inside a
// transaction already open (a batch of writes, StartBatch) it is a savepoint of it: its commit
// keeps its writes for the batch's commit, its rollback undoes only them.
class Transaction
{
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& m_c;
    bool m_nested = false;
    bool m_done = false;
};

// A batch of writes on a connection: one transaction that the writes inside it join. It takes
// the write lock at its first write, not before, and holds it until it is committed.
void StartBatch(Connection& c);
void CommitBatch(Connection& c);
void RollbackBatch(Connection& c);

} // namespace vyn::sqlite
