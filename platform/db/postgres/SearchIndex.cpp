// The search index of a server table; see SearchIndex.h.

#include "platform/db/postgres/SearchIndex.h"

#include "platform/db/postgres/Types.h"

#include <QCoreApplication>

namespace vyn::postgres {

using keyset::Quote;

namespace {

// Name of the one settings table per schema: a row for each indexed field of each table, with the
// field's column number in the text table.
const QString kMeta = QStringLiteral("vyn$search");

// The text table's column for the i-th indexed field, e.g. 0 gives "c0"; i follows the order Load
// reads, by col, so column i holds m_fields[i].
QString TextColumn(int i)
{
    return QStringLiteral("c%1").arg(i);
}

// A LIKE pattern that holds the text anywhere, the text taken literally.
QString Contains(const QString& text)
{
    // Backslash is LIKE's default escape on the server, so each backslash, percent and underscore
    // gets one put before it; e.g. 5%_x becomes %5\%\_x%.
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// A bound parameter of the given field type, the form every statement here takes its values in.
keyset::Param Value(const Variant& v, TFieldType type)
{
    keyset::Param p;
    p.value = v;
    p.type = type;
    return p;
}

} // namespace

// key is the column of the table's single key field, or -1; with -1 Set throws, and Prepare and
// CandidateCondition decline.
ServerSearchIndex::ServerSearchIndex(Connection& conn, const QString& label, const QString& schema,
                                     const QString& table, const TFieldDefs& defs, int key)
    : m_conn(conn), m_label(label), m_schema(schema), m_table(table), m_key(key)
{
    m_defs.Assign(defs);
    Load();
}

ServerSearchIndex::~ServerSearchIndex() = default;

Result ServerSearchIndex::Run(const QString& sql, const keyset::Params& params)
{
    return m_conn.Exec(sql, Bind(params), m_label, false);
}

// A schema-qualified side object name, e.g. part "marks_People" names the quoted
// "vyn$marks_People" in m_schema.
QString ServerSearchIndex::Name(const QString& part) const
{
    return Quote(m_schema) + QLatin1Char('.') + Quote(QStringLiteral("vyn$") + part);
}

// to_regclass yields null when the settings table was never made, so a schema that never had an
// index reads as no fields rather than as an error.
void ServerSearchIndex::Load()
{
    m_fields.clear();
    const QString meta = Quote(m_schema) + QLatin1Char('.') + Quote(kMeta);
    if (Run(QStringLiteral("SELECT to_regclass(?)"), {Value(Variant(meta), ftString)}).IsNull(0, 0))
        return;
    const Result r =
        Run(QStringLiteral("SELECT field FROM %1 WHERE tab = ? ORDER BY col").arg(meta),
            {Value(Variant(m_table), ftString)});
    for (int i = 0; i < r.Rows(); ++i)
        m_fields << r.Text(i, 0);
}

// A field dropped from the table since it was indexed gives -1 here; ReadMemos then reads that
// column as a memo.
std::vector<int> ServerSearchIndex::Columns() const
{
    std::vector<int> cols;
    for (const QString& f : m_fields)
        cols.push_back(m_defs.IndexOf(f));
    return cols;
}

// Only memo fields of a table with one key field can be indexed; both checks run before anything
// is read or written.
void ServerSearchIndex::Set(const QString& field, bool on)
{
    const int col = m_defs.IndexOf(field);
    if (col < 0 ||
        (m_defs.Items(col).DataType != ftMemo && m_defs.Items(col).DataType != ftFmtMemo))
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Table '%1' has no memo field '%2' to keep a search index of")
                .arg(m_label, field),
            dekNotFound);
    if (m_key < 0)
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Table '%1' needs a key of one field to keep a search index")
                .arg(m_label),
            dekState);
    // Reloaded so the change starts from the stored setting, not from one read earlier that may
    // have changed since.
    Load();
    const QString name = m_defs.Items(col).Name;
    // Asking for the state the field is already in does nothing; names are compared without case.
    if (m_fields.contains(name, Qt::CaseInsensitive) == on)
        return;
    QStringList fields = m_fields;
    if (on)
        fields << name;
    else
        fields.removeIf(
            [&](const QString& f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
    const QString meta = Quote(m_schema) + QLatin1Char('.') + Quote(kMeta);
    Transaction tx(m_conn);
    Run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tab text NOT NULL, field text NOT NULL, "
                       "col integer NOT NULL, PRIMARY KEY (tab, field))")
            .arg(meta));
    // The table's rows are rewritten whole, so col stays 0..n-1 with no gap after a field is
    // removed; e.g. removing A from A, B leaves B at 0.
    Run(QStringLiteral("DELETE FROM %1 WHERE tab = ?").arg(meta),
        {Value(Variant(m_table), ftString)});
    for (int i = 0; i < fields.size(); ++i)
        Run(QStringLiteral("INSERT INTO %1 (tab, field, col) VALUES (?, ?, ?)").arg(meta),
            {Value(Variant(m_table), ftString), Value(Variant(fields[i]), ftString),
             Value(Variant(i), ftInteger)});
    m_fields = fields;
    // With no field left the side objects go; otherwise Reset builds them anew for the new column
    // set, inside the same transaction as the setting.
    if (fields.isEmpty())
        DropSideObjects();
    else
        Reset();
    tx.Commit();
}

void ServerSearchIndex::DropSideObjects()
{
    const QString table = Quote(m_schema) + QLatin1Char('.') + Quote(m_table);
    // Triggers go before the function they call, since the server refuses to drop a function still
    // in use without CASCADE; the tables go last.
    for (const char* trigger : {"vyn$marks_insdel", "vyn$marks_upd"})
        Run(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2")
                .arg(Quote(QLatin1String(trigger)), table));
    Run(QStringLiteral("DROP FUNCTION IF EXISTS %1()")
            .arg(Name(QStringLiteral("mark_") + m_table)));
    Run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Name(QStringLiteral("marks_") + m_table)));
    Run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Name(QStringLiteral("text_") + m_table)));
}

void ServerSearchIndex::Reset()
{
    // Rebuilds from nothing: the old objects go first, so a changed field list or a damaged index
    // never leaves stale columns behind.
    DropSideObjects();
    const QString table = Quote(m_schema) + QLatin1Char('.') + Quote(m_table);
    const QString key = Quote(m_defs.Items(m_key).Name);
    // The key's exact server type (e.g. integer, or character varying(20)) is read once and kept,
    // so marks and texts hold keys of the table's own type.
    if (m_keyType.isEmpty()) {
        const Result r = Run(
            QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM "
                           "pg_attribute WHERE attrelid = ?::regclass AND "
                           "attname = ?"),
            {Value(Variant(table), ftString), Value(Variant(m_defs.Items(m_key).Name), ftString)});
        m_keyType = r.Text(0, 0);
    }
    const QString marks = Name(QStringLiteral("marks_") + m_table);
    const QString text = Name(QStringLiteral("text_") + m_table);
    const QString function = Name(QStringLiteral("mark_") + m_table);
    Run(QStringLiteral("CREATE TABLE %1 (k %2 PRIMARY KEY)").arg(marks, m_keyType));
    QStringList cols{QStringLiteral("k %1 PRIMARY KEY").arg(m_keyType)};
    for (int i = 0; i < m_fields.size(); ++i)
        cols << TextColumn(i) + QStringLiteral(" text COLLATE \"C\"");
    Run(QStringLiteral("CREATE TABLE %1 (%2)").arg(text, cols.join(QLatin1Char(','))));
    // An insert marks the new key, a delete the old one, an update both, so a key change marks
    // both records; ON CONFLICT DO NOTHING keeps a key marked twice as one row, and the AFTER
    // trigger's result is ignored, hence RETURN NULL.
    Run(QStringLiteral(
            "CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $vyn$ BEGIN "
            "IF TG_OP <> 'INSERT' THEN INSERT INTO %2 VALUES (OLD.%3) ON CONFLICT DO NOTHING; "
            "END IF; IF TG_OP <> 'DELETE' THEN INSERT INTO %2 VALUES (NEW.%3) ON CONFLICT DO "
            "NOTHING; END IF; RETURN NULL; END $vyn$")
            .arg(function, marks, key));
    // The update trigger fires only when the key or an indexed field changes; IS DISTINCT FROM
    // counts null against null as unchanged.
    QStringList changed{QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(key)};
    for (const QString& f : m_fields)
        changed << QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(Quote(f));
    Run(QStringLiteral("CREATE TRIGGER \"vyn$marks_insdel\" AFTER INSERT OR DELETE ON %1 FOR EACH "
                       "ROW EXECUTE FUNCTION %2()")
            .arg(table, function));
    Run(QStringLiteral("CREATE TRIGGER \"vyn$marks_upd\" AFTER UPDATE ON %1 FOR EACH ROW WHEN "
                       "(%3) EXECUTE FUNCTION %2()")
            .arg(table, function, changed.join(QStringLiteral(" OR "))));
    // Every existing record starts out marked, so catching up indexes the whole table from
    // scratch.
    Run(QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3").arg(marks, key, table));
    m_damaged = false;
    // Without pg_trgm the tables and triggers stay but get no GIN index, and CandidateCondition
    // declines through m_noTrgm.
    if (!TrgmReady())
        return;
    // One GIN index per text column, named by table and position, with the operator class taken
    // from pg_trgm's own schema.
    for (int i = 0; i < m_fields.size(); ++i)
        Run(QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3 %4.gin_trgm_ops)")
                .arg(Quote(QStringLiteral("vyn$text_%1_%2").arg(m_table).arg(i)), text,
                     TextColumn(i), Quote(m_trgmSchema)));
}

bool ServerSearchIndex::TrgmReady()
{
    // Both outcomes are remembered, m_noTrgm after one failure and m_trgmSchema after one success,
    // so the catalog is asked only until one of them is set.
    if (m_noTrgm)
        return false;
    if (!m_trgmSchema.isEmpty())
        return true;
    const QString find = QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace "
                                        "n ON n.oid = e.extnamespace WHERE e.extname = "
                                        "'pg_trgm'");
    Result ns = Run(find);
    if (ns.Rows() == 0) {
        // A step of its own: a server that refuses it still keeps the texts and marks.
        Transaction step(m_conn);
        try {
            Run(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public"));
            step.Commit();
        } catch (const EDatabaseError& e) {
            m_noTrgm = true;
            qCWarning(keyset::SearchIndexLog).noquote()
                << QStringLiteral("Table '%1': the extension pg_trgm cannot be created (%2); "
                                  "searches walk the records")
                       .arg(m_label, e.NativeText());
            return false;
        }
        // After creating the extension the query runs again to learn the schema it landed in.
        ns = Run(find);
    }
    m_trgmSchema = ns.Text(0, 0);
    return true;
}

bool ServerSearchIndex::Whole()
{
    const QString table = Quote(m_schema) + QLatin1Char('.') + Quote(m_table);
    // One query checks every part: both side tables exist, the text table has n+1 columns (k and
    // one per field), both triggers exist and are not disabled, and the text table has n+1 indexes
    // (its primary key and one GIN per field); e.g. two fields need 3 columns and 3 indexes.
    const Result r =
        Run(QStringLiteral(
                "SELECT to_regclass(?) IS NOT NULL AND to_regclass(?) IS NOT NULL AND "
                "(SELECT count(*) FROM pg_attribute WHERE attrelid = to_regclass(?) AND attnum > 0 "
                "AND NOT attisdropped) = ? AND (SELECT count(*) FROM pg_trigger WHERE tgrelid = "
                "?::regclass AND tgname IN ('vyn$marks_insdel', 'vyn$marks_upd') AND tgenabled <> "
                "'D') = 2 AND (SELECT count(*) FROM pg_index WHERE indrelid = to_regclass(?)) = ?"),
            {Value(Variant(Name(QStringLiteral("marks_") + m_table)), ftString),
             Value(Variant(Name(QStringLiteral("text_") + m_table)), ftString),
             Value(Variant(Name(QStringLiteral("text_") + m_table)), ftString),
             Value(Variant(int(m_fields.size()) + 1), ftInteger), Value(Variant(table), ftString),
             Value(Variant(Name(QStringLiteral("text_") + m_table)), ftString),
             Value(Variant(int(m_fields.size()) + 1), ftInteger)});
    // The server's boolean reads back as the text "t" or "f".
    return r.Text(0, 0) == QLatin1String("t");
}

int ServerSearchIndex::Prepare(const QString& field, int budgetMs)
{
    Load();
    // -1 when the field isn't indexed, the table lacks a single key, or pg_trgm is not available;
    // otherwise a damaged or incomplete index is rebuilt in its own transaction before CatchUp
    // works through the marks within budgetMs.
    if (!m_fields.contains(field, Qt::CaseInsensitive) || m_key < 0 || !TrgmReady())
        return -1;
    if (m_damaged || !Whole()) {
        qCInfo(keyset::SearchIndexLog).noquote()
            << QStringLiteral("Table '%1': the search index is made again").arg(m_label);
        Transaction tx(m_conn);
        Reset();
        tx.Commit();
    }
    return keyset::CatchUp(*this, budgetMs);
}

bool ServerSearchIndex::CandidateCondition(const QString& field, const QString& folded,
                                           QString& cond, keyset::Params& params) const
{
    int i = 0;
    for (; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            break;
    // Declines when the field isn't indexed or the index can't be relied on; nothing is added to
    // params then.
    if (i == m_fields.size() || m_damaged || m_noTrgm || m_key < 0)
        return false;
    // Keeps records whose stored text matches and, through UNION ALL, every marked record, whose
    // stored text may be out of date; its one ? takes the pattern pushed next.
    cond = QStringLiteral("%1 IN (SELECT k FROM %2 WHERE %3 LIKE ? UNION ALL SELECT k FROM %4)")
               .arg(Quote(m_defs.Items(m_key).Name), Name(QStringLiteral("text_") + m_table),
                    TextColumn(i), Name(QStringLiteral("marks_") + m_table));
    params.push_back(Value(Variant(Contains(folded)), ftString));
    return true;
}

void ServerSearchIndex::Damaged(const EDatabaseError& e)
{
    // Once set, AfterWrite skips and CandidateCondition declines until Prepare's Reset clears the
    // flag.
    m_damaged = true;
    qCWarning(keyset::SearchIndexLog).noquote()
        << QStringLiteral("Table '%1': the search index failed (%2); it is made again at the "
                          "next search")
               .arg(m_label, e.NativeText());
}

void ServerSearchIndex::AfterWrite(const Variant& key, const std::vector<Variant>* original,
                                   const std::vector<Variant>* values)
{
    if (m_fields.isEmpty() || m_damaged)
        return;
    std::vector<QString> texts;
    // When TextsToWrite returns false nothing is written.
    if (values && !keyset::TextsToWrite(Columns(), original, *values, texts))
        return;
    // The write runs in a step of its own and its errors become Damaged, so a failing index never
    // fails the record's own write.
    Transaction step(m_conn);
    try {
        Write(key, values ? &texts : nullptr);
        step.Commit();
    } catch (const EDatabaseError& e) {
        Damaged(e);
    }
}

void ServerSearchIndex::AfterEmpty()
{
    // Runs even when the index is damaged; both tables are emptied so no stale text or mark
    // outlives the records.
    if (m_fields.isEmpty())
        return;
    Transaction step(m_conn);
    try {
        Run(QStringLiteral("DELETE FROM %1").arg(Name(QStringLiteral("text_") + m_table)));
        Run(QStringLiteral("DELETE FROM %1").arg(Name(QStringLiteral("marks_") + m_table)));
        step.Commit();
    } catch (const EDatabaseError& e) {
        Damaged(e);
    }
}

std::vector<Variant> ServerSearchIndex::Marked(int Limit)
{
    // No ORDER BY: the marks come back in whatever order the server gives, at most Limit of them.
    const Result r = Run(QStringLiteral("SELECT k FROM %1 LIMIT %2")
                             .arg(Name(QStringLiteral("marks_") + m_table))
                             .arg(Limit));
    std::vector<Variant> ids;
    for (int i = 0; i < r.Rows(); ++i)
        ids.push_back(Read(r, i, 0, m_defs.Items(m_key).DataType));
    return ids;
}

int ServerSearchIndex::MarkedCount()
{
    const Result r = Run(
        QStringLiteral("SELECT count(*) FROM %1").arg(Name(QStringLiteral("marks_") + m_table)));
    return int(r.Int(0, 0));
}

bool ServerSearchIndex::ReadMemos(const Variant& Id, std::vector<Variant>& Memos)
{
    QStringList names;
    for (const QString& f : m_fields)
        names << Quote(f);
    // Reads the current indexed fields from the table itself; false when no record has that key.
    const Result r = Run(QStringLiteral("SELECT %1 FROM %2.%3 WHERE %4 = ?")
                             .arg(names.join(QLatin1Char(',')), Quote(m_schema), Quote(m_table),
                                  Quote(m_defs.Items(m_key).Name)),
                         {Value(Id, m_defs.Items(m_key).DataType)});
    if (r.Rows() == 0)
        return false;
    const std::vector<int> cols = Columns();
    Memos.resize(cols.size());
    for (size_t i = 0; i < cols.size(); ++i)
        Memos[i] = Read(r, 0, int(i), cols[i] >= 0 ? m_defs.Items(cols[i]).DataType : ftMemo);
    return true;
}

void ServerSearchIndex::Write(const Variant& Id, const std::vector<QString>* Texts)
{
    const TFieldType keyType = m_defs.Items(m_key).DataType;
    const QString text = Name(QStringLiteral("text_") + m_table);
    // Texts given: an upsert of the key's row, e.g. two texts give INSERT ... (k,c0,c1) VALUES
    // (?,?,?) ON CONFLICT (k) DO UPDATE SET c0 = EXCLUDED.c0,c1 = EXCLUDED.c1; none given: the
    // text row goes.
    if (Texts) {
        QStringList cols{QStringLiteral("k")}, marks{QStringLiteral("?")}, sets;
        keyset::Params params{Value(Id, keyType)};
        for (size_t i = 0; i < Texts->size(); ++i) {
            cols << TextColumn(int(i));
            marks << QStringLiteral("?");
            sets << QStringLiteral("%1 = EXCLUDED.%1").arg(TextColumn(int(i)));
            params.push_back(Value(Variant((*Texts)[i]), ftString));
        }
        Run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (k) DO UPDATE SET %4")
                .arg(text, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')),
                     sets.join(QLatin1Char(','))),
            params);
    } else {
        Run(QStringLiteral("DELETE FROM %1 WHERE k = ?").arg(text), {Value(Id, keyType)});
    }
    // Either way the key is unmarked, since its text now matches the record or the record is gone.
    Run(QStringLiteral("DELETE FROM %1 WHERE k = ?").arg(Name(QStringLiteral("marks_") + m_table)),
        {Value(Id, keyType)});
}

void ServerSearchIndex::BeginBatch()
{
    // Keeps one transaction open across the Writes of a batch; CommitBatch commits it only if one
    // was begun, then drops it.
    m_batch = std::make_unique<Transaction>(m_conn);
}

void ServerSearchIndex::CommitBatch()
{
    if (m_batch)
        m_batch->Commit();
    m_batch.reset();
}

} // namespace vyn::postgres
