#pragma once

// A connection to a PostgreSQL server over libpq: statements with bound parameters, results,
// transactions, reconnecting after the server went away, and how the server's errors become
// EDatabaseError kinds.

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/db/keyset/Dialect.h"
#include "platform/db/keyset/ChangeNotice.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <vector>

namespace vyn::postgres {

// A value bound to a statement: text, or raw bytes for bytea; no bytes at all for NULL.
struct Param
{
    QByteArray value;
    bool null = true;
    Oid type = 0; // 0: the server infers it
    bool binary = false;
};
using Params = std::vector<Param>;

// A statement's result; empty after a command that returns no rows.
class Result
{
public:
    Result() = default;
    explicit Result(PGresult* r) : m_r(r, &PQclear) {}

    int Rows() const { return m_r ? PQntuples(m_r.get()) : 0; }
    int Columns() const { return m_r ? PQnfields(m_r.get()) : 0; }
    bool IsNull(int row, int col) const { return PQgetisnull(m_r.get(), row, col) != 0; }
    QByteArray Bytes(int row, int col) const
    {
        return QByteArray(PQgetvalue(m_r.get(), row, col), PQgetlength(m_r.get(), row, col));
    }
    QString Text(int row, int col) const { return QString::fromUtf8(Bytes(row, col)); }
    std::int64_t Int(int row, int col) const { return Bytes(row, col).toLongLong(); }
    Oid Type(int col) const { return PQftype(m_r.get(), col); }
    int Modifier(int col) const { return PQfmod(m_r.get(), col); }
    QString Name(int col) const { return QString::fromUtf8(PQfname(m_r.get(), col)); }
    Oid SourceTable(int col) const { return PQftable(m_r.get(), col); }
    int SourceColumn(int col) const { return PQftablecol(m_r.get(), col); }
    // Rows a command changed (or a MOVE passed).
    int Affected() const { return m_r ? QByteArray(PQcmdTuples(m_r.get())).toInt() : 0; }

private:
    std::shared_ptr<PGresult> m_r;
};

// How the server's SQL differs: lower() under byte order ("C"), ctid, NULLS FIRST, FOR UPDATE;
// nested comments, dollar quotes and "$1" parameters.
const keyset::Dialect& SqlDialect();

// One connection. Statements use "?" for their parameters.
class Connection
{
public:
    // Params: the alias's NAME=value lines ("SERVER NAME", "PORT", "DATABASE NAME", "USER NAME",
    // "PASSWORD", "SCHEMA NAME"). Raises EDatabaseError (dekConnection) naming the server.
    explicit Connection(const QStringList& params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Label names the table or query in the messages of failures. A reused statement (a
    // cursor's own SELECT, INSERT, UPDATE or DELETE) is prepared once on the server and run
    // again without being parsed and planned each time.
    Result Exec(const QString& sql, const Params& params = {}, const QString& label = QString(),
                bool reused = false);
    // Connects again when the connection was lost; raises EDatabaseError when it cannot.
    void Check() { EnsureConnected(); }
    // The server as messages name it ("host:port/database").
    const QString& Server() const { return m_server; }
    // Counts the times the connection was made again: what the server held for the old one
    // (its cursors) is gone.
    int Epoch() const { return m_epoch; }
    bool InTransaction() const;
    // Writes join one transaction, begun at the first of them (a batch of writes).
    bool Batching() const { return m_batching; }
    void SetBatching(bool on) { m_batching = on; }
    // Not known to be lost (the next statement may still find it gone).
    bool IsOpen() const;
    // The schema tables are created in and looked for.
    QString Schema();
    // Raises EDatabaseError (dekConnection) naming the alias's schema when it is not there.
    void CheckSchema();

    // Raises the EDatabaseError for a failed result, or for a connection gone.
    [[noreturn]] void Fail(PGresult* r, const QString& label);

    // Change notices (LISTEN/NOTIFY). A queue listens to a channel until it leaves it; the
    // connection listens while any queue does, again after it was made anew (when every queue
    // hears of a change: what was sent meanwhile is lost).
    void Listen(const QString& channel, keyset::NoticeQueue* queue);
    void Unlisten(const QString& channel, keyset::NoticeQueue* queue);
    // Reads what the server sent, without waiting, and files its notices into the queues of
    // their channels; false when the connection is gone.
    bool ReadNotices();
    // The socket notices arrive on; -1 while there is no connection.
    int Socket() const { return m_conn ? PQsocket(m_conn) : -1; }

    // Watches every statement sent on any connection (its SQL, before it runs): how a test
    // counts what a step costs. Empty: none.
    using StatementHook = std::function<void(const QString& sql)>;
    static void SetStatementHook(StatementHook hook);
    // The constraint the last failure broke (a key violation's unique index).
    const QString& LastConstraint() const { return m_lastConstraint; }

private:
    void Open();
    void Prepare(); // the session's settings, after each connect
    bool SchemaExists();
    EDatabaseError NoSchema() const;
    void EnsureConnected();
    // Whether a failure (with this SQLSTATE) lost the connection.
    bool Lost(const QString& state);

    PGconn* m_conn = nullptr;
    std::vector<QByteArray> m_keys, m_values;
    QString m_server;
    QString m_schema;
    QString m_lastConstraint;
    int m_epoch = 0;
    bool m_batching = false;
    int m_statements = 0;
    int m_lockTimeout = -1;
    std::map<QByteArray, QByteArray> m_prepared; // statement -> its server name
    std::map<QString, std::vector<keyset::NoticeQueue*>> m_listening;

    // Files the notices libpq has read into their queues; the number filed.
    int FileNotices();
};

// Holds a transaction; rolls back unless committed. A lost connection has ended it already.
// Inside a transaction already open (a batch of writes) it is a savepoint of it.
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

// A batch of writes on a connection: one transaction the writes join, begun at the first.
void StartBatch(Connection& c);
void CommitBatch(Connection& c);
void RollbackBatch(Connection& c);

} // namespace vyn::postgres
