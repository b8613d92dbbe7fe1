// A query's result on the server; see QueryCursor.h.

#include "platform/db/postgres/QueryCursor.h"

#include "platform/db/keyset/Key.h"
#include "platform/db/keyset/SqlText.h"
#include "platform/db/keyset/WriteBack.h"
#include "platform/db/postgres/Types.h"

#include <QCoreApplication>
#include <QHash>

namespace vyn::postgres {

using keyset::IsWord;
using keyset::Quote;
using keyset::SqlToken;

namespace {

// Rows read from the server cursor per round trip when Row misses its window.
constexpr int Batch = 64;

// Lets Rewrite leave a word such as ORDER or SELECT unreplaced by a mixed-case column of the same
// spelling, unless it stands where a table's name goes.
bool IsKeyword(const SqlToken& t)
{
    for (const char* w :
         {"SELECT", "FROM",  "WHERE",  "ORDER",  "BY",       "GROUP",    "HAVING", "AND",
          "OR",     "NOT",   "NULL",   "IS",     "IN",       "AS",       "ON",     "JOIN",
          "LEFT",   "RIGHT", "INNER",  "OUTER",  "UNION",    "ALL",      "LIMIT",  "OFFSET",
          "INSERT", "INTO",  "VALUES", "UPDATE", "SET",      "DELETE",   "CREATE", "TABLE",
          "DROP",   "ASC",   "DESC",   "LIKE",   "CASE",     "WHEN",     "THEN",   "ELSE",
          "END",    "TRUE",  "FALSE",  "EXISTS", "BETWEEN",  "DISTINCT", "NULLS",  "FIRST",
          "LAST",   "WITH",  "USING",  "EXCEPT", "INTERSECT"})
        if (IsWord(t, w))
            return true;
    return false;
}

// A query over one table: none of what joins, groups or combines results.
bool OneTable(const std::vector<SqlToken>& t)
{
    if (t.empty() || !IsWord(t.front(), "SELECT"))
        return false;
    // Only tokens at parenthesis depth zero count, so "SELECT a FROM t WHERE b IN (SELECT b FROM u
    // JOIN v ON ...)" still passes as one table.
    int depth = 0;
    bool inFrom = false;
    for (const SqlToken& tok : t) {
        if (tok.text == QLatin1String("("))
            ++depth;
        else if (tok.text == QLatin1String(")"))
            --depth;
        if (depth != 0)
            continue;
        for (const char* w :
             {"DISTINCT", "GROUP", "UNION", "INTERSECT", "EXCEPT", "JOIN", "HAVING"})
            if (IsWord(tok, w))
                return false;
        if (IsWord(tok, "FROM"))
            inFrom = true;
        else if (IsWord(tok, "WHERE") || IsWord(tok, "ORDER") || IsWord(tok, "LIMIT"))
            inFrom = false;
        else if (inFrom && tok.text == QLatin1String(","))
            return false;
    }
    return true;
}

} // namespace

// Reads the current schema's catalog on every call, then copies the statement text while swapping
// named parameters for "?", table and mixed-case names for their quoted server spelling, and
// collecting the tables it names.
ServerSql Rewrite(Connection& conn, const QString& sql, const std::vector<TQueryParam>& params)
{
    // Names with capitals, as tables and their columns were created (quoted) here; and every
    // table's name, which a table named like a keyword ("Order") needs quoted too.
    QHash<QString, QString> names, tables;
    // One row per live column of each ordinary table, view, materialized view or partitioned table
    // in the current schema.
    const Result r =
        conn.Exec(QStringLiteral("SELECT c.relname, a.attname FROM pg_class c "
                                 "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
                                 "AND NOT a.attisdropped WHERE n.nspname = current_schema() "
                                 "AND c.relkind IN ('r', 'v', 'm', 'p')"));
    for (int row = 0; row < r.Rows(); ++row) {
        // Upper-cased table name to its server spelling; the many rows of one table just overwrite
        // the same entry.
        tables.insert(r.Text(row, 0).toUpper(), r.Text(row, 0));
        for (int col = 0; col < 2; ++col) {
            const QString n = r.Text(row, col);
            // Only names that are not all lowercase are kept, since the server folds unquoted
            // names to lowercase; a column "CustNo" maps CUSTNO to CustNo, and capitalised table
            // names land here too.
            if (n != n.toLower())
                names.insert(n.toUpper(), n);
        }
    }
    ServerSql out;
    const std::vector<SqlToken> tokens = keyset::Tokenize(sql, SqlDialect());
    const std::vector<bool> places = keyset::TablePlaces(tokens);
    // True only when the next token is that symbol and touches this one with no space, so
    // "Order.Name" qualifies and "Order . Name" does not.
    auto next = [&](size_t i, const char* symbol) {
        return i + 1 < tokens.size() && keyset::IsSymbol(tokens[i + 1], symbol) &&
               tokens[i + 1].begin == tokens[i].end;
    };
    // A table named by the statement, for the messages of its locks.
    auto reaches = [&](const QString& table) {
        // Unknown names are ignored, and the case-insensitive check keeps each table once in
        // out.tables.
        if (tables.contains(table.toUpper()) && !out.tables.contains(table, Qt::CaseInsensitive))
            out.tables << tables.value(table.toUpper());
    };
    int copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        QString replacement;
        int end = t.end;
        if (t.kind == SqlToken::Param) {
            const TQueryParam* p = nullptr;
            for (const TQueryParam& q : params)
                if (q.Name.compare(t.text, Qt::CaseInsensitive) == 0)
                    p = &q;
            if (!p)
                throw EDatabaseError(
                    QCoreApplication::translate("vyn::DB", "No value for parameter '%1'")
                        .arg(t.text),
                    dekSql);
            CheckStorable(p->Name, p->Value);
            out.params.push_back(BindLoose(p->Value));
            replacement = QStringLiteral("?");
        } else if (t.kind == SqlToken::Quoted &&
                   t.text.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive)) {
            // A quoted name ending in ".DB" loses those three characters and is requoted, and the
            // rest is recorded as a table the statement reaches.
            replacement = Quote(t.text.left(t.text.size() - 3));
            reaches(t.text.left(t.text.size() - 3));
        } else if (t.kind == SqlToken::Quoted && places[i]) {
            // A quoted name where a table stands is kept as written but still recorded for lock
            // messages.
            reaches(t.text);
        } else if (t.kind == SqlToken::Word) {
            // A name before "(" is a call, unless a table's columns follow it (INSERT INTO T (..)).
            const bool call =
                i + 1 < tokens.size() && keyset::IsSymbol(tokens[i + 1], "(") && !places[i];
            // A word, a touching dot and the word DB, as in Orders.DB, form one table reference.
            const bool dotDb = next(i, ".") && i + 2 < tokens.size() && IsWord(tokens[i + 2], "DB");
            // Where a table stands, and before ".DB" or a column ("Order.Name"), a name is a
            // table's, keyword or not.
            QString found;
            if (!call && (places[i] || next(i, ".")))
                found = tables.value(t.text.toUpper());
            // When no table matched, or the word is not in a table's place, a word that is neither
            // a call nor a keyword is looked up among the mixed-case names.
            if (found.isEmpty() && !call && !IsKeyword(t))
                found = names.value(t.text.toUpper());
            if (places[i] || dotDb)
                reaches(found.isEmpty() ? t.text : found);
            if (dotDb) {
                replacement = Quote(found.isEmpty() ? t.text : found);
                // The replacement spans the word, the dot and DB, and i skips past them, so
                // Orders.DB becomes the quoted server name alone.
                end = tokens[i + 2].end;
                i += 2;
            } else if (!found.isEmpty()) {
                replacement = Quote(found);
            }
        } else if (t.kind == SqlToken::Symbol && t.text == QLatin1String("?")) {
            // The rewritten text uses "?" for its own bound values, so a "?" in the source would
            // stand as a placeholder with nothing in out.params.
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "Use named parameters (:Name), not '?': %1")
                    .arg(keyset::FirstLine(sql)),
                dekSql);
        }
        // With no replacement the token stays in the uncopied text; copied marks where the next
        // verbatim slice, spacing and comments included, begins.
        if (replacement.isNull())
            continue;
        out.sql += sql.mid(copied, t.begin - copied) + replacement;
        copied = end;
    }
    out.sql += sql.mid(copied);
    return out;
}

Result ExecStatement(Connection& conn, const QString& sql, const Params& params,
                     const QString& label, const QStringList& tables)
{
    try {
        return conn.Exec(sql, params, label);
    } catch (const EDatabaseError& e) {
        // Lock failures are rethrown naming the statement's label and tables, with the server's
        // code and text kept; every other error passes unchanged.
        if (e.Kind() != dekLocked)
            throw;
        throw keyset::QueryLockedError(label, tables, e.NativeCode(), e.NativeText());
    }
}

QueryCursor::QueryCursor(std::shared_ptr<Connection> conn, const QString& sql,
                         const std::vector<TQueryParam>& params, bool live)
    : m_conn(std::move(conn)), m_label(keyset::FirstLine(sql))
{
    m_query = Rewrite(*m_conn, sql, params);
    // One counter for every QueryCursor gives each server cursor a distinct name: vyn_q1, vyn_q2,
    // and so on.
    static int serial = 0;
    m_name = QStringLiteral("vyn_q%1").arg(++serial);
    Declare();
    // FETCH ABSOLUTE 0 moves before the first row and returns no rows, but still carries the
    // result's column description.
    const Result shape =
        m_conn->Exec(QStringLiteral("FETCH ABSOLUTE 0 FROM %1").arg(Quote(m_name)), {}, m_label);
    if (shape.Columns() == 0)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Query returns no records: %1").arg(m_label),
            dekSql);

    // The one table all read columns come from, when the query is over one table.
    Oid source = 0;
    // Editing is considered only for a live query over one table, and every column with a source
    // table must share the same one; computed columns, whose source is 0, do not break this.
    bool oneSource = live && OneTable(keyset::Tokenize(m_query.sql, SqlDialect()));
    for (int c = 0; c < shape.Columns(); ++c)
        if (const Oid t = shape.SourceTable(c)) {
            oneSource = oneSource && (source == 0 || source == t);
            source = t;
        }
    QHash<int, QString> attnames;
    if (oneSource && source) {
        const Result rel = m_conn->Exec(
            QStringLiteral("SELECT c.relname, n.nspname = current_schema() FROM pg_class c "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = ?"),
            {Param{QByteArray::number(source), false, 26, false}}, m_label);
        // The table must lie in the current schema (the server writes true as "t") and open
        // writable; otherwise m_source stays empty and the query is read-only.
        if (rel.Rows() == 1 && rel.Text(0, 1) == QLatin1String("t")) {
            auto table = std::make_unique<TableCursor>(m_conn, rel.Text(0, 0), false);
            if (!table->ReadOnly()) {
                m_source = std::move(table);
                m_source->GetFieldDefs(m_sourceDefs);
                const Result atts = m_conn->Exec(
                    QStringLiteral("SELECT attnum, attname FROM pg_attribute WHERE attrelid = ? "
                                   "AND attnum > 0"),
                    {Param{QByteArray::number(source), false, 26, false}}, m_label);
                for (int row = 0; row < atts.Rows(); ++row)
                    attnames.insert(int(atts.Int(row, 0)), atts.Text(row, 1));
            }
        }
    }
    for (int c = 0; c < shape.Columns(); ++c) {
        QString name = shape.Name(c);
        // A repeated name gets a suffix built on the original: a second "Id" becomes Id_1, and if
        // Id_1 is taken too, Id_2.
        for (int k = 1; m_defs.IndexOf(name) >= 0; ++k)
            name = shape.Name(c) + QStringLiteral("_%1").arg(k);
        // The index of the field in the source table that this column shows, or -1 for a computed
        // column or one from another table.
        const int origin = m_source && shape.SourceTable(c) == source
                               ? m_sourceDefs.IndexOf(attnames.value(shape.SourceColumn(c)))
                               : -1;
        m_origin.push_back(origin);
        // A column of the source table keeps its exact type (an auto-increment key stays one).
        TFieldDef d = origin >= 0 ? m_sourceDefs.Items(origin)
                                  : ResultColumn(name, shape.Type(c), shape.Modifier(c));
        // Only a column of the source table stays auto-increment; any other reported as such
        // becomes a plain integer.
        if (d.DataType == ftAutoInc && origin < 0)
            d.DataType = ftInteger;
        // Size is kept for strings only.
        m_defs.Add(name, d.DataType, d.DataType == ftString ? d.Size : 0);
    }
    // Written back by the source's key: every key field must be in the result.
    if (m_source) {
        // Every source field the result shows is set to 1 and the rest left null; when the key
        // built from that cannot be decoded, or has an empty sort part, a key field is missing and
        // the query stays read-only.
        std::vector<Variant> probe(size_t(m_sourceDefs.Count()), Variant(Null));
        for (size_t c = 0; c < m_origin.size(); ++c)
            if (m_origin[c] >= 0)
                probe[size_t(m_origin[c])] = Variant(1);
        keyset::Key k;
        if (!keyset::DecodeKey(m_source->KeyOf(probe), k))
            m_source.reset();
        for (const Variant& v : k.sort)
            if (v.IsEmpty())
                m_source.reset();
    }
}

QueryCursor::~QueryCursor()
{
    // A cursor declared under an earlier connection epoch, or on a closed connection, no longer
    // exists on the server, so there is nothing to close.
    if (m_epoch != m_conn->Epoch() || !m_conn->IsOpen())
        return;
    try {
        m_conn->Exec(QStringLiteral("CLOSE %1").arg(Quote(m_name)));
    } catch (const Exception&) {
        // The connection has gone, and the cursor with it.
    }
}

void QueryCursor::Declare()
{
    QString sql = m_query.sql;
    Params params = m_query.params;
    // With an order or range set, the query becomes subquery q, so conditions and ordering name
    // the result's columns.
    if (!m_order.empty() || !m_rangeFields.isEmpty()) {
        QStringList conds, order;
        for (int i = 0; i < m_rangeFields.size(); ++i) {
            // Range fields pair with values by position, and a missing value counts as null:
            // fields A and B with values {5} give q."A"=? AND q."B" IS NULL.
            const Variant v =
                size_t(i) < m_rangeValues.size() ? m_rangeValues[size_t(i)] : Variant(Null);
            const TFieldDef* d = m_defs.Find(m_rangeFields[i]);
            if (v.IsEmpty()) {
                conds << QStringLiteral("q.%1 IS NULL").arg(Quote(d->Name));
            } else {
                conds << QStringLiteral("q.%1=?").arg(Quote(d->Name));
                params.push_back(Bind(v, d->DataType));
            }
        }
        for (const TOrderField& f : m_order) {
            const TFieldDef* d = m_defs.Find(f.Name);
            const bool text = d->DataType == ftString || d->DataType == ftMemo;
            QString e = QStringLiteral("q.%1").arg(Quote(d->Name));
            // Text sorts by the "C" collation, bytewise, and lower() gives case-insensitive order;
            // ascending puts nulls first and descending puts them last, so null always sorts
            // lowest.
            if (text)
                e += QStringLiteral(" COLLATE \"C\"");
            if (text && f.CaseInsensitive)
                e = QStringLiteral("lower(%1)").arg(e);
            order << e + (f.Descending ? QStringLiteral(" DESC NULLS LAST")
                                       : QStringLiteral(" ASC NULLS FIRST"));
        }
        sql = QStringLiteral("SELECT * FROM (%1) AS q").arg(sql);
        if (!conds.isEmpty())
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        if (!order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    }
    // The old cursor of this name is closed only when it was declared in the current epoch; after
    // a reconnection the server no longer has it.
    if (m_epoch == m_conn->Epoch())
        m_conn->Exec(QStringLiteral("CLOSE %1").arg(Quote(m_name)), {}, m_label);
    // Held past its transaction, so the result stays readable while the connection writes.
    ExecStatement(
        *m_conn,
        QStringLiteral("DECLARE %1 SCROLL CURSOR WITH HOLD FOR %2").arg(Quote(m_name), sql), params,
        m_label, m_query.tables);
    m_epoch = m_conn->Epoch();
    // The rerun query reads the table afresh, so the count, the cached window and the local
    // records of earlier edits are all dropped.
    m_total = -1;
    m_window.clear();
    m_changed.clear();
    m_deleted.clear();
    m_added.clear();
}

void QueryCursor::EnsureDeclared()
{
    // After the connection was made again, the server's cursor is gone: the query runs again.
    m_conn->Check();
    if (m_epoch != m_conn->Epoch())
        Declare();
}

qint64 QueryCursor::Total()
{
    EnsureDeclared();
    // Counted once per declaration: the cursor is rewound before its first row, and MOVE FORWARD
    // ALL reports how many rows it passed; -1 means not yet counted.
    if (m_total < 0) {
        m_conn->Exec(QStringLiteral("MOVE ABSOLUTE 0 IN %1").arg(Quote(m_name)), {}, m_label);
        m_total =
            m_conn->Exec(QStringLiteral("MOVE FORWARD ALL IN %1").arg(Quote(m_name)), {}, m_label)
                .Affected();
    }
    return m_total;
}

TBookmark QueryCursor::MakeKey(qint64 pos, const std::vector<Variant>& values) const
{
    keyset::Key k;
    // rowid is the record's position in the result, with local inserts counted after the server's
    // rows.
    k.rowid = pos;
    // What the record is known by when the query runs again: its source record's key, else
    // its values.
    if (m_source) {
        k.id = SourceKey(values);
    } else {
        for (const Variant& v : values)
            keyset::AppendVariant(k.id, v);
    }
    return keyset::EncodeKey(k);
}

qint64 QueryCursor::Position(const TBookmark& key) const
{
    keyset::Key k;
    return keyset::DecodeKey(key, k) ? k.rowid : -1;
}

bool QueryCursor::Row(qint64 pos, bool forward, TCursorRecord& out)
{
    const qint64 total = Total();
    // Positions 1 to total are server rows and those after are local inserts in m_added order:
    // with total 10 and two inserts, position 12 reads m_added[1]. Deleted positions give false.
    if (pos < 1 || pos > total + qint64(m_added.size()) || m_deleted.count(pos))
        return false;
    out.Deferred = 0;
    if (pos > total) {
        out.Values = m_added[size_t(pos - total - 1)];
        out.Key = MakeKey(pos, out.Values);
        return true;
    }
    // A record edited here is shown as edited, ahead of whatever the server cursor holds.
    if (auto c = m_changed.find(pos); c != m_changed.end()) {
        out.Values = c->second;
        out.Key = MakeKey(pos, out.Values);
        return true;
    }
    auto w = m_window.find(pos);
    if (w == m_window.end()) {
        m_window.clear();
        // Reading forward starts the window at pos; reading backward ends it at pos so earlier
        // steps hit it: pos 100 backward loads rows 37 to 100.
        const qint64 first = forward ? pos : std::max<qint64>(1, pos - Batch + 1);
        m_conn->Exec(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(first - 1).arg(Quote(m_name)), {},
                     m_label);
        const Result r = m_conn->Exec(
            QStringLiteral("FETCH FORWARD %1 FROM %2").arg(Batch).arg(Quote(m_name)), {}, m_label);
        for (int row = 0; row < r.Rows(); ++row) {
            std::vector<Variant> values(size_t(m_defs.Count()));
            for (int c = 0; c < m_defs.Count(); ++c)
                values[size_t(c)] = Read(r, row, c, m_defs.Items(c).DataType);
            m_window.emplace(first + row, std::move(values));
        }
        w = m_window.find(pos);
        // The server returned fewer rows than counted, so pos lies past the end.
        if (w == m_window.end())
            return false;
    }
    out.Values = w->second;
    out.Deferred = 0;
    out.Key = MakeKey(pos, out.Values);
    return true;
}

bool QueryCursor::Step(const TBookmark& from, bool forward, TCursorRecord& out)
{
    const qint64 end = Total() + qint64(m_added.size());
    // An empty bookmark starts just before the first record going forward, or just after the last
    // going backward.
    qint64 pos = from.isEmpty() ? (forward ? 0 : end + 1) : Position(from);
    for (;;) {
        pos += forward ? 1 : -1;
        if (pos < 1 || pos > end)
            return false;
        if (!m_deleted.count(pos))
            return Row(pos, forward, out);
    }
}

bool QueryCursor::FetchNext(const TBookmark& From, TCursorRecord& Out)
{
    return Step(From, true, Out);
}

bool QueryCursor::FetchPrior(const TBookmark& From, TCursorRecord& Out)
{
    return Step(From, false, Out);
}

bool QueryCursor::FetchKey(const TBookmark& Key, TCursorRecord& Out)
{
    keyset::Key k;
    if (!keyset::DecodeKey(Key, k))
        return false;
    auto same = [&k](const TCursorRecord& r) {
        keyset::Key found;
        return keyset::DecodeKey(r.Key, found) && found.id == k.id;
    };
    // The position stored in the key is tried first, and the record found there must carry the
    // same id.
    if (!Row(k.rowid, true, Out) || !same(Out)) {
        // The query ran again and the record moved: it is looked for from the start.
        bool more = Step(TBookmark(), true, Out);
        while (more && !same(Out))
            more = Step(Out.Key, true, Out);
        if (!more)
            return false;
    }
    if (!m_source)
        return true;
    // A live record as its table holds it now.
    TCursorRecord now;
    // Fails when the source record has since been deleted; columns the table does not supply keep
    // their values from the result.
    if (!m_source->FetchKey(SourceKey(Out.Values), now))
        return false;
    Out.Values = FromSource(now.Values, Out.Values);
    return true;
}

bool QueryCursor::KeyExists(const TBookmark& Key)
{
    TCursorRecord r;
    return FetchKey(Key, r);
}

int QueryCursor::CompareKeys(const TBookmark& A, const TBookmark& B)
{
    // Only positions are compared; a key that cannot be decoded counts as -1 and sorts first.
    const qint64 a = Position(A), b = Position(B);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int QueryCursor::RecordCount()
{
    return int(Total() + qint64(m_added.size()) - qint64(m_deleted.size()));
}

int QueryCursor::RecNo(const TBookmark& Key)
{
    const qint64 pos = Position(Key);
    if (pos < 1)
        return -1;
    // Deleted positions before this one are subtracted: position 7 with deletions at 2 and 5 is
    // record 5.
    return int(pos - std::distance(m_deleted.begin(), m_deleted.lower_bound(pos)));
}

void QueryCursor::SetOrder(const TOrder& Fields)
{
    TOrder order;
    for (const TOrderField& f : Fields) {
        // Blank names are skipped and names trimmed; an unknown field throws before the current
        // order changes.
        if (f.Name.trimmed().isEmpty())
            continue;
        if (!m_defs.Find(f.Name.trimmed()))
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "'%1' has no field '%2' to order by")
                    .arg(m_label, f.Name),
                dekNotFound);
        order.push_back(f);
        order.back().Name = f.Name.trimmed();
    }
    // Clearing an order that was never set does not rerun the query; any other change redeclares
    // it and drops the local edits.
    if (order.empty() && m_order.empty())
        return;
    m_order = order;
    Declare();
}

void QueryCursor::SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values)
{
    QStringList fields;
    for (const QString& f : FieldNames) {
        if (f.trimmed().isEmpty())
            continue;
        if (!m_defs.Find(f.trimmed()))
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "'%1' has no field '%2' to link on")
                    .arg(m_label, f),
                dekNotFound);
        fields << f.trimmed();
    }
    if (fields.isEmpty() && m_rangeFields.isEmpty())
        return;
    m_rangeFields = fields;
    // Values are kept as given and paired with fields by position when the query is redeclared.
    m_rangeValues = Values;
    Declare();
}

bool QueryCursor::Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                         TCursorRecord& Out)
{
    std::vector<int> cols;
    for (const QString& f : FieldNames) {
        if (f.trimmed().isEmpty())
            continue;
        const int c = m_defs.IndexOf(f.trimmed());
        if (c < 0)
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "'%1' has no field '%2' to look up")
                    .arg(m_label, f),
                dekNotFound);
        cols.push_back(c);
    }
    // A result is walked, a batch at a time, from its start.
    TCursorRecord r;
    for (bool more = Step(TBookmark(), true, r); more; more = Step(r.Key, true, r)) {
        bool match = true;
        for (size_t i = 0; match && i < cols.size(); ++i) {
            const Variant want = i < Values.size() ? Values[i] : Variant(Null);
            const Variant& have = r.Values[size_t(cols[i])];
            // Values are compared as strings, so 5 matches "5"; null matches only null, and a
            // missing value counts as null.
            match = want.IsEmpty() ? have.IsEmpty()
                                   : !have.IsEmpty() && have.ToString() == want.ToString();
        }
        if (match) {
            Out = r;
            return true;
        }
    }
    return false;
}

void QueryCursor::AddIndex(const TIndexDef& Def)
{
    // A query cannot have indexes, so this always throws.
    throw EDatabaseError(
        QCoreApplication::translate("vyn::DB", "'%1' is a query; index '%2' cannot be added")
            .arg(m_label, Def.Name),
        dekState);
}

void QueryCursor::DeleteIndex(const QString& Name)
{
    throw EDatabaseError(
        QCoreApplication::translate("vyn::DB", "'%1' is a query; it has no index '%2'")
            .arg(m_label, Name),
        dekNotFound);
}

void QueryCursor::CheckWritable() const
{
    // Only a query kept editable in the constructor has a source table to write to.
    if (!m_source)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Query '%1' is read-only").arg(m_label),
            dekReadOnly);
}

TBookmark QueryCursor::SourceKey(const std::vector<Variant>& values) const
{
    // The result values are placed in a null-filled row of the source table, from which the source
    // builds its key.
    return m_source->KeyOf(
        ToSource(std::vector<Variant>(size_t(m_sourceDefs.Count()), Variant(Null)), values));
}

std::vector<Variant> QueryCursor::ToSource(const std::vector<Variant>& now,
                                           const std::vector<Variant>& values) const
{
    // Starts from now, padded with nulls or cut to the source table's field count, and overwrites
    // each field the result shows.
    std::vector<Variant> out = now;
    out.resize(size_t(m_sourceDefs.Count()), Variant(Null));
    for (size_t c = 0; c < m_origin.size() && c < values.size(); ++c)
        if (m_origin[c] >= 0)
            out[size_t(m_origin[c])] = values[c];
    return out;
}

std::vector<Variant> QueryCursor::FromSource(const std::vector<Variant>& stored,
                                             const std::vector<Variant>& fallback) const
{
    std::vector<Variant> out(m_origin.size(), Variant(Null));
    for (size_t c = 0; c < m_origin.size(); ++c)
        out[c] = m_origin[c] >= 0 ? stored[size_t(m_origin[c])]
                                  : (c < fallback.size() ? fallback[c] : Variant(Null));
    return out;
}

TBookmark QueryCursor::Insert(std::vector<Variant>& Values)
{
    CheckWritable();
    std::vector<Variant> row =
        ToSource(std::vector<Variant>(size_t(m_sourceDefs.Count()), Variant(Null)), Values);
    m_source->Insert(row);
    // Total makes m_total valid before the new record's position, total plus the inserts so far,
    // is formed.
    Total();
    // Values is rebuilt from row after the source's Insert.
    Values = FromSource(row, Values);
    m_added.push_back(Values);
    return MakeKey(m_total + qint64(m_added.size()), Values);
}

TBookmark QueryCursor::Update(const TBookmark& Key, const std::vector<Variant>& Original,
                              std::vector<Variant>& Values)
{
    CheckWritable();
    const qint64 pos = Position(Key);
    const TBookmark source = SourceKey(Original);
    TCursorRecord now;
    if (!m_source->FetchKey(source, now))
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Couldn't perform the edit because another user deleted the record"),
            dekRecordDeleted);
    // Fields the query does not show keep what the table holds now.
    std::vector<Variant> original = ToSource(now.Values, Original);
    std::vector<Variant> row = ToSource(now.Values, Values);
    m_source->Update(source, original, row);
    Values = FromSource(row, Values);
    // A position past the server rows is a local insert and is edited in m_added; otherwise the
    // edit overlays the server row.
    if (pos > Total())
        m_added[size_t(pos - m_total - 1)] = Values;
    else
        m_changed[pos] = Values;
    return MakeKey(pos, Values);
}

void QueryCursor::Delete(const TBookmark& Key, const std::vector<Variant>& Original)
{
    CheckWritable();
    const TBookmark source = SourceKey(Original);
    TCursorRecord now;
    if (!m_source->FetchKey(source, now))
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Couldn't perform the delete because another user deleted the record"),
            dekRecordDeleted);
    m_source->Delete(source, ToSource(now.Values, Original));
    // The position is marked deleted, so Row and Step skip it and RecordCount and RecNo shrink
    // accordingly.
    m_deleted.insert(Position(Key));
}

} // namespace vyn::postgres
