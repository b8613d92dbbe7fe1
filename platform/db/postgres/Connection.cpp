// A connection to a PostgreSQL server; see Connection.h.

#include "platform/db/postgres/Connection.h"

#include "platform/core/ScopeGuard.h"
#include "platform/db/Driver.h"
#include "platform/db/keyset/SqlText.h"
#include "platform/db/keyset/WriteBack.h"

#include <QCoreApplication>

namespace vyn::postgres {

namespace {

// Takes the first line whose text before its first '=' matches name case-insensitively once
// trimmed, and returns the trimmed rest. A line without '=' or starting with it is ignored. A
// missing name gives an empty string, which the constructor's add() leaves out.
QString ParamValue(const QStringList& params, const char* name)
{
    const QString key = QLatin1String(name);
    for (const QString& line : params) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// A null result or a field that is absent gives an empty string. Lost() relies on this: an empty
// SQLSTATE marks a failure raised by libpq itself.
QString Field(const PGresult* r, int code)
{
    const char* f = r ? PQresultErrorField(r, code) : nullptr;
    return f ? QString::fromUtf8(f) : QString();
}

constexpr Oid TidOid = 27;

// A row's place "(block,offset)" as two numbers, for comparing.
std::pair<qint64, qint64> Tid(const Variant& v)
{
    // "(0,5)" gives {0, 5}. A missing part reads as 0.
    const QStringList parts =
        v.ToString().remove(QLatin1Char('(')).remove(QLatin1Char(')')).split(QLatin1Char(','));
    return {parts.value(0).toLongLong(), parts.value(1).toLongLong()};
}

// Compares block first, then offset, as numbers. (9,1) comes before (10,1), though "(10,1)" sorts
// first as text.
int CompareTids(const Variant& a, const Variant& b)
{
    const auto x = Tid(a), y = Tid(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

const keyset::Dialect& SqlDialect()
{
    // Built on the first call as a function-local static and shared by every connection after
    // that.
    static const keyset::Dialect dialect = [] {
        keyset::Dialect d;
        d.rowIdentity = QStringLiteral("ctid");
        d.rowIdentityType = ftString;
        d.rowIdentityEngineType = TidOid;
        d.compareIdentity = &CompareTids;
        // Case-insensitive is lower() under byte order, so ASCII letters only, as SQLite's
        // NOCASE.
        d.caseInsensitive = QStringLiteral("lower(%1)");
        d.byteOrder = QStringLiteral(" COLLATE \"C\"");
        d.paramsTakeColumnOrder = true;
        d.nullsSortFirst = false;
        d.nullSafeEquals = false;
        d.lockClause = QStringLiteral(" FOR UPDATE");
        d.maxNameLength = 63;
        d.nestedComments = true;
        d.dollarQuotes = true;
        d.escapeStrings = true;
        d.bracketQuotes = false;
        d.sigilParams = false;
        d.numberedPlaceholder = QStringLiteral("$%1");
        return d;
    }();
    return dialect;
}

// Empty settings are not passed, so libpq's own defaults apply to them. m_server exists only for
// messages: host "db", port "5433" and database "sales" give "db:5433/sales", and no host gives
// "localhost". If Open throws, the object is never made and the destructor does not run.
Connection::Connection(const QStringList& params)
{
    const QString host = ParamValue(params, "SERVER NAME");
    const QString port = ParamValue(params, "PORT");
    const QString db = ParamValue(params, "DATABASE NAME");
    const QString user = ParamValue(params, "USER NAME");
    const QString password = ParamValue(params, "PASSWORD");
    m_schema = ParamValue(params, "SCHEMA NAME");
    auto add = [this](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        // m_keys and m_values must stay the same length and aligned, because Open pairs them by
        // index.
        m_keys.push_back(QByteArray(key));
        m_values.push_back(value.toUtf8());
    };
    add("host", host);
    add("port", port);
    add("dbname", db);
    add("user", user);
    // Without one, libpq takes the password from its environment or password file.
    add("password", password);
    add("connect_timeout", QStringLiteral("10"));
    add("application_name", QStringLiteral("vyn"));
    add("client_encoding", QStringLiteral("UTF8"));
    m_server = (host.isEmpty() ? QStringLiteral("localhost") : host) +
               (port.isEmpty() ? QString() : QLatin1Char(':') + port) +
               (db.isEmpty() ? QString() : QLatin1Char('/') + db);
    Open();
}

Connection::~Connection()
{
    PQfinish(m_conn);
}

void Connection::Open()
{
    std::vector<const char*> keys, values;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        keys.push_back(m_keys[i].constData());
        values.push_back(m_values[i].constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument, 0, makes libpq take dbname as a plain name rather than as a connection
    // string.
    m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        // No statement ran, so no SQLSTATE came back: the client's own for a connection not made.
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Cannot connect to server '%1': %2")
                .arg(m_server, why),
            dekConnection, nullptr, QStringLiteral("08001"), why);
    }
    // The server's notices ("table does not exist, skipping") are no failures; nobody reads them.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    // If Prepare throws (for example, the schema is missing), the connection is closed and m_conn
    // is cleared. A failed Open therefore leaves nothing open.
    auto unmade = Finally([this] {
        PQfinish(m_conn);
        m_conn = nullptr;
    });
    Prepare();
    unmade.Dismiss();
}

void Connection::Prepare()
{
    // The -1 makes the next Exec send SET lock_timeout again, because a fresh session has lost the
    // old setting.
    m_lockTimeout = -1;
    Exec(QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    if (!m_schema.isEmpty()) {
        // A schema that is not there is the alias's mistake, not any statement's.
        CheckSchema();
        // The schema goes through a bound parameter, quoted as an identifier first so that its
        // case and odd characters survive. set_config's false makes the setting last for the whole
        // session, not just the transaction.
        Exec(QStringLiteral("SELECT set_config('search_path', ?, false)"),
             {Param{keyset::Quote(m_schema).toUtf8(), false, 25, false}});
    }
    // A connection made anew listens again; what was sent meanwhile is lost, so every watcher
    // reads again.
    for (const auto& [channel, queues] : m_listening) {
        Exec(QStringLiteral("LISTEN %1").arg(keyset::Quote(channel)));
        for (keyset::NoticeQueue* q : queues)
            q->AddUnknown();
    }
}

void Connection::CheckSchema()
{
    if (!m_schema.isEmpty() && !SchemaExists())
        throw NoSchema();
}

bool Connection::SchemaExists()
{
    return Exec(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"),
                {Param{m_schema.toUtf8(), false, 25, false}})
               .Rows() > 0;
}

// Carries the SQLSTATE 3F000 as its native code but no native text.
EDatabaseError Connection::NoSchema() const
{
    return EDatabaseError(
        QCoreApplication::translate("vyn::DB",
                                    "Cannot connect to server '%1': schema '%2' does not exist")
            .arg(m_server, m_schema),
        dekConnection, nullptr, QStringLiteral("3F000"));
}

namespace {

Connection::StatementHook& Hook()
{
    // One hook shared by every connection; SetStatementHook replaces it.
    static Connection::StatementHook hook;
    return hook;
}

} // namespace

void Connection::SetStatementHook(StatementHook hook)
{
    Hook() = std::move(hook);
}

void Connection::Listen(const QString& channel, keyset::NoticeQueue* queue)
{
    // operator[] creates the entry. LISTEN is sent only for the channel's first queue. If that
    // fails, the new empty entry is removed so that a later Listen tries LISTEN again.
    std::vector<keyset::NoticeQueue*>& queues = m_listening[channel];
    if (queues.empty()) {
        try {
            Exec(QStringLiteral("LISTEN %1").arg(keyset::Quote(channel)));
        } catch (const EDatabaseError&) {
            m_listening.erase(channel);
            throw;
        }
    }
    queues.push_back(queue);
}

void Connection::Unlisten(const QString& channel, keyset::NoticeQueue* queue)
{
    auto it = m_listening.find(channel);
    if (it == m_listening.end())
        return;
    // Removes every occurrence of this queue. UNLISTEN is sent only when no queue is left, and not
    // inside a transaction or on a closed connection. Notices for a channel no longer in
    // m_listening are dropped by FileNotices.
    std::erase(it->second, queue);
    if (!it->second.empty())
        return;
    m_listening.erase(it);
    if (!IsOpen() || InTransaction())
        return;
    try {
        Exec(QStringLiteral("UNLISTEN %1").arg(keyset::Quote(channel)));
    } catch (const EDatabaseError&) {
        // Gone with the connection.
    }
}

// Drains libpq's queue of notices. Notices of unknown channels are freed without being counted.
// Each payload is parsed once and its key added to every queue of the channel.
int Connection::FileNotices()
{
    int filed = 0;
    while (PGnotify* n = PQnotifies(m_conn)) {
        auto it = m_listening.find(QString::fromUtf8(n->relname));
        if (it != m_listening.end()) {
            const keyset::NoticePayload p = keyset::ParseNoticePayload(QByteArray(n->extra));
            for (keyset::NoticeQueue* q : it->second)
                q->Add(p.key);
            ++filed;
        }
        PQfreemem(n);
    }
    return filed;
}

bool Connection::ReadNotices()
{
    // PQconsumeInput reads without waiting; it returns 0 when the connection is broken.
    if (!IsOpen() || PQconsumeInput(m_conn) == 0)
        return false;
    FileNotices();
    return true;
}

// PQreset connects again with the same settings. On success the epoch rises, so cursors know their
// server state is gone. Prepared names are forgotten because the server dropped them with the old
// session. Prepare then reapplies the settings and listens again.
void Connection::EnsureConnected()
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    // Gone since the last statement: try once to make it again.
    if (m_conn)
        PQreset(m_conn);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Lost the connection to server '%1': %2")
                .arg(m_server, why),
            dekConnection, nullptr, QStringLiteral("08006"), why);
    }
    ++m_epoch;
    m_prepared.clear(); // went with the old connection
    Prepare();
}

bool Connection::InTransaction() const
{
    return IsOpen() && PQtransactionStatus(m_conn) != PQTRANS_IDLE;
}

bool Connection::IsOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString Connection::Schema()
{
    if (m_schema.isEmpty())
        m_schema = Exec(QStringLiteral("SELECT current_schema()")).Text(0, 0);
    return m_schema;
}

Result Connection::Exec(const QString& sql, const Params& params, const QString& label, bool reused)
{
    EnsureConnected();
    // SET is sent only when the wanted timeout changed and no transaction is open. A SET inside a
    // transaction that later rolls back would be undone while m_lockTimeout still claimed it. The
    // result is freed and any failure is ignored. Example: LockTimeoutMs() 5000 gives "SET
    // lock_timeout = 5000".
    if (m_lockTimeout != LockTimeoutMs() && PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        m_lockTimeout = LockTimeoutMs();
        Result(PQexec(
            m_conn,
            QStringLiteral("SET lock_timeout = %1").arg(m_lockTimeout).toUtf8().constData()));
    }
    // The hook sees the "?" text, before numbering and before any preparation.
    if (Hook())
        Hook()(sql);
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
        types.push_back(p.type);
        // A NULL parameter is passed as a null pointer; the lengths matter only for binary
        // parameters.
        values.push_back(p.null ? nullptr : p.value.constData());
        lengths.push_back(int(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    PGresult* r = nullptr;
    if (reused) {
        // Known by the statement as the cursor writes it: numbered once, when prepared.
        const QByteArray key = sql.toUtf8();
        auto it = m_prepared.find(key);
        if (it == m_prepared.end()) {
            const QByteArray text = keyset::NumberPlaceholders(sql, SqlDialect()).toUtf8();
            // At 256 prepared statements, all are dropped on the server and in the map.
            // m_statements keeps rising, so a name is never reused on this connection.
            if (m_prepared.size() >= 256) {
                Result(PQexec(m_conn, "DEALLOCATE ALL"));
                m_prepared.clear();
            }
            const QByteArray name = "vyn_s" + QByteArray::number(++m_statements);
            PGresult* made = PQprepare(m_conn, name.constData(), text.constData(),
                                       int(params.size()), types.data());
            // Fail throws, and it frees made through its Result.
            if (PQresultStatus(made) != PGRES_COMMAND_OK)
                Fail(made, label);
            PQclear(made);
            it = m_prepared.emplace(key, name).first;
        }
        r = PQexecPrepared(m_conn, it->second.constData(), int(params.size()), values.data(),
                           lengths.data(), formats.data(), 0);
        // A table changed under the statement ("cached plan must not change result type"):
        // made again next time.
        if (PQresultStatus(r) == PGRES_FATAL_ERROR &&
            Field(r, PG_DIAG_SQLSTATE) == QLatin1String("0A000")) {
            Result(PQexec(m_conn, ("DEALLOCATE " + it->second).constData()));
            m_prepared.erase(it);
        }
    } else {
        // A one-off statement is numbered and parsed again each time.
        const QByteArray text = keyset::NumberPlaceholders(sql, SqlDialect()).toUtf8();
        r = PQexecParams(m_conn, text.constData(), int(params.size()), types.data(), values.data(),
                         lengths.data(), formats.data(), 0);
    }
    const ExecStatusType st = PQresultStatus(r);
    // Notices that came with the result: taken at the next idle turn, not when the socket
    // turns readable (libpq has read them already).
    if (!m_listening.empty() && FileNotices() > 0)
        ChangeNoticeArrived();
    // Any other status throws through Fail, which owns and frees r.
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return Result(r);
    Fail(r, label);
}

bool Connection::Lost(const QString& state)
{
    // States of class 08 and those starting 57P0 count as a lost connection outright.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0")))
        return true;
    // The server gives every error of its own a state. A failure without one is libpq's: after
    // a crash the first statement fails so ("server closed the connection unexpectedly") while
    // the connection may still count as made; reading from it tells.
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK && state.isEmpty())
        PQconsumeInput(m_conn);
    return !m_conn || PQstatus(m_conn) != CONNECTION_OK;
}

// The order matters. A lost connection is checked first because it cannot answer SchemaExists.
// Then come the schema, then locks, and only then the mapping to kinds. m_lastConstraint is
// overwritten by every failure and becomes empty when the server names no constraint.
void Connection::Fail(PGresult* r, const QString& label)
{
    Result owned(r); // freed however this ends
    const QString state = Field(r, PG_DIAG_SQLSTATE);
    m_lastConstraint = Field(r, PG_DIAG_CONSTRAINT_NAME);
    QString message = Field(r, PG_DIAG_MESSAGE_PRIMARY);
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    const QString what = label.isEmpty() ? QString() : label + QStringLiteral(": ");
    if (Lost(state))
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Lost the connection to server '%1': %2")
                .arg(m_server, message),
            dekConnection, nullptr, state, message);
    // The alias's schema dropped while connected. A statement of the user's may name another
    // one: outside a transaction that is asked; ours name no other.
    if (state == QLatin1String("3F000") && !m_schema.isEmpty() &&
        (PQtransactionStatus(m_conn) != PQTRANS_IDLE || !SchemaExists())) {
        EDatabaseError e = NoSchema();
        e.SetNative(state, message);
        throw e;
    }
    // The label serves as the table's name in the lock message, and it may be empty.
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01"))
        throw keyset::LockedError(label, state, message);
    // The error carries the server's message as its native text, while message becomes the text
    // shown. For example, 23505 with "duplicate key value ..." shows "Key violation: duplicate key
    // value ...".
    const QString text = message; // the server's own, before ours is made of it
    TDatabaseErrorKind kind = dekSql;
    if (state == QLatin1String("23505")) {
        kind = dekKeyViolation;
        message = QCoreApplication::translate("vyn::DB", "Key violation: %1").arg(message);
    } else if (state == QLatin1String("23502")) {
        kind = dekRequired;
        message = QCoreApplication::translate("vyn::DB", "Field '%1' must have a value")
                      .arg(Field(r, PG_DIAG_COLUMN_NAME));
    } else if (state.startsWith(QLatin1String("22"))) {
        kind = dekInvalidValue;
    } else if (state == QLatin1String("42P01") || state == QLatin1String("42703")) {
        kind = dekNotFound;
    } else if (state == QLatin1String("25006") || state == QLatin1String("42501")) {
        kind = dekReadOnly;
    } else if (state.startsWith(QLatin1String("28")) || state == QLatin1String("3D000")) {
        kind = dekConnection;
    } else if (state == QLatin1String("57014")) {
        message =
            QCoreApplication::translate("vyn::DB", "the statement was cancelled (%1)").arg(message);
    }
    throw EDatabaseError(what + message, kind, nullptr, state, text);
}

Transaction::Transaction(Connection& c) : m_c(c)
{
    // While batching, the first write opens the batch's transaction here, so this write becomes a
    // savepoint inside it. Rolling this write back then leaves the batch's earlier writes in
    // place.
    if (m_c.Batching() && !m_c.InTransaction())
        m_c.Exec(QStringLiteral("BEGIN"));
    m_nested = m_c.InTransaction();
    m_c.Exec(m_nested ? QStringLiteral("SAVEPOINT vyn_write") : QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    // Does nothing when committed, or when no transaction is open any more (lost connection, or an
    // outer end). A nested write is rolled back to its savepoint and the savepoint released, so
    // the outer transaction goes on. Failures are swallowed because a destructor must not throw.
    if (m_done || !m_c.InTransaction())
        return;
    try {
        if (m_nested) {
            m_c.Exec(QStringLiteral("ROLLBACK TO SAVEPOINT vyn_write"));
            m_c.Exec(QStringLiteral("RELEASE SAVEPOINT vyn_write"));
        } else {
            m_c.Exec(QStringLiteral("ROLLBACK"));
        }
    } catch (const Exception&) {
        // The connection went with the transaction.
    }
}

void Transaction::Commit()
{
    // If Exec throws, m_done stays false and the destructor still rolls back.
    m_c.Exec(m_nested ? QStringLiteral("RELEASE SAVEPOINT vyn_write") : QStringLiteral("COMMIT"));
    m_done = true;
}

void StartBatch(Connection& c)
{
    // Only sets the flag; BEGIN waits for the first Transaction.
    c.SetBatching(true);
}

void CommitBatch(Connection& c)
{
    // The flag is cleared before COMMIT, so batching is off even if COMMIT throws. Nothing is sent
    // when no write opened a transaction.
    c.SetBatching(false);
    if (c.InTransaction())
        c.Exec(QStringLiteral("COMMIT"));
}

void RollbackBatch(Connection& c)
{
    c.SetBatching(false);
    if (c.InTransaction())
        c.Exec(QStringLiteral("ROLLBACK"));
}

} // namespace vyn::postgres
