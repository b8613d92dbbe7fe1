// Driver "PARADOX": one table per file in a folder; each file is a SQLite database that holds
// exactly one table.

#include "platform/core/ScopeGuard.h"
#include "platform/db/Driver.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QMutex>
#include <deque>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace vyn {

namespace {

// Milliseconds SQLite waits on a locked file before giving up. Each Connection copies it into
// sqlite3_busy_timeout when it opens, so a change reaches only connections opened afterwards,
// while Fail quotes the current value in its lock message.
int g_lockTimeoutMs = 5000;

// Makes an SQL identifier by doubling every double quote and wrapping the result in double quotes.
// A name such as a"b becomes "a""b", so names with spaces, keywords or quotes can be used safely
// in generated SQL.
QString Quote(const QString& ident)
{
    QString q = ident;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Turns a table name into its file path. A name with no suffix gets ".DB", so "People" becomes
// "People.DB", while "People.db" or "old.bak" keep their own suffix. An absolute name is used as
// is; a relative one is placed in the folder.
QString TablePath(const QString& folder, const QString& tableName)
{
    QString name = tableName;
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(".DB");
    return QFileInfo(name).isAbsolute() ? name : QDir(folder).filePath(name);
}

// --- A connection and its statements --------------------------------------------------------

class Statement
{
public:
    // Compiles the SQL at once. A prepare error (unknown table, syntax) throws through Fail; the
    // table label kept here names the table in this and every later error message.
    Statement(sqlite3* db, const QString& sql, const QString& table) : m_table(table)
    {
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            Fail(db, rc);
    }
    // Finalizes the owned handle. Copying is deleted so two objects never finalize the same
    // handle.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Ends a use of the statement: it may be evicted from its connection's cache again.
    void Reset()
    {
        // Pins count the uses handed out by Connection::Prepare. The guard keeps the count at zero
        // when Reset is called on a statement that holds no pin.
        if (m_pins > 0)
            --m_pins;
        // Clear rewinds the statement and drops its bindings but leaves the pin count alone, so
        // Connection::Prepare can clear a statement it is about to hand out again.
        Clear();
    }
    void Clear()
    {
        // After the reset and clear, the next Step starts from the first row, with every parameter
        // back to NULL.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    // Each Connection::Prepare pins once. Connection evicts only statements whose count is zero.
    void Pin() { ++m_pins; }
    bool Pinned() const { return m_pins > 0; }

    // Binds one 1-based parameter by the value's own type. The field type matters only for
    // date-times: ftDate stores ISO date text, and any other type stores date and time to the
    // millisecond; Column parses both forms back. Null and unassigned values both bind SQL NULL.
    void Bind(int index, const Variant& v, TFieldType type)
    {
        int rc = SQLITE_OK;
        switch (v.Type()) {
        case TVarType::Unassigned:
        case TVarType::Null:
            rc = sqlite3_bind_null(m_stmt, index);
            break;
        case TVarType::Boolean:
            rc = sqlite3_bind_int(m_stmt, index, v.ToBool() ? 1 : 0);
            break;
        case TVarType::Integer:
            rc = sqlite3_bind_int64(m_stmt, index, v.ToInt64());
            break;
        case TVarType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.ToDouble());
            break;
        case TVarType::DateTime: {
            const QDateTime dt = v.ToDateTime();
            const QString text = type == ftDate
                                     ? dt.date().toString(Qt::ISODate)
                                     : dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            rc = BindText(index, text.toUtf8());
            break;
        }
        case TVarType::String:
            rc = BindText(index, v.ToString().toUtf8());
            break;
        case TVarType::Bytes: {
            const QByteArray b = v.ToBytes();
            // SQLITE_TRANSIENT makes SQLite take its own copy. This is needed because b, like the
            // temporary UTF-8 arrays passed to BindText, is destroyed once its case ends.
            rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        }
        // Any bind failure, such as an index beyond the statement's parameter count, is raised
        // through Fail with the connection that owns the statement.
        if (rc != SQLITE_OK)
            Fail(sqlite3_db_handle(m_stmt), rc);
    }

    // True while there is a row.
    bool Step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Fail never returns, so any result other than ROW or DONE ends in an exception and no
        // final return is needed.
        Fail(sqlite3_db_handle(m_stmt), rc);
    }

    // Reads the column as a 64-bit integer. It is used for the rowid in column 0 and for count(*)
    // results.
    std::int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    int ColumnCount() const { return sqlite3_column_count(m_stmt); }
    int ParamCount() const { return sqlite3_bind_parameter_count(m_stmt); }
    QString ParamName(int i) const
    {
        // SQLite gives the name with its prefix character, such as ":Name", and NULL for an
        // anonymous "?". Skipping the first byte yields "Name"; an anonymous parameter gives an
        // empty string.
        const char* n = sqlite3_bind_parameter_name(m_stmt, i);
        return n ? QString::fromUtf8(n + 1) : QString();
    }
    QString ColumnName(int col) const
    {
        return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
    }
    QString ColumnDeclType(int col) const
    {
        return QString::fromUtf8(sqlite3_column_decltype(m_stmt, col));
    }
    QString ColumnOrigin(int col) const
    {
        // Gives the source column behind a result column, or empty for an expression. QueryCursor
        // uses it with ColumnTable to decide which result columns can be written back.
        return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, col));
    }
    QString ColumnTable(int col) const
    {
        return QString::fromUtf8(sqlite3_column_table_name(m_stmt, col));
    }

    // Converts by the stored value's SQLite type first and the field type second. NULL is always
    // Null. An integer becomes a bool for ftBoolean (non-zero is true), a double for ftFloat and
    // ftCurrency, and an int64 otherwise. A real is always a double.
    Variant Column(int col, TFieldType type) const
    {
        switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_NULL:
            return Variant(Null);
        case SQLITE_INTEGER: {
            const std::int64_t n = sqlite3_column_int64(m_stmt, col);
            if (type == ftBoolean)
                return Variant(n != 0);
            if (type == ftFloat || type == ftCurrency)
                return Variant(double(n));
            return Variant(n);
        }
        case SQLITE_FLOAT:
            return Variant(sqlite3_column_double(m_stmt, col));
        case SQLITE_BLOB:
        case SQLITE_TEXT: {
            // Text and blob are both read as raw bytes, which for text are its UTF-8 bytes. The
            // fallback to "" covers a zero-length value, for which SQLite may return a null
            // pointer.
            const char* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
            const int size = sqlite3_column_bytes(m_stmt, col);
            const QByteArray bytes(data ? data : "", size);
            // Byte-like field types keep the raw bytes and date types parse the text. Every other
            // type, ftString included, becomes a QString.
            switch (type) {
            case ftBlob:
            case ftMemo:
            case ftGraphic:
            case ftFmtMemo:
            case ftBytes:
            case ftVarBytes:
                return Variant(bytes);
            case ftDate:
            case ftDateTime:
            case ftTime: {
                // First tries a full ISO date-time with optional milliseconds, the form Bind
                // writes for ftDateTime and ftTime. If that fails, a date-only text (the ftDate
                // form) yields that day at midnight. Text that parses neither way is returned
                // unchanged as a string.
                QDateTime dt = QDateTime::fromString(QString::fromUtf8(bytes), Qt::ISODateWithMs);
                if (!dt.isValid())
                    dt = QDateTime(QDate::fromString(QString::fromUtf8(bytes), Qt::ISODate),
                                   QTime(0, 0));
                if (!dt.isValid())
                    return Variant(QString::fromUtf8(bytes));
                // Marks the result as local time without shifting its clock fields, so the stored
                // digits are always read as local time.
                dt.setTimeSpec(Qt::LocalTime);
                return Variant(dt);
            }
            default:
                return Variant(QString::fromUtf8(bytes));
            }
        }
        }
        // Reached only for a column type outside SQLite's five storage classes.
        return Variant(Null);
    }

    [[noreturn]] void Fail(sqlite3* db, int rc) const
    {
        // Extended result codes keep the primary code in their low byte, so an extended busy code
        // still counts as busy. Busy and locked report the lock timeout; NOTADB and CORRUPT mean
        // the file is not a table. Anything else uses the connection's message, or SQLite's
        // generic text for rc when there is no connection.
        const int primary = rc & 0xFF;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw EDatabaseError(
                QStringLiteral("Table '%1' is locked by another user; gave up after %2 ms")
                    .arg(m_table, QString::number(g_lockTimeoutMs)));
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            throw EDatabaseError(QStringLiteral("'%1' is not a table file").arg(m_table));
        if (primary == SQLITE_READONLY)
            throw EDatabaseError(QStringLiteral("Table '%1' is read-only").arg(m_table));
        throw EDatabaseError(QStringLiteral("%1: %2").arg(
            m_table, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))));
    }

private:
    // Passes an explicit length and UTF-8 encoding, so embedded NUL characters are kept and no
    // terminator is needed.
    int BindText(int index, const QByteArray& utf8)
    {
        return sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    sqlite3_stmt* m_stmt = nullptr;
    QString m_table;
    // Outstanding uses handed out by Connection::Prepare. A non-zero count protects the statement
    // from cache eviction.
    int m_pins = 0;
};

class Connection
{
public:
    Connection(const QString& path, bool readOnly, bool create, const QString& tableLabel)
        : m_label(tableLabel)
    {
        // Without create, a missing file is reported by table name before SQLite is asked, since
        // an open without SQLITE_OPEN_CREATE would fail with a less specific message.
        if (!create && !QFileInfo::exists(path))
            throw EDatabaseError(QStringLiteral("Table '%1' does not exist").arg(tableLabel));
        int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (create)
            flags |= SQLITE_OPEN_CREATE;
        const QByteArray file = QFile::encodeName(path);
        int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
        // sqlite3_open_v2 may hand back a handle even when it fails, so that handle is closed
        // before the retry. The read-only fallback is tried only for a plain read-write open, and
        // it marks the connection read-only whatever the retry returns.
        if (rc != SQLITE_OK && !readOnly && !create) {
            // A file or folder we may not write: open it for reading.
            sqlite3_close(m_db);
            m_db = nullptr;
            rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
            m_readOnly = true;
        } else {
            m_readOnly = readOnly;
        }
        // A failure after either attempt closes the handle and throws. The message is SQLite's own
        // when a handle exists, and the generic text for rc otherwise.
        if (rc != SQLITE_OK) {
            const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw EDatabaseError(QStringLiteral("Cannot open table '%1': %2").arg(tableLabel, why));
        }
        // With a busy timeout, SQLite retries on a locked file for g_lockTimeoutMs before
        // returning SQLITE_BUSY, which Fail turns into the "locked by another user" message.
        sqlite3_busy_timeout(m_db, g_lockTimeoutMs);
        // A file that exists but that this process cannot write is treated as read-only even when
        // SQLite opened it read-write. A path with no file behind it keeps its mode.
        if (!m_readOnly && !QFileInfo(path).isWritable() && QFileInfo::exists(path))
            m_readOnly = true;
    }
    ~Connection()
    {
        // Cached statements are finalized first, because sqlite3_close refuses to close a
        // connection that still has unfinalized statements.
        m_cache.clear();
        sqlite3_close(m_db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Handle() const { return m_db; }
    bool ReadOnly() const { return m_readOnly; }
    const QString& Label() const { return m_label; }

    // Prepared once, reused; reset before it is handed out.
    // Prepared once, reused. A statement handed out stays in use until its Reset; only
    // statements not in use are evicted when the cache grows.
    Statement& Prepare(const QString& sql)
    {
        // The cache is keyed by exact SQL text, so the same query written with different spacing
        // is prepared and cached separately.
        auto it = m_cache.find(sql);
        if (it == m_cache.end()) {
            // Once more than 64 statements are cached, every unpinned one is finalized before the
            // new one is added. Pinned ones stay because callers still hold references to them, so
            // the cache can grow past the limit while many are in use.
            if (m_cache.size() > 64)
                for (auto e = m_cache.begin(); e != m_cache.end();)
                    e = e->second->Pinned() ? std::next(e) : m_cache.erase(e);
            // A prepare failure throws from Statement's constructor before emplace runs, so SQL
            // that fails to compile is never cached.
            it = m_cache.emplace(sql, std::make_unique<Statement>(m_db, sql, m_label)).first;
        }
        // The statement is cleared, then pinned. The caller gets it at its first row with no
        // bindings and must call Reset when done.
        it->second->Clear();
        it->second->Pin();
        return *it->second;
    }

    void Exec(const QString& sql)
    {
        Statement& s = Prepare(sql);
        // The guard resets and unpins the statement even when Step throws, so a failed Exec leaves
        // no pinned cache entry.
        auto reset = Finally([&s] { s.Reset(); });
        // Steps until DONE and discards any rows, so a statement that returns rows still runs to
        // completion.
        while (s.Step()) {
        }
    }

private:
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    QString m_label;
    // Owns every prepared statement, keyed by SQL. The entries must not outlive m_db, which is why
    // the destructor clears this map first.
    std::map<QString, std::unique_ptr<Statement>> m_cache;
};

// Declared column types, written and understood.
QString DeclaredType(const TFieldDef& def)
{
    // Each case writes a type name that ParseColumn maps back to the same field type. VARCHAR(n)
    // keeps the size, and "INTEGER PRIMARY KEY AUTOINCREMENT" makes SQLite's rowid the
    // auto-increment key. For example, ftString of size 40 is written as VARCHAR(40) and parsed
    // back as ftString 40.
    switch (def.DataType) {
    case ftString:
        return QStringLiteral("VARCHAR(%1)").arg(def.Size);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return QStringLiteral("INTEGER");
    case ftWord:
        return QStringLiteral("WORD");
    case ftAutoInc:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ftBoolean:
        return QStringLiteral("BOOLEAN");
    case ftFloat:
        return QStringLiteral("FLOAT");
    case ftBCD:
        return QStringLiteral("BCD");
    case ftCurrency:
        return QStringLiteral("CURRENCY");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME");
    case ftDateTime:
        return QStringLiteral("DATETIME");
    case ftMemo:
        return QStringLiteral("MEMO");
    case ftFmtMemo:
        return QStringLiteral("FMTMEMO");
    case ftGraphic:
        return QStringLiteral("GRAPHIC");
    case ftBlob:
        return QStringLiteral("BLOB");
    case ftBytes:
        return QStringLiteral("BYTES");
    case ftVarBytes:
        return QStringLiteral("VARBYTES");
    case ftUnknown:
        break;
    }
    // ftUnknown, and any type not listed above, ends here with an error naming the field.
    throw EDatabaseError(QStringLiteral("Field '%1' has no type").arg(def.Name));
}

// Maps a declared type back to a field type. The tests run in order and the first match wins.
// "SMALLINT" and "BOOL..." are tested before the general "contains INT", so "BOOLEAN" does not
// become ftInteger, while "BIGINT" does. An empty declaration is a blob; any unmatched name is a
// string.
TFieldDef ParseColumn(const QString& name, const QString& declared, bool notNull, bool pk)
{
    const QString t = declared.trimmed().toUpper();
    TFieldDef d(name, ftString, 255, notNull);
    // Reads the number between the first '(' and the first ')'. For "VARCHAR(40)", open is 7 and
    // ')' is at 10, so mid(8, 2) gives "40". No parenthesis, a non-number, or a value of zero or
    // less gives the fallback.
    auto size = [&](int fallback) {
        const int open = int(t.indexOf(QLatin1Char('(')));
        if (open < 0)
            return fallback;
        bool ok = false;
        const int n = t.mid(open + 1, t.indexOf(QLatin1Char(')')) - open - 1).trimmed().toInt(&ok);
        return ok && n > 0 ? n : fallback;
    };
    // A primary-key column declared INTEGER is taken as auto-increment. ReadColumns turns it back
    // into ftInteger when the key spans several columns.
    if (pk && (t == QLatin1String("INTEGER") || t.startsWith(QLatin1String("INTEGER PRIMARY"))))
        d.DataType = ftAutoInc;
    else if (t.startsWith(QLatin1String("SMALLINT")))
        d.DataType = ftSmallint;
    else if (t == QLatin1String("WORD"))
        d.DataType = ftWord;
    else if (t == QLatin1String("BCD"))
        d.DataType = ftBCD;
    else if (t == QLatin1String("FMTMEMO"))
        d.DataType = ftFmtMemo;
    else if (t == QLatin1String("BYTES"))
        d.DataType = ftBytes;
    else if (t == QLatin1String("VARBYTES"))
        d.DataType = ftVarBytes;
    else if (t.startsWith(QLatin1String("BOOL")))
        d.DataType = ftBoolean;
    else if (t.contains(QLatin1String("INT")))
        d.DataType = ftInteger;
    else if (t.startsWith(QLatin1String("CURRENCY")))
        d.DataType = ftCurrency;
    else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
             t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMERIC")) ||
             t.contains(QLatin1String("DECIMAL")))
        d.DataType = ftFloat;
    else if (t == QLatin1String("DATE"))
        d.DataType = ftDate;
    else if (t == QLatin1String("TIME"))
        d.DataType = ftTime;
    else if (t.startsWith(QLatin1String("DATETIME")) || t.startsWith(QLatin1String("TIMESTAMP")))
        d.DataType = ftDateTime;
    else if (t.startsWith(QLatin1String("MEMO")) || t == QLatin1String("TEXT") ||
             t.startsWith(QLatin1String("CLOB")))
        d.DataType = ftMemo;
    else if (t.startsWith(QLatin1String("GRAPHIC")))
        d.DataType = ftGraphic;
    else if (t.startsWith(QLatin1String("BLOB")) || t.isEmpty())
        d.DataType = ftBlob;
    else {
        // Catches VARCHAR, CHAR and any unknown word. The result is a string whose length comes
        // from the parentheses, or 255 without them.
        d.DataType = ftString;
        d.Size = size(255);
    }
    // SQLite fills an omitted rowid key itself, so an auto-increment field never needs a value
    // even when declared NOT NULL.
    if (d.DataType == ftAutoInc)
        d.Required = false;
    return d;
}

// --- Keys: the record's identity and its place in the order ---------------------------------

// rowid is the record's position in the cursor's own table (for a query: its row in the
// result); id, when set, names the record independently of that position (for a query: the
// source record), so a key survives the query being run again.
struct Key
{
    std::int64_t rowid = 0;
    // The values of the cursor's sort columns, in sort order, as read with the record. Where uses
    // them to resume the order after or before this record.
    std::vector<Variant> sort;
    // For a query cursor, the bytes of the result's identity column. It is empty for a table
    // cursor, which finds records by rowid alone.
    QByteArray id;
};

// Writes a one-byte type tag, then the value in QDataStream's format. Null and unassigned values
// write only the tag.
void WriteVariant(QDataStream& s, const Variant& v)
{
    s << quint8(v.Type());
    switch (v.Type()) {
    case TVarType::Boolean:
        s << v.ToBool();
        break;
    case TVarType::Integer:
        s << qint64(v.ToInt64());
        break;
    case TVarType::Float:
        s << v.ToDouble();
        break;
    case TVarType::String:
        s << v.ToString();
        break;
    case TVarType::DateTime:
        s << v.ToDateTime();
        break;
    case TVarType::Bytes:
        s << v.ToBytes();
        break;
    default:
        break;
    }
}

// Reverses WriteVariant. The tags of Null, Unassigned or any other unknown type give Null without
// reading further.
Variant ReadVariant(QDataStream& s)
{
    quint8 type = 0;
    s >> type;
    switch (TVarType(type)) {
    case TVarType::Boolean: {
        bool b = false;
        s >> b;
        return Variant(b);
    }
    case TVarType::Integer: {
        qint64 v = 0;
        s >> v;
        return Variant(static_cast<long long>(v));
    }
    case TVarType::Float: {
        double v = 0;
        s >> v;
        return Variant(v);
    }
    case TVarType::String: {
        QString v;
        s >> v;
        return Variant(v);
    }
    case TVarType::DateTime: {
        QDateTime v;
        s >> v;
        return Variant(v);
    }
    case TVarType::Bytes: {
        QByteArray v;
        s >> v;
        return Variant(v);
    }
    default:
        return Variant(Null);
    }
}

QByteArray EncodeKey(const Key& k)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The sort count is stored in one byte, followed by each value and then the id as a
    // QByteArray. A table key at rowid 9, ordered by one integer column holding 5, is 8 rowid
    // bytes, one count byte, one tag byte plus 8 value bytes, and the id's length prefix.
    s << qint64(k.rowid) << quint8(k.sort.size());
    for (const Variant& v : k.sort)
        WriteVariant(s, v);
    s << k.id;
    return out;
}

// Returns false when the header cannot be read or the stream fails anywhere. The loop stops
// reading values once the stream fails. On false, k may be half filled, so callers must not use
// it.
bool DecodeKey(const QByteArray& bytes, Key& k)
{
    QDataStream s(bytes);
    qint64 rowid = 0;
    quint8 n = 0;
    s >> rowid >> n;
    if (s.status() != QDataStream::Ok)
        return false;
    k.rowid = rowid;
    k.sort.clear();
    for (int i = 0; i < n && s.status() == QDataStream::Ok; ++i)
        k.sort.push_back(ReadVariant(s));
    s >> k.id;
    return s.status() == QDataStream::Ok;
}

using Params = std::vector<std::pair<Variant, TFieldType>>;

// Holds the write lock of a connection's tables; rolls back unless committed.
class Transaction
{
public:
    // BEGIN IMMEDIATE takes the write lock at once, so the check-then-write steps in Update and
    // Delete run with no other writer in between. A lock that is not released within the busy
    // timeout throws here.
    explicit Transaction(Connection& c) : m_c(c) { m_c.Exec(QStringLiteral("BEGIN IMMEDIATE")); }
    ~Transaction()
    {
        // Rolls back through a raw sqlite3_exec whose result is ignored. This can run while an
        // exception unwinds, where a throwing Exec would terminate the program.
        if (!m_done)
            sqlite3_exec(m_c.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit()
    {
        // m_done is set only after COMMIT succeeds, so a failed COMMIT still leaves the destructor
        // to roll back.
        m_c.Exec(QStringLiteral("COMMIT"));
        m_done = true;
    }

private:
    Connection& m_c;
    bool m_done = false;
};

// --- The cursor over one table ---------------------------------------------------------------

constexpr int ReadAhead = 64;

// A name for the table's own row number that none of its columns hides.
QString RowidAlias(const TFieldDefs& defs, const QString& label)
{
    // Returns the first of the three names that no column uses. SQLite resolves that name to the
    // row number even when another of the three is a column.
    for (const char* alias : {"rowid", "_rowid_", "oid"})
        if (defs.IndexOf(QLatin1String(alias)) < 0)
            return QLatin1String(alias);
    throw EDatabaseError(
        QStringLiteral("'%1' has columns named rowid, _rowid_ and oid; it cannot be read")
            .arg(label));
}

// Keyset navigation over one table of a connection: the records in the order of the sort
// columns and then rowid, read a batch at a time, never all at once.
class KeysetCursor : public TTableCursor
{
public:
    // The connection may be shared with other owners, and it must be set before any query runs.
    // QueryCursor passes null and assigns m_conn in its own constructor.
    KeysetCursor(std::shared_ptr<Connection> conn, QString label)
        : m_conn(std::move(conn)), m_label(std::move(label))
    {}

    void GetFieldDefs(TFieldDefs& Defs) override { Defs.Assign(m_defs); }
    bool ReadOnly() const override { return m_conn->ReadOnly(); }

    void SetOrder(const QStringList& FieldNames) override
    {
        // Unknown names throw before the order changes, and blank names are skipped, so an empty
        // list returns to plain rowid order. Refresh then drops records read ahead in the old
        // order.
        m_sortCols = Columns(FieldNames, QStringLiteral("order by"));
        Refresh();
    }

    void SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values) override
    {
        // Each range column is matched with IS. A missing value, padded to Null by the resize,
        // restricts that column to nulls; extra values are dropped.
        m_rangeCols = Columns(FieldNames, QStringLiteral("link on"));
        m_rangeVals = Values;
        m_rangeVals.resize(m_rangeCols.size(), Variant(Null));
        Refresh();
    }

    bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                TCursorRecord& Out) override
    {
        // Combines the range conditions with one "IS ?" per look-up column, binding Null for
        // missing values. Ordering by the cursor's order with LIMIT 1 returns the first match in
        // the current order, with its values and key in Out.
        const std::vector<int> cols = Columns(FieldNames, QStringLiteral("look up"));
        QStringList conds;
        Params params;
        RangeCondition(conds, params);
        for (size_t i = 0; i < cols.size(); ++i) {
            // IS treats two nulls as equal, so looking up a null finds records whose field is
            // null, which "=" would never match.
            conds << Quote(m_defs.Items(cols[i]).Name) + QStringLiteral(" IS ?");
            params.emplace_back(i < Values.size() ? Values[i] : Variant(Null),
                                m_defs.Items(cols[i]).DataType);
        }
        QString sql = m_select;
        if (!conds.isEmpty())
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" ORDER BY ") + OrderBy(true) + QStringLiteral(" LIMIT 1");
        Statement& s = m_conn->Prepare(sql);
        auto reset = Finally([&s] { s.Reset(); });
        BindAll(s, params);
        if (!s.Step())
            return false;
        ReadRow(s, Out);
        return true;
    }

    bool FetchNext(const TBookmark& From, TCursorRecord& Out) override
    {
        // An empty bookmark starts at an end: FetchNext gives the first record and FetchPrior the
        // last.
        return Fetch(From, true, Out);
    }
    bool FetchPrior(const TBookmark& From, TCursorRecord& Out) override
    {
        return Fetch(From, false, Out);
    }

    bool FetchKey(const TBookmark& KeyBytes, TCursorRecord& Out) override
    {
        Key k;
        // A bookmark that fails to decode counts as not found rather than raising an error.
        return DecodeKey(KeyBytes, k) && FindRow(k, Out);
    }

    bool KeyExists(const TBookmark& KeyBytes) override
    {
        TCursorRecord r;
        return FetchKey(KeyBytes, r);
    }

    // Compares the sort values pairwise with CompareValues and breaks ties by rowid, the order
    // OrderBy gives SQL, so keys compare as records are walked. The id is not compared, and
    // undecodable keys compare equal.
    int CompareKeys(const TBookmark& A, const TBookmark& B) override
    {
        Key a, b;
        if (!DecodeKey(A, a) || !DecodeKey(B, b))
            return 0;
        for (size_t i = 0; i < a.sort.size() && i < b.sort.size(); ++i)
            if (const int c = CompareValues(a.sort[i], b.sort[i]))
                return c;
        return a.rowid < b.rowid ? -1 : (a.rowid > b.rowid ? 1 : 0);
    }

    int RecordCount() override
    {
        QStringList conds;
        Params params;
        RangeCondition(conds, params);
        // Counts only records inside the current range, using the same conditions as every fetch.
        QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(m_tableRef);
        if (!conds.isEmpty())
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        Statement& s = m_conn->Prepare(sql);
        auto reset = Finally([&s] { s.Reset(); });
        BindAll(s, params);
        return s.Step() ? int(s.Int(0)) : 0;
    }

    // Gives a 1-based position by counting the records before the key in the current order and
    // range, with the same condition FetchPrior uses, then adding one. A record at the front gets
    // 1. An undecodable key gives -1. The key's record itself need not still exist.
    int RecNo(const TBookmark& KeyBytes) override
    {
        Key k;
        if (!DecodeKey(KeyBytes, k))
            return -1;
        QString where;
        Params params;
        Where(&k, false, where, params);
        Statement& s = m_conn->Prepare(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_tableRef, where));
        auto reset = Finally([&s] { s.Reset(); });
        BindAll(s, params);
        return s.Step() ? int(s.Int(0)) + 1 : -1;
    }

    TBookmark Insert(std::vector<Variant>& Values) override
    {
        CheckWritable();
        // Dropping the read-ahead records first keeps stale rows from being served after the
        // insert.
        Refresh();
        QStringList cols, marks;
        Params params;
        for (int i = 0; i < m_defs.Count(); ++i) {
            const TFieldDef& d = m_defs.Items(i);
            // An auto-increment field left empty is omitted, so SQLite assigns the next rowid. A
            // value given for it is inserted as is.
            if (d.DataType == ftAutoInc &&
                (size_t(i) >= Values.size() || Values[size_t(i)].IsEmpty()))
                continue;
            cols << Quote(d.Name);
            marks << QStringLiteral("?");
            params.emplace_back(size_t(i) < Values.size() ? Values[size_t(i)] : Variant(Null),
                                d.DataType);
        }
        // When every field is omitted, as in a table with only an empty auto-increment field,
        // "DEFAULT VALUES" is used, since an empty column list is not valid SQL.
        const QString sql =
            cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_tableRef)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_tableRef, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        // Read back before the commit: once committed, a failing read would report a post
        // that was in fact written.
        Transaction tx(*m_conn);
        {
            Statement& s = m_conn->Prepare(sql);
            auto reset = Finally([&s] { s.Reset(); });
            BindAll(s, params);
            // A constraint failure throws here, and the transaction rolls back. The inner scope
            // unpins the statement before ReadBack prepares others.
            s.Step();
        }
        Key k;
        // Gives the rowid just assigned on this connection, which is also the auto-increment value
        // when the table has one.
        k.rowid = sqlite3_last_insert_rowid(m_conn->Handle());
        // ReadBack replaces Values with what was stored (defaults, the assigned key, type
        // conversions) and returns the record's key.
        const TBookmark key = ReadBack(k, Values);
        tx.Commit();
        return key;
    }

    TBookmark Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override
    {
        CheckWritable();
        Refresh();
        const Key k = Decode(KeyBytes);
        Transaction tx(*m_conn);
        // The check runs after the transaction has taken the write lock, so no other writer can
        // change the record between this comparison and the UPDATE.
        CheckUnchanged(k, Original, QStringLiteral("edit"));
        QStringList sets;
        Params params;
        for (int i = 0; i < m_defs.Count() && size_t(i) < Values.size(); ++i) {
            // Only fields whose new value differs from Original are set. With none changed, no
            // UPDATE runs, but the record is still read back and its key returned.
            if (size_t(i) < Original.size() && Original[size_t(i)] == Values[size_t(i)])
                continue;
            sets << Quote(m_defs.Items(i).Name) + QStringLiteral("=?");
            params.emplace_back(Values[size_t(i)], m_defs.Items(i).DataType);
        }
        if (!sets.isEmpty()) {
            // The rowid goes last to match the "WHERE rowid=?" that follows the SET list.
            params.emplace_back(Variant(static_cast<long long>(k.rowid)), ftInteger);
            Statement& s =
                m_conn->Prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                    .arg(m_tableRef, sets.join(QLatin1Char(',')), m_rowid));
            auto reset = Finally([&s] { s.Reset(); });
            BindAll(s, params);
            s.Step();
        }
        const TBookmark key = ReadBack(k, Values);
        tx.Commit();
        return key;
    }

    void Delete(const TBookmark& KeyBytes, const std::vector<Variant>& Original) override
    {
        CheckWritable();
        Refresh();
        const Key k = Decode(KeyBytes);
        Transaction tx(*m_conn);
        // As in Update, the record must still hold its original values. Otherwise the delete
        // fails, with "deleted" or "changed" in the message.
        CheckUnchanged(k, Original, QStringLiteral("delete"));
        Statement& s =
            m_conn->Prepare(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_tableRef, m_rowid));
        auto reset = Finally([&s] { s.Reset(); });
        s.Bind(1, Variant(static_cast<long long>(k.rowid)), ftInteger);
        s.Step();
        tx.Commit();
    }

    // Deletes every record of the table, ignoring any range, in one transaction. The driver's
    // EmptyTable uses it.
    void EmptyAll()
    {
        CheckWritable();
        Refresh();
        Transaction tx(*m_conn);
        m_conn->Exec(QStringLiteral("DELETE FROM %1").arg(m_tableRef));
        tx.Commit();
    }

    // Only the read-ahead is dropped; the next Fetch reads the database again.
    void Refresh() override { m_ahead.clear(); }

protected:
    // The table the cursor walks ("schema"."name"), its columns, and whether its rows carry an
    // identity column after them.
    void Configure(const QString& tableRef, const TFieldDefs& defs,
                   const QString& idColumn = QString())
    {
        // The SELECT built below puts the rowid alias in column 0, the fields in columns 1 to
        // Count, and the identity column, if any, after them; ReadRow relies on this layout. For
        // fields A and B of table "T", it is SELECT rowid,"A","B" FROM "T".
        m_tableRef = tableRef;
        m_defs.Assign(defs);
        m_idColumn = idColumn;
        QStringList names;
        for (int i = 0; i < m_defs.Count(); ++i)
            names << Quote(m_defs.Items(i).Name);
        if (!idColumn.isEmpty())
            names << Quote(idColumn);
        // The alias is chosen against the fields only, so the identity column's name never affects
        // it.
        m_rowid = RowidAlias(m_defs, m_label);
        m_select = QStringLiteral("SELECT %4%1%2 FROM %3")
                       .arg(names.isEmpty() ? QString() : QStringLiteral(","),
                            names.join(QLatin1Char(',')), tableRef, m_rowid);
    }

    virtual bool FindRow(const Key& k, TCursorRecord& out)
    {
        // With an identity column and a key that carries an id, the record is found by that id, so
        // it is found even if its rowid in the cursor's table differs. Otherwise the rowid is
        // used.
        if (!m_idColumn.isEmpty() && !k.id.isEmpty()) {
            Statement& s =
                m_conn->Prepare(m_select + QStringLiteral(" WHERE %1=?").arg(Quote(m_idColumn)));
            auto reset = Finally([&s] { s.Reset(); });
            s.Bind(1, Variant(k.id), ftBlob);
            if (!s.Step())
                return false;
            ReadRow(s, out);
            return true;
        }
        return FetchRowid(k.rowid, out);
    }

    bool FetchRowid(std::int64_t rowid, TCursorRecord& out)
    {
        Statement& s = m_conn->Prepare(m_select + QStringLiteral(" WHERE %1=?").arg(m_rowid));
        auto reset = Finally([&s] { s.Reset(); });
        s.Bind(1, Variant(static_cast<long long>(rowid)), ftInteger);
        if (!s.Step())
            return false;
        ReadRow(s, out);
        return true;
    }

    // Reads the record at the key's rowid into values and returns its fresh key. It throws if the
    // record is gone, so writes report failure inside their transaction.
    TBookmark ReadBack(const Key& k, std::vector<Variant>& values)
    {
        TCursorRecord stored;
        if (!FetchRowid(k.rowid, stored))
            throw EDatabaseError(
                QStringLiteral("Table '%1': the record cannot be read back").arg(m_label));
        values = stored.Values;
        return stored.Key;
    }

    Key Decode(const TBookmark& bytes) const
    {
        Key k;
        // The throwing form of DecodeKey, for writes that cannot go on without a key.
        if (!DecodeKey(bytes, k))
            throw EDatabaseError(QStringLiteral("Table '%1': invalid record key").arg(m_label));
        return k;
    }

    void CheckWritable() const
    {
        if (ReadOnly())
            throw EDatabaseError(QStringLiteral("Table '%1' is read-only").arg(m_label));
    }

    // Fails unless the record still holds the values it was read with.
    void CheckUnchanged(const Key& k, const std::vector<Variant>& original, const QString& what)
    {
        TCursorRecord now;
        if (!FetchRowid(k.rowid, now))
            throw EDatabaseError(
                QStringLiteral("Couldn't perform the %1 because another user deleted the record")
                    .arg(what));
        // Compares fields pairwise with Variant equality, up to the shorter of the two lists. A
        // record missing at its rowid throws the "deleted" message first.
        for (size_t i = 0; i < original.size() && i < now.Values.size(); ++i)
            if (!(original[i] == now.Values[i]))
                throw EDatabaseError(
                    QStringLiteral(
                        "Couldn't perform the %1 because another user changed the record")
                        .arg(what));
    }

    static void BindAll(Statement& s, const Params& params)
    {
        // Parameters are bound 1-based in vector order, so every builder must add them in the
        // order its "?" marks appear in the SQL.
        for (size_t i = 0; i < params.size(); ++i)
            s.Bind(int(i) + 1, params[i].first, params[i].second);
    }

    std::shared_ptr<Connection> m_conn;
    QString m_label;
    TFieldDefs m_defs;

private:
    std::vector<int> Columns(const QStringList& names, const QString& what) const
    {
        std::vector<int> cols;
        for (const QString& raw : names) {
            // Names are trimmed and blank ones skipped. An unknown name throws with the action
            // named, as in "'People' has no field 'X' to order by".
            const QString name = raw.trimmed();
            if (name.isEmpty())
                continue;
            const int i = m_defs.IndexOf(name);
            if (i < 0)
                throw EDatabaseError(
                    QStringLiteral("'%1' has no field '%2' to %3").arg(m_label, name, what));
            cols.push_back(i);
        }
        return cols;
    }

    // Orders values as the SQL ORDER BY does for the cases handled. Nulls come first. If either
    // value is a string, both are compared as UTF-8 bytes, as SQLite's default BINARY collation
    // compares text. Bytes compare as bytes and date-times as date-times; everything else compares
    // as doubles.
    static int CompareValues(const Variant& a, const Variant& b)
    {
        // Nulls first, as the database orders them.
        if (a.IsEmpty() || b.IsEmpty())
            return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
        if (a.Type() == TVarType::String || b.Type() == TVarType::String) {
            const QByteArray x = a.ToString().toUtf8(), y = b.ToString().toUtf8();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        if (a.Type() == TVarType::Bytes || b.Type() == TVarType::Bytes) {
            const QByteArray x = a.ToBytes(), y = b.ToBytes();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        if (a.Type() == TVarType::DateTime) {
            const QDateTime x = a.ToDateTime(), y = b.ToDateTime();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const double x = a.ToDouble(), y = b.ToDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }

    // Orders by the sort columns, then rowid, all in one direction. Rowid makes every position
    // unique, so paging with Where never skips or repeats records with equal sort values. Forward
    // over A and B gives "A" ASC,"B" ASC,rowid ASC.
    QString OrderBy(bool forward) const
    {
        const QString dir = forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        QStringList parts;
        for (int c : m_sortCols)
            parts << Quote(m_defs.Items(c).Name) + dir;
        parts << m_rowid + dir;
        return parts.join(QLatin1Char(','));
    }

    void RangeCondition(QStringList& conds, Params& params) const
    {
        // Adds one condition and one parameter per range column, in the same order, so the two
        // lists stay aligned.
        for (size_t i = 0; i < m_rangeCols.size(); ++i) {
            const TFieldDef& d = m_defs.Items(m_rangeCols[i]);
            conds << Quote(d.Name) + QStringLiteral(" IS ?");
            params.emplace_back(m_rangeVals[i], d.DataType);
        }
    }

    // The records after (before) the key in the order, nulls first; within the range.
    void Where(const Key* k, bool after, QString& where, Params& params) const
    {
        // Without a key, only the range applies. With no condition at all, where is "1", so the
        // generated "WHERE 1" stays valid SQL.
        QStringList conds;
        RangeCondition(conds, params);
        if (k) {
            QString expr = after ? m_rowid + QStringLiteral(">?") : m_rowid + QStringLiteral("<?");
            Params tail{{Variant(static_cast<long long>(k->rowid)), ftInteger}};
            // Built from the last sort column outward. Take sort columns A and B, a key with A=5,
            // B=7, rowid 9, going forward. The start is rowid>? with [9]. After B it is (B>? OR
            // (B=? AND rowid>?)) with [7,7,9]. After A it is (A>? OR (A=? AND (B>? OR (B=? AND
            // rowid>?)))) with [5,5,7,7,9].
            for (int i = int(m_sortCols.size()) - 1; i >= 0; --i) {
                const TFieldDef& d = m_defs.Items(m_sortCols[size_t(i)]);
                const QString c = Quote(d.Name);
                const Variant v = size_t(i) < k->sort.size() ? k->sort[size_t(i)] : Variant(Null);
                Params p;
                QString beyond, equal;
                // Nulls sort first. From a null key value, forward means every non-null value is
                // beyond it, while backward nothing is, so the always-false "0" is used. Equal is
                // IS NULL, and no parameter is bound.
                if (v.IsEmpty()) {
                    beyond = after ? c + QStringLiteral(" IS NOT NULL") : QStringLiteral("0");
                    equal = c + QStringLiteral(" IS NULL");
                } else {
                    // Going backward from a non-null value, nulls count as before it, since they
                    // sort ahead of any value.
                    beyond = after ? c + QStringLiteral(">?")
                                   : QStringLiteral("(%1<? OR %1 IS NULL)").arg(c);
                    equal = c + QStringLiteral("=?");
                    p.emplace_back(v, d.DataType);
                }
                // The value is bound twice, once for beyond and once for equal, then come the
                // inner expression's parameters. This matches the order of the "?" marks in the
                // new expr.
                Params next = p;
                next.insert(next.end(), p.begin(), p.end());
                next.insert(next.end(), tail.begin(), tail.end());
                expr = QStringLiteral("(%1 OR (%2 AND %3))").arg(beyond, equal, expr);
                tail = next;
            }
            conds << expr;
            // The key's parameters follow those that RangeCondition already added, as the range
            // conditions come first in conds.
            params.insert(params.end(), tail.begin(), tail.end());
        }
        where = conds.isEmpty() ? QStringLiteral("1") : conds.join(QStringLiteral(" AND "));
    }

    void ReadRow(const Statement& s, TCursorRecord& out) const
    {
        Key k;
        // Column 0 is the rowid alias and fields start at column 1, as Configure laid out the
        // SELECT. The key copies the sort fields' values in sort order.
        k.rowid = s.Int(0);
        out.Values.resize(size_t(m_defs.Count()));
        for (int i = 0; i < m_defs.Count(); ++i)
            out.Values[size_t(i)] = s.Column(i + 1, m_defs.Items(i).DataType);
        for (int c : m_sortCols)
            k.sort.push_back(out.Values[size_t(c)]);
        if (!m_idColumn.isEmpty())
            k.id = s.Column(m_defs.Count() + 1, ftBlob).ToBytes();
        out.Key = EncodeKey(k);
    }

    // Serves sequential moves from the records read ahead; reads a batch when they run out.
    bool Fetch(const TBookmark& from, bool forward, TCursorRecord& out)
    {
        // The read-ahead serves a request only when it moves in the same direction from the very
        // record handed out last. Any other start, such as a jump, a reversal or a Refresh,
        // discards it and queries anew.
        if (!from.isEmpty() && forward == m_aheadForward && !m_ahead.empty() &&
            m_aheadFrom == from) {
            out = std::move(m_ahead.front());
            m_ahead.pop_front();
            m_aheadFrom = out.Key;
            return true;
        }
        m_ahead.clear();
        Key k;
        // A bookmark that does not decode yields no record rather than an error.
        if (!from.isEmpty() && !DecodeKey(from, k))
            return false;
        QString where;
        Params params;
        // An empty bookmark sets no key condition, so forward starts at the first record and
        // backward, ordered DESC, at the last.
        Where(from.isEmpty() ? nullptr : &k, forward, where, params);
        const QString sql = m_select + QStringLiteral(" WHERE ") + where +
                            QStringLiteral(" ORDER BY ") + OrderBy(forward) +
                            QStringLiteral(" LIMIT %1").arg(ReadAhead);
        Statement& s = m_conn->Prepare(sql);
        auto reset = Finally([&s] { s.Reset(); });
        BindAll(s, params);
        // Reads up to ReadAhead records past the start, hands out the first, and keeps the rest
        // for later sequential calls.
        while (s.Step()) {
            TCursorRecord r;
            ReadRow(s, r);
            m_ahead.push_back(std::move(r));
        }
        if (m_ahead.empty())
            return false;
        out = std::move(m_ahead.front());
        m_ahead.pop_front();
        // The direction and last key are recorded only after a successful read, so the next
        // sequential call can be served from memory.
        m_aheadForward = forward;
        m_aheadFrom = out.Key;
        return true;
    }

    QString m_tableRef;
    QString m_select;
    QString m_rowid = QStringLiteral("rowid");
    QString m_idColumn;
    std::vector<int> m_sortCols;
    std::vector<int> m_rangeCols;
    std::vector<Variant> m_rangeVals;
    // Records already read beyond m_aheadFrom in direction m_aheadForward, nearest first.
    std::deque<TCursorRecord> m_ahead;
    TBookmark m_aheadFrom;
    bool m_aheadForward = true;
};

// The one table of a table file.
class ParadoxCursor : public KeysetCursor
{
public:
    // Opens a connection to the existing file, never creating it, finds its only table and reads
    // its columns. The table is addressed unqualified because the file holds just that one.
    ParadoxCursor(const QString& path, const QString& label, bool readOnly)
        : KeysetCursor(std::make_shared<Connection>(path, readOnly, false, label), label)
    {
        const QString table = SoleTable(*m_conn, label);
        Configure(Quote(table), ReadColumns(*m_conn, QString(), table));
    }

    static QString SoleTable(Connection& c, const QString& label, const QString& schema = QString())
    {
        // Lists the tables of the main schema or, given a schema, of that attached file.
        const QString master = schema.isEmpty() ? QStringLiteral("sqlite_master")
                                                : Quote(schema) + QStringLiteral(".sqlite_master");
        // The LIKE pattern skips SQLite's own tables; the escape makes "_" a literal underscore,
        // not a wildcard.
        Statement& s = c.Prepare(
            QStringLiteral(
                "SELECT name FROM %1 WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
                .arg(master));
        auto reset = Finally([&s] { s.Reset(); });
        QStringList tables;
        while (s.Step())
            tables << s.Column(0, ftString).ToString();
        // Any count other than one throws, so an empty file or one with two tables cannot be
        // opened or attached.
        if (tables.size() != 1)
            throw EDatabaseError(tables.isEmpty()
                                     ? QStringLiteral("'%1' holds no table").arg(label)
                                     : QStringLiteral("'%1' holds more than one table").arg(label));
        return tables.first();
    }

    static TFieldDefs ReadColumns(Connection& c, const QString& schema, const QString& table)
    {
        const QString pragma =
            schema.isEmpty()
                ? QStringLiteral("PRAGMA table_info(%1)").arg(Quote(table))
                : QStringLiteral("PRAGMA %1.table_info(%2)").arg(Quote(schema), Quote(table));
        Statement& info = c.Prepare(pragma);
        auto reset = Finally([&info] { info.Reset(); });
        int pkCount = 0;
        std::vector<TFieldDef> cols;
        while (info.Step()) {
            const bool pk = info.Int(5) > 0;
            pkCount += pk ? 1 : 0;
            cols.push_back(ParseColumn(info.Column(1, ftString).ToString(),
                                       info.Column(2, ftString).ToString(), info.Int(3) != 0, pk));
        }
        TFieldDefs defs;
        for (TFieldDef& d : cols) {
            // Only a single-column INTEGER primary key is the rowid in SQLite. In a composite key,
            // such a column is an ordinary integer.
            if (d.DataType == ftAutoInc && pkCount != 1)
                d.DataType = ftInteger;
            // The size is kept only for strings; every other type is added with size 0.
            defs.Add(d.Name, d.DataType, d.DataType == ftString ? d.Size : 0, d.Required);
        }
        return defs;
    }
};

// --- Queries ---------------------------------------------------------------------------------

struct SqlToken
{
    // Word is an unquoted name or keyword, Quoted an identifier in "", [] or ``, String a '...'
    // literal, Param a :name, Number a digit run, and Symbol any single other character.
    enum Kind { Word, Quoted, String, Number, Param, Symbol } kind;
    QString text; // a word or quoted identifier without its quotes; a parameter without ':'
    // Offsets of the token in the SQL text, end exclusive, including quotes and a parameter's ':'.
    // QueryConnection splices rewritten names in by these offsets.
    int begin = 0, end = 0;
};

// Splits SQL into tokens, passing over comments; strings and quoted names stay whole.
std::vector<SqlToken> Tokenize(const QString& sql)
{
    std::vector<SqlToken> out;
    const int n = int(sql.size());
    int i = 0;
    // Word characters include '_' and '$' besides letters and digits.
    auto isWord = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') ||
                   c == QLatin1Char('`')) {
            // A '[' closes with ']'; other quotes close with the same character. Inside them a
            // doubled closing character stands for one, so 'it''s' gives the text it's; brackets
            // have no such escape. An unclosed quote runs to the end.
            const QChar closing = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int begin = i++;
            QString text;
            while (i < n) {
                if (sql[i] == closing) {
                    if (closing != QLatin1Char(']') && i + 1 < n && sql[i + 1] == closing) {
                        text += closing;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            out.push_back(
                {c == QLatin1Char('\'') ? SqlToken::String : SqlToken::Quoted, text, begin, i});
        } else if (c == QLatin1Char(':') && i + 1 < n && isWord(sql[i + 1]) &&
                   !(i > 0 && sql[i - 1] == QLatin1Char(':'))) {
            const int begin = i++;
            while (i < n && isWord(sql[i]))
                ++i;
            out.push_back({SqlToken::Param, sql.mid(begin + 1, i - begin - 1), begin, i});
        } else if (c.isDigit()) {
            const int begin = i;
            // A number runs over letters and dots, so 1.5e3 and 0x1F are each one token.
            while (i < n && (isWord(sql[i]) || sql[i] == QLatin1Char('.')))
                ++i;
            out.push_back({SqlToken::Number, sql.mid(begin, i - begin), begin, i});
        } else if (isWord(c)) {
            const int begin = i;
            while (i < n && isWord(sql[i]))
                ++i;
            out.push_back({SqlToken::Word, sql.mid(begin, i - begin), begin, i});
        } else {
            // Every other character becomes its own Symbol, including '.', ',', '(' and ')'.
            out.push_back({SqlToken::Symbol, QString(c), i, i + 1});
            ++i;
        }
    }
    return out;
}

bool IsWord(const SqlToken& t, const char* word)
{
    // Only Word tokens match, so a quoted "FROM" never counts as the keyword.
    return t.kind == SqlToken::Word &&
           t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The statement prepared over the tables it names: each table file it names is attached under
// its base name, "People.DB" written as "People", and the parameters bound by name.
class QueryConnection
{
public:
    // Runs on an in-memory database that table files are attached to. The first line of the SQL
    // serves as the label in messages.
    QueryConnection(const QString& folder, const QString& sql,
                    const std::vector<TQueryParam>& params)
        : m_conn(
              std::make_shared<Connection>(QStringLiteral(":memory:"), false, true, FirstLine(sql)))
    {
        m_tokens = Tokenize(sql);
        QMap<QString, QString> files; // upper-case base name -> file
        const QDir dir(folder);
        // Indexes every file in the folder with a DB suffix, in any case, under its upper-case
        // base name, so names in the SQL match files regardless of case.
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files))
            if (fi.suffix().compare(QLatin1String("DB"), Qt::CaseInsensitive) == 0)
                files.insert(fi.completeBaseName().toUpper(), fi.absoluteFilePath());

        // Rewrite the names, and attach what they name.
        QString rewritten;
        int copied = 0;
        // Walks the tokens, copying the text between names unchanged and replacing each name that
        // matches a file with its quoted base name. For example, select * from People.DB p becomes
        // select * from "People" p.
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const SqlToken& t = m_tokens[i];
            if (t.kind != SqlToken::Word && t.kind != SqlToken::Quoted)
                continue;
            if (!NamesFile(i))
                continue;
            QString base = t.text;
            int end = t.end;
            // A quoted "People.DB" loses its suffix. An unquoted People . DB is taken as one name
            // of three tokens only when People is a file.
            if (t.kind == SqlToken::Quoted &&
                base.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive)) {
                base.chop(3);
            } else if (t.kind == SqlToken::Word && i + 2 < m_tokens.size() &&
                       m_tokens[i + 1].text == QLatin1String(".") &&
                       IsWord(m_tokens[i + 2], "DB") && files.contains(base.toUpper())) {
                end = m_tokens[i + 2].end;
                i += 2;
            }
            const auto file = files.constFind(base.toUpper());
            // Names that match no file, such as columns, aliases and functions, are left as
            // written.
            if (file == files.constEnd())
                continue;
            // The attach comes first, so a rewritten name always points to an attached file. A
            // name used twice is attached once.
            Attach(base, file.value());
            rewritten += sql.mid(copied, t.begin - copied) + Quote(base);
            copied = end;
        }
        // Appends the text after the last rewritten name, or the whole SQL when nothing was
        // rewritten.
        rewritten += sql.mid(copied);
        m_sql = rewritten;
        m_label = FirstLine(sql);
        m_params = params;
    }

    static QString FirstLine(const QString& sql)
    {
        // The first non-blank line of the SQL, trimmed on both sides.
        return sql.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    }

    std::unique_ptr<Statement> Prepare(const QString& sql)
    {
        // Each call makes a fresh statement outside the connection's cache, owned by the caller,
        // rather than a cached one.
        auto st = std::make_unique<Statement>(m_conn->Handle(), sql, m_label);
        for (int i = 1; i <= st->ParamCount(); ++i) {
            // Binds each parameter by name, ignoring case. An anonymous "?", a name with no
            // TQueryParam, or an unassigned value throws with the name in the message.
            const QString name = st->ParamName(i);
            auto it = std::find_if(m_params.begin(), m_params.end(), [&](const TQueryParam& p) {
                return p.Name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (name.isEmpty() || it == m_params.end() || it->Value.IsUnassigned())
                throw EDatabaseError(QStringLiteral("No value for parameter '%1'")
                                         .arg(name.isEmpty() ? QStringLiteral("?") : name));
            // ftUnknown binds date-times with their full time.
            st->Bind(i, it->Value, ftUnknown);
        }
        return st;
    }

    std::shared_ptr<Connection> Conn() const { return m_conn; }
    const QString& Sql() const { return m_sql; }
    const std::vector<SqlToken>& Tokens() const { return m_tokens; }
    // Schema and table of an attached file, by its base name.
    bool Attached(const QString& base, QString& table) const
    {
        // Looks up an attached file by its base name in any case and returns the name of the table
        // inside it.
        auto it = m_attached.constFind(base.toUpper());
        if (it == m_attached.constEnd())
            return false;
        table = it.value();
        return true;
    }

private:
    // Whether the name at token i may be a table file. A name before or after a dot is a
    // qualifier or a member ("main.X", "p.Name"), unless the dot begins ".DB"; a keyword names a
    // file only where a table stands (so Order.DB does not capture ORDER BY).
    bool NamesFile(size_t i) const
    {
        const SqlToken& t = m_tokens[i];
        auto dot = [this](size_t j) {
            return j < m_tokens.size() && m_tokens[j].kind == SqlToken::Symbol &&
                   m_tokens[j].text == QLatin1String(".");
        };
        // A name right after a dot is a member or a qualified table, such as p.Name or main.X,
        // never a file.
        if (i > 0 && dot(i - 1))
            return false;
        // A name before a dot is a qualifier, unless the dot begins ".DB".
        if (dot(i + 1) && !(i + 2 < m_tokens.size() && IsWord(m_tokens[i + 2], "DB")))
            return false;
        if (t.kind == SqlToken::Quoted)
            return true;
        const QByteArray word = t.text.toUtf8();
        // sqlite3_keyword_check is non-zero for SQLite keywords. A non-keyword word may name a
        // file anywhere; a keyword names one only where a table stands.
        if (!sqlite3_keyword_check(word.constData(), int(word.size())))
            return true;
        if (i == 0)
            return false;
        const SqlToken& before = m_tokens[i - 1];
        // After a symbol, only a comma qualifies, as in a list of tables such as FROM A, Order.
        if (before.kind == SqlToken::Symbol)
            return before.text == QLatin1String(",");
        for (const char* w : {"FROM", "JOIN", "INTO", "UPDATE", "TABLE"})
            if (IsWord(before, w))
                return true;
        return false;
    }

    void Attach(const QString& base, const QString& file)
    {
        // Attaching the same base name again is a no-op.
        if (m_attached.contains(base.toUpper()))
            return;
        // Throws once ten distinct files are attached.
        if (m_attached.size() >= 10)
            throw EDatabaseError(QStringLiteral("A query can reach at most 10 tables"));
        // The file path is bound as a parameter, and the schema name is quoted as an identifier.
        Statement& s = m_conn->Prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(Quote(base)));
        s.Bind(1, Variant(file), ftString);
        s.Step();
        // Reset at once, which unpins the cached statement.
        s.Reset();
        const QString table = ParadoxCursor::SoleTable(*m_conn, base, base);
        m_attached.insert(base.toUpper(), table);
        // When the file's table is named differently from the file, a temp view named after the
        // file lets the unqualified base name reach it. When the names agree, SQLite finds the
        // attached table by its own name.
        if (table.compare(base, Qt::CaseInsensitive) != 0)
            m_conn->Exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%3")
                             .arg(Quote(base), Quote(base), Quote(table)));
    }

    std::shared_ptr<Connection> m_conn;
    std::vector<SqlToken> m_tokens;
    QString m_sql;
    QString m_label;
    std::vector<TQueryParam> m_params;
    // Upper-case base name of each attached file, mapped to the name of the table inside it.
    QMap<QString, QString> m_attached;
};

// The result of a query, kept in a temporary table of its connection so that it is walked like
// a table. A live result writes back to its one source table by the source's rowid.
class QueryCursor : public KeysetCursor
{
public:
    QueryCursor(const QString& folder, const QString& sql, const std::vector<TQueryParam>& params,
                bool live)
        : KeysetCursor(nullptr, QueryConnection::FirstLine(sql)), m_query(folder, sql, params)
    {
        // The connection comes from m_query, which is built after the base class, so it is
        // assigned here before anything uses it.
        m_conn = m_query.Conn();
        // Sets m_sourceSchema, m_sourceTable and m_sourceAlias when the query reads one table, or
        // returns "".
        const QString source = SingleSource();
        QString select = m_query.Sql();
        if (!source.isEmpty()) {
            // Carry the source record's rowid, as the result's identity.
            const auto& toks = Tokenize(select);
            // Inserted right after the leading SELECT, so SELECT * FROM People runs as SELECT
            // "People".rowid AS "__vyn_src", * FROM "People". The rowid alias is chosen against
            // the source table's columns.
            const int at = toks.front().end;
            const QString rowid = RowidAlias(
                ParadoxCursor::ReadColumns(*m_conn, m_sourceSchema, m_sourceTable), m_label);
            m_sourceRowid = rowid;
            select = select.left(at) +
                     QStringLiteral(" %1.%2 AS \"__vyn_src\",").arg(Quote(m_sourceAlias), rowid) +
                     select.mid(at);
        }
        // Prepared through m_query so named parameters get their values.
        std::unique_ptr<Statement> st = m_query.Prepare(select);
        // When the source rowid was prepended, the result's own columns start at 1.
        const int first = source.isEmpty() ? 0 : 1;
        const int columns = st->ColumnCount() - first;
        // A statement with no result columns beyond the prepended rowid is refused.
        if (columns <= 0)
            throw EDatabaseError(QStringLiteral("Query returns no records: %1").arg(m_label));

        TFieldDefs defs, sourceDefs;
        if (!source.isEmpty())
            sourceDefs = ParadoxCursor::ReadColumns(*m_conn, m_sourceSchema, m_sourceTable);
        QStringList temp;
        for (int c = 0; c < columns; ++c) {
            QString name = st->ColumnName(first + c);
            // A repeated column name gets a counter, so a second "Name" becomes "Name_1".
            for (int k = 1; defs.IndexOf(name) >= 0; ++k)
                name = st->ColumnName(first + c) + QStringLiteral("_%1").arg(k);
            const QString declared = st->ColumnDeclType(first + c);
            // A column with no declared type, such as an expression, becomes a 255-character
            // string. A declared type is parsed like a table column, never as a key.
            TFieldDef def = declared.isEmpty() ? TFieldDef(name, ftString, 255)
                                               : ParseColumn(name, declared, false, false);
            const QString origin = st->ColumnOrigin(first + c);
            // Only columns that SQLite traces to the source table get their source column name.
            // Computed columns and columns from other tables get "", which keeps them out of
            // write-back.
            m_origin.push_back(!source.isEmpty() && st->ColumnTable(first + c).compare(
                                                        m_sourceTable, Qt::CaseInsensitive) == 0
                                   ? origin
                                   : QString());
            // A column of the source table keeps its exact type (an auto-increment key stays one).
            if (const TFieldDef* src =
                    m_origin.back().isEmpty() ? nullptr : sourceDefs.Find(m_origin.back())) {
                def.DataType = src->DataType;
                def.Size = src->Size;
            }
            // An auto-increment type stays only on a column taken from the source.
            if (def.DataType == ftAutoInc && m_origin.back().isEmpty())
                def.DataType = ftInteger;
            defs.Add(name, def.DataType, def.DataType == ftString ? def.Size : 0);
            temp << QStringLiteral("c%1").arg(c);
        }
        // The result is writable only when requested and when it has a single source table.
        m_live = live && !source.isEmpty();

        // Materialise the result: a row per record, in the query's order, with its identity.
        static int serial = 0;
        // The counter gives each result table a distinct name.
        m_temp = QStringLiteral("__vyn_r%1").arg(++serial);
        // The result table has one untyped column c0, c1 and so on per result column, plus the
        // BLOB identity. The index serves FindRow's lookup by identity.
        m_conn->Exec(QStringLiteral("CREATE TEMP TABLE %1 (%2, \"__vyn_id\" BLOB)")
                         .arg(Quote(m_temp), temp.join(QLatin1Char(','))));
        m_conn->Exec(QStringLiteral("CREATE INDEX temp.%1 ON %2(\"__vyn_id\")")
                         .arg(Quote(m_temp + QStringLiteral("_id")), Quote(m_temp)));
        QStringList marks;
        for (int c = 0; c <= columns; ++c)
            marks << QStringLiteral("?");
        Statement& ins = m_conn->Prepare(QStringLiteral("INSERT INTO temp.%1 VALUES (%2)")
                                             .arg(Quote(m_temp), marks.join(QLatin1Char(','))));
        // All rows are inserted in one transaction; the guard rolls back if a Step or Bind throws,
        // and is dismissed before the COMMIT.
        m_conn->Exec(QStringLiteral("BEGIN"));
        auto rollback = Finally(
            [this] { sqlite3_exec(m_conn->Handle(), "ROLLBACK", nullptr, nullptr, nullptr); });
        QHash<QByteArray, int> seen;
        while (st->Step()) {
            // Clears the previous row's bindings before each row.
            ins.Reset();
            QByteArray id;
            QDataStream ids(&id, QIODevice::WriteOnly);
            if (!source.isEmpty()) {
                // With a source, the identity is the source record's rowid, so a key stays valid
                // when the query runs again.
                ids << qint64(st->Int(0));
            } else {
                // Without a source record, a record is known by its values (and which copy).
                for (int c = 0; c < columns; ++c)
                    WriteVariant(ids, st->Column(c, defs.Items(c).DataType));
                // The counter is keyed by the value bytes alone, read before the copy number is
                // appended.
                ids << qint32(seen[id]++);
            }
            for (int c = 0; c < columns; ++c)
                ins.Bind(c + 1, st->Column(first + c, defs.Items(c).DataType),
                         defs.Items(c).DataType);
            ins.Bind(columns + 1, Variant(id), ftBlob);
            ins.Step();
        }
        rollback.Dismiss();
        m_conn->Exec(QStringLiteral("COMMIT"));
        ins.Reset();

        // Walk it under the result's own column names.
        TFieldDefs shown;
        // The cursor walks the result table under its c0, c1... names, while m_names keeps the
        // result's own names for GetFieldDefs. Field indexes line up between the two.
        shown.Assign(defs);
        m_names = defs;
        for (int c = 0; c < shown.Count(); ++c)
            shown.Items(c).Name = temp[c];
        // Naming the identity column makes every key carry the identity and FindRow use it.
        Configure(QStringLiteral("temp.") + Quote(m_temp), shown, QStringLiteral("__vyn_id"));
    }

    void GetFieldDefs(TFieldDefs& Defs) override { Defs.Assign(m_names); }
    bool ReadOnly() const override { return !m_live; }

    TBookmark Insert(std::vector<Variant>& Values) override
    {
        CheckWritable();
        QStringList cols, marks;
        Params params;
        // Only source columns are written, under their source names. An empty auto-increment value
        // is left for SQLite to assign.
        for (size_t c = 0; c < m_origin.size() && c < Values.size(); ++c) {
            if (m_origin[c].isEmpty() ||
                (m_names.Items(int(c)).DataType == ftAutoInc && Values[c].IsEmpty()))
                continue;
            cols << Quote(m_origin[c]);
            marks << QStringLiteral("?");
            params.emplace_back(Values[c], m_names.Items(int(c)).DataType);
        }
        Transaction tx(*m_conn);
        const QString target = SourceRef();
        Statement& s = m_conn->Prepare(
            cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(target, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        BindAll(s, params);
        s.Step();
        s.Reset();
        // Read right after the source insert, before the result-table insert below changes the
        // last insert rowid.
        const std::int64_t src = sqlite3_last_insert_rowid(m_conn->Handle());
        // Re-reads the stored source values; computed columns keep the values given.
        std::vector<Variant> stored = ReadSource(src, Values);
        QByteArray id;
        QDataStream ids(&id, QIODevice::WriteOnly);
        ids << qint64(src);
        QStringList tmarks;
        // One placeholder per result column, plus one for the identity.
        for (size_t c = 0; c <= stored.size(); ++c)
            tmarks << QStringLiteral("?");
        Statement& t = m_conn->Prepare(QStringLiteral("INSERT INTO temp.%1 VALUES (%2)")
                                           .arg(Quote(m_temp), tmarks.join(QLatin1Char(','))));
        for (size_t c = 0; c < stored.size(); ++c)
            t.Bind(int(c) + 1, stored[c], m_names.Items(int(c)).DataType);
        t.Bind(int(stored.size()) + 1, Variant(id), ftBlob);
        t.Step();
        t.Reset();
        // Drops the read-ahead so the new row is fetched in order.
        Refresh();
        Key k;
        // The last insert rowid is now the result-table row, so the key and values come from the
        // result table.
        k.rowid = sqlite3_last_insert_rowid(m_conn->Handle());
        const TBookmark key = ReadBack(k, Values);
        tx.Commit();
        return key;
    }

    TBookmark Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override
    {
        CheckWritable();
        const Key k = Decode(KeyBytes);
        // The source rowid is the first 8-byte integer of the identity, as written when the result
        // was filled.
        const std::int64_t src = SourceRowid(k);
        Transaction tx(*m_conn);
        // Only source columns are compared; computed columns are ignored.
        CheckSourceUnchanged(src, Original, QStringLiteral("edit"));
        QStringList sets;
        Params params;
        for (size_t c = 0; c < m_origin.size() && c < Values.size(); ++c) {
            if (m_origin[c].isEmpty() || (c < Original.size() && Original[c] == Values[c]))
                continue;
            sets << Quote(m_origin[c]) + QStringLiteral("=?");
            params.emplace_back(Values[c], m_names.Items(int(c)).DataType);
        }
        if (!sets.isEmpty()) {
            params.emplace_back(Variant(static_cast<long long>(src)), ftInteger);
            Statement& s =
                m_conn->Prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                    .arg(SourceRef(), sets.join(QLatin1Char(',')), m_sourceRowid));
            BindAll(s, params);
            s.Step();
            s.Reset();
        }
        const std::vector<Variant> stored = ReadSource(src, Values);
        // Updates the result row to the stored values, so the result shows the edit without
        // running the query again.
        WriteTempRow(k.rowid, stored);
        Refresh();
        // Reads back by the result-table rowid, which the edit leaves unchanged.
        const TBookmark key = ReadBack(k, Values);
        tx.Commit();
        return key;
    }

    void Delete(const TBookmark& KeyBytes, const std::vector<Variant>& Original) override
    {
        CheckWritable();
        const Key k = Decode(KeyBytes);
        const std::int64_t src = SourceRowid(k);
        Transaction tx(*m_conn);
        CheckSourceUnchanged(src, Original, QStringLiteral("delete"));
        Statement& s = m_conn->Prepare(
            QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(SourceRef(), m_sourceRowid));
        s.Bind(1, Variant(static_cast<long long>(src)), ftInteger);
        s.Step();
        s.Reset();
        Statement& t =
            m_conn->Prepare(QStringLiteral("DELETE FROM temp.%1 WHERE rowid=?").arg(Quote(m_temp)));
        // Removes the record's row from the result as well, by its result-table rowid.
        t.Bind(1, Variant(static_cast<long long>(k.rowid)), ftInteger);
        t.Step();
        t.Reset();
        tx.Commit();
        Refresh();
    }

protected:
    // A record that has gone from the result is looked for by its identity only; its old row
    // number still gives its place.
    bool FindRow(const Key& k, TCursorRecord& out) override
    {
        // Uses the base lookup. Since Configure named the identity column, a key that carries an
        // identity is found by it; otherwise it is found by rowid.
        return KeysetCursor::FindRow(k, out);
    }

private:
    // The one table a simple query reads (no joins, grouping or set operations), or "".
    QString SingleSource()
    {
        // Works on the tokens of the SQL as written, not as rewritten.
        const auto& t = m_query.Tokens();
        if (t.empty() || !IsWord(t.front(), "SELECT"))
            return QString();
        int depth = 0;
        int from = -1;
        for (size_t i = 0; i < t.size(); ++i) {
            // Depth counts parentheses, so keywords inside subqueries and function calls are
            // ignored.
            if (t[i].text == QLatin1String("("))
                ++depth;
            else if (t[i].text == QLatin1String(")"))
                --depth;
            if (depth != 0)
                continue;
            // Any of these at top level means the result rows do not map one-to-one onto source
            // records, so the query has no single source.
            for (const char* w :
                 {"DISTINCT", "GROUP", "UNION", "INTERSECT", "EXCEPT", "JOIN", "HAVING"})
                if (IsWord(t[i], w))
                    return QString();
            // Only the first top-level FROM is taken; the table must follow it directly.
            if (IsWord(t[i], "FROM") && from < 0)
                from = int(i);
        }
        if (from < 0 || from + 1 >= int(t.size()))
            return QString();
        const SqlToken& table = t[size_t(from) + 1];
        QString base = table.text;
        if (base.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
            base.chop(3);
        QString inner;
        if (!m_query.Attached(base, inner))
            return QString();
        // What follows the table: an alias, then the end of the FROM clause.
        size_t j = size_t(from) + 2;
        // Skips the ".DB" of a People . DB written unquoted.
        if (j + 1 < t.size() && t[j].text == QLatin1String(".") && IsWord(t[j + 1], "DB"))
            j += 2;
        m_sourceAlias = base;
        // An optional AS and alias follow. A clause keyword is not taken as an alias, and without
        // an alias the base name serves.
        if (j < t.size() && IsWord(t[j], "AS"))
            ++j;
        if (j < t.size() && (t[j].kind == SqlToken::Word || t[j].kind == SqlToken::Quoted)) {
            bool keyword = false;
            for (const char* w : {"WHERE", "ORDER", "LIMIT", "GROUP", "WINDOW"})
                keyword |= IsWord(t[j], w);
            if (!keyword) {
                m_sourceAlias = t[j].text;
                ++j;
            }
        }
        // A comma after the table means a list of tables, so there is no single source.
        if (j < t.size() && t[j].text == QLatin1String(","))
            return QString();
        m_sourceSchema = base;
        m_sourceTable = inner;
        return base;
    }

    QString SourceRef() const
    {
        // The source table qualified by its attached schema, as "People"."table".
        return Quote(m_sourceSchema) + QLatin1Char('.') + Quote(m_sourceTable);
    }

    std::int64_t SourceRowid(const Key& k) const
    {
        // Reads the first 8-byte integer of the identity; a shorter identity gives 0.
        QDataStream s(k.id);
        qint64 src = 0;
        s >> src;
        return src;
    }

    // The source record's values for the result's columns (computed ones keep theirs).
    std::vector<Variant> ReadSource(std::int64_t src, const std::vector<Variant>& fallback)
    {
        QStringList cols;
        for (const QString& o : m_origin)
            cols << (o.isEmpty() ? QStringLiteral("NULL") : Quote(o));
        Statement& s =
            m_conn->Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                .arg(cols.join(QLatin1Char(',')), SourceRef(), m_sourceRowid));
        auto reset = Finally([&s] { s.Reset(); });
        s.Bind(1, Variant(static_cast<long long>(src)), ftInteger);
        // A missing record throws the edit message; CheckSourceUnchanged reports it with the right
        // operation.
        if (!s.Step())
            throw EDatabaseError(QStringLiteral(
                "Couldn't perform the edit because another user deleted the record"));
        std::vector<Variant> out(m_origin.size());
        for (size_t c = 0; c < m_origin.size(); ++c)
            out[c] = m_origin[c].isEmpty() ? (c < fallback.size() ? fallback[c] : Variant(Null))
                                           : s.Column(int(c), m_names.Items(int(c)).DataType);
        return out;
    }

    void CheckSourceUnchanged(std::int64_t src, const std::vector<Variant>& original,
                              const QString& what)
    {
        std::vector<Variant> now;
        try {
            // Any database error while re-reading is reported as the record having been deleted,
            // with the operation named.
            now = ReadSource(src, original);
        } catch (const EDatabaseError&) {
            throw EDatabaseError(
                QStringLiteral("Couldn't perform the %1 because another user deleted the record")
                    .arg(what));
        }
        for (size_t c = 0; c < now.size() && c < original.size(); ++c)
            if (!m_origin[c].isEmpty() && !(now[c] == original[c]))
                throw EDatabaseError(
                    QStringLiteral(
                        "Couldn't perform the %1 because another user changed the record")
                        .arg(what));
    }

    // Sets every result-table column c0, c1... of the row at that result-table rowid; the row's
    // identity is left alone.
    void WriteTempRow(std::int64_t row, const std::vector<Variant>& values)
    {
        QStringList sets;
        for (size_t c = 0; c < values.size(); ++c)
            sets << QStringLiteral("c%1=?").arg(c);
        Statement& t = m_conn->Prepare(QStringLiteral("UPDATE temp.%1 SET %2 WHERE rowid=?")
                                           .arg(Quote(m_temp), sets.join(QLatin1Char(','))));
        for (size_t c = 0; c < values.size(); ++c)
            t.Bind(int(c) + 1, values[c], m_names.Items(int(c)).DataType);
        t.Bind(int(values.size()) + 1, Variant(static_cast<long long>(row)), ftInteger);
        t.Step();
        t.Reset();
    }

    QueryConnection m_query;
    QString m_temp;
    QString m_sourceSchema, m_sourceTable, m_sourceAlias;
    QString m_sourceRowid = QStringLiteral("rowid");
    std::vector<QString> m_origin; // source column of each result column, or ""
    TFieldDefs m_names;
    bool m_live = false;
};

class ParadoxDriver : public TDriver
{
public:
    QString Name() const override { return QStringLiteral("PARADOX"); }

    std::unique_ptr<TTableCursor> OpenTable(const QString& Folder, const QString& TableName,
                                            bool ReadOnly) override
    {
        // The name as given is the label in messages, and TablePath gives the file.
        return std::make_unique<ParadoxCursor>(TablePath(Folder, TableName), TableName, ReadOnly);
    }

    void CreateTable(const QString& Folder, const QString& TableName,
                     const TFieldDefs& Defs) override
    {
        // A table needs at least one field.
        if (Defs.Count() == 0)
            throw EDatabaseError(
                QStringLiteral("Table '%1' needs at least one field").arg(TableName));
        const QString path = TablePath(Folder, TableName);
        // The folder that would hold the file must already exist; it is never created.
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            throw EDatabaseError(
                QStringLiteral("Cannot create table '%1': folder '%2' does not exist")
                    .arg(TableName, QFileInfo(path).absolutePath()));
        QStringList cols;
        for (int i = 0; i < Defs.Count(); ++i) {
            const TFieldDef& d = Defs.Items(i);
            // Compared ignoring case. A field with one of these names would hide SQLite's row
            // number under that name.
            for (const char* reserved : {"rowid", "_rowid_", "oid"})
                if (d.Name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
                    throw EDatabaseError(
                        QStringLiteral("Table '%1': '%2' is reserved and cannot name a field")
                            .arg(TableName, d.Name));
            QString col = Quote(d.Name) + QLatin1Char(' ') + DeclaredType(d);
            // Required becomes NOT NULL, except on auto-increment, which SQLite fills itself.
            if (d.Required && d.DataType != ftAutoInc)
                col += QStringLiteral(" NOT NULL");
            cols << col;
        }
        // Built beside the target and moved into place, so a failure leaves no half-made table.
        const QString temp = path + QStringLiteral(".tmp");
        // Any leftover from an earlier failed attempt is removed first.
        QFile::remove(temp);
        // The guard removes the temporary file on every exit; after a successful rename, nothing
        // is left to remove.
        auto cleanup = Finally([&temp] { QFile::remove(temp); });
        {
            // The inner scope closes the connection before the file is moved.
            Connection c(temp, false, true, TableName);
            // The table inside the file is named after the file's base name, so "People.DB" holds
            // table "People".
            c.Exec(
                QStringLiteral("CREATE TABLE %1 (%2)")
                    .arg(Quote(QFileInfo(path).completeBaseName()), cols.join(QLatin1Char(','))));
        }
        // An existing table file is removed first, because QFile::rename does not overwrite.
        QFile::remove(path);
        if (!QFile::rename(temp, path))
            throw EDatabaseError(
                QStringLiteral("Cannot create table '%1' in '%2'").arg(TableName, Folder));
    }

    void DeleteTable(const QString& Folder, const QString& TableName) override
    {
        const QString path = TablePath(Folder, TableName);
        if (!QFileInfo::exists(path))
            throw EDatabaseError(QStringLiteral("Table '%1' does not exist").arg(TableName));
        // Throws when the file exists but cannot be removed.
        if (!QFile::remove(path))
            throw EDatabaseError(QStringLiteral("Cannot delete table '%1'").arg(TableName));
    }

    void EmptyTable(const QString& Folder, const QString& TableName) override
    {
        // Opens the table writable; EmptyAll throws if the file can only be read.
        ParadoxCursor cursor(TablePath(Folder, TableName), TableName, false);
        cursor.EmptyAll();
    }

    bool TableExists(const QString& Folder, const QString& TableName) override
    {
        // Checks only that the file exists, not that it holds a table.
        return QFileInfo::exists(TablePath(Folder, TableName));
    }

    std::unique_ptr<TTableCursor> OpenQuery(const QString& Folder, const QString& Sql,
                                            const std::vector<TQueryParam>& Params,
                                            bool Live) override
    {
        return std::make_unique<QueryCursor>(Folder, Sql, Params, Live);
    }

    int ExecSQL(const QString& Folder, const QString& Sql,
                const std::vector<TQueryParam>& Params) override
    {
        // Runs through QueryConnection, so file names resolve and parameters bind.
        QueryConnection q(Folder, Sql, Params);
        std::unique_ptr<Statement> st = q.Prepare(q.Sql());
        while (st->Step()) {
        }
        // Rows are discarded. The count is SQLite's number of rows changed by the last INSERT,
        // UPDATE or DELETE on this connection.
        return sqlite3_changes(q.Conn()->Handle());
    }
};

std::map<QString, std::unique_ptr<TDriver>>& Drivers()
{
    // Built on the first call only, with the PARADOX driver registered.
    static std::map<QString, std::unique_ptr<TDriver>> drivers = [] {
        std::map<QString, std::unique_ptr<TDriver>> d;
        d.emplace(QStringLiteral("PARADOX"), std::make_unique<ParadoxDriver>());
        return d;
    }();
    return drivers;
}

} // namespace

QStringList ParseParamNames(const QString& Sql)
{
    QStringList names;
    // Collects parameter names without their ':', in order of first appearance, each once,
    // compared ignoring case. Names inside strings and comments never show up, since the tokenizer
    // keeps those whole or skips them.
    for (const SqlToken& t : Tokenize(Sql))
        if (t.kind == SqlToken::Param && !names.contains(t.text, Qt::CaseInsensitive))
            names << t.text;
    return names;
}

TDriver& FindDriver(const QString& Name)
{
    // An empty name selects PARADOX. Lookup is by upper-case name, as RegisterDriver stores it.
    const QString key = Name.isEmpty() ? QStringLiteral("PARADOX") : Name.toUpper();
    auto it = Drivers().find(key);
    if (it == Drivers().end())
        throw EDatabaseError(QStringLiteral("Driver '%1' not found").arg(Name));
    return *it->second;
}

void RegisterDriver(std::unique_ptr<TDriver> Driver)
{
    // A driver registered under an existing name, in any case, replaces the earlier one.
    const QString key = Driver->Name().toUpper();
    Drivers()[key] = std::move(Driver);
}

int LockTimeoutMs()
{
    return g_lockTimeoutMs;
}

void SetLockTimeoutMs(int Milliseconds)
{
    // Negative values become 0, which turns off SQLite's waiting for connections opened
    // afterwards.
    g_lockTimeoutMs = std::max(0, Milliseconds);
}

} // namespace vyn
