// The search index of a table file; see SearchIndex.h.

#include "platform/db/sqlite/SearchIndex.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>

namespace vyn::sqlite {

namespace {

const QString kMeta = QStringLiteral("vyn$search");
const QString kMarks = QStringLiteral("vyn$marks");
const QString kText = QStringLiteral("vyn$text");
const QString kTriggers[] = {QStringLiteral("vyn$marks_ins"), QStringLiteral("vyn$marks_upd"),
                             QStringLiteral("vyn$marks_del")};
// The tables FTS5 keeps for a table of its own.
const char* const kShadows[] = {"_data", "_idx", "_content", "_docsize", "_config"};

QString TextColumn(int i)
{
    return QStringLiteral("c%1").arg(i);
}

bool IsMemo(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo;
}

// An FTS5 phrase: the whole text, every character part of its trigrams.
QString Phrase(const QString& text)
{
    QString quoted = text;
    // A double quote inside the text is doubled so it stays literal in the FTS5 string; for
    // example, ab"c becomes "ab""c", quotes included.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

TableSearchIndex::TableSearchIndex(Connection& conn, const QString& label, const QString& table,
                                   const TFieldDefs& defs, const QString& rowid)
    : m_conn(conn), m_label(label), m_table(table), m_rowid(rowid)
{
    // The copy of the field definitions serves Set, Columns and ReadMemos; Load then reads which
    // fields the file indexes.
    m_defs.Assign(defs);
    Load();
}

TableSearchIndex::~TableSearchIndex() = default;

void TableSearchIndex::Load()
{
    // The list is cleared first, so a file without the setting table reads as no fields indexed
    // and the index is off.
    m_fields.clear();
    {
        StatementLease s = m_conn.Prepare(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
        s->Bind(1, Variant(kMeta), ftString);
        if (!s->Step())
            return;
    }
    StatementLease s =
        m_conn.Prepare(QStringLiteral("SELECT field FROM %1 ORDER BY col").arg(Quote(kMeta)));
    while (s->Step())
        m_fields << s->Column(0, ftString).ToString();
}

std::vector<int> TableSearchIndex::Columns() const
{
    std::vector<int> cols;
    // IndexOf gives -1 for a field in the setting that is no longer among the definitions;
    // ReadMemos then reads that one as ftMemo.
    for (const QString& f : m_fields)
        cols.push_back(m_defs.IndexOf(f));
    return cols;
}

void TableSearchIndex::Set(const QString& field, bool on)
{
    const int col = m_defs.IndexOf(field);
    // Only a memo field can be indexed. A missing or non-memo field is reported before the
    // read-only check.
    if (col < 0 || !IsMemo(m_defs.Items(col).DataType))
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Table '%1' has no memo field '%2' to keep a search index of")
                .arg(m_label, field),
            dekNotFound);
    if (m_conn.ReadOnly())
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1' is read-only").arg(m_label),
            dekReadOnly);
    // The setting is read again from the file, so the comparison below uses what the file holds
    // now rather than an earlier load.
    Load();
    const QString name = m_defs.Items(col).Name;
    // The match ignores case. Turning on a field already indexed, or off one that is not, writes
    // nothing.
    if (m_fields.contains(name, Qt::CaseInsensitive) == on)
        return;
    QStringList fields = m_fields;
    if (on)
        fields << name;
    else
        fields.removeIf(
            [&](const QString& f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
    Transaction tx(m_conn);
    m_conn.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (field TEXT PRIMARY KEY NOT NULL, "
                               "col INTEGER NOT NULL)")
                    .arg(Quote(kMeta)));
    // The whole setting is rewritten so col stays 0..n-1 with no gaps; removing B from A,B,C gives
    // A 0 and C 1.
    m_conn.Exec(QStringLiteral("DELETE FROM %1").arg(Quote(kMeta)));
    for (int i = 0; i < fields.size(); ++i) {
        StatementLease s = m_conn.Prepare(
            QStringLiteral("INSERT INTO %1 (field, col) VALUES (?, ?)").arg(Quote(kMeta)));
        s->Bind(1, Variant(fields[i]), ftString);
        s->Bind(2, Variant(i), ftInteger);
        s->Step();
    }
    m_fields = fields;
    // With the last field turned off, the triggers, marks and text table go, then the setting
    // table itself, so Load later finds no fields.
    if (fields.isEmpty()) {
        DropSideObjects();
        m_conn.Exec(QStringLiteral("DROP TABLE %1").arg(Quote(kMeta)));
    } else {
        // Otherwise Reset remakes the text table with one column per field and marks every row,
        // since text column positions may have shifted.
        Reset();
    }
    tx.Commit();
}

QStringList TableSearchIndex::TriggerSql() const
{
    const QString marks = Quote(kMarks);
    const QString table = Quote(m_table);
    // The update trigger fires only when the rowid or an indexed field changes. IS NOT also treats
    // NULL against a value as a change, so edits to other fields leave no mark.
    QStringList changed{QStringLiteral("old.%1 IS NOT new.%1").arg(m_rowid)};
    for (const QString& f : m_fields)
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(Quote(f));
    return {
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN INSERT OR IGNORE INTO %3 "
                       "VALUES (new.%4); END")
            .arg(Quote(kTriggers[0]), table, marks, m_rowid),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %5 BEGIN INSERT OR IGNORE "
                       "INTO %3 VALUES (old.%4); INSERT OR IGNORE INTO %3 VALUES (new.%4); END")
            .arg(Quote(kTriggers[1]), table, marks, m_rowid, changed.join(QStringLiteral(" OR "))),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN INSERT OR IGNORE INTO %3 "
                       "VALUES (old.%4); END")
            .arg(Quote(kTriggers[2]), table, marks, m_rowid),
    };
}

QString TableSearchIndex::TextTableSql() const
{
    QStringList cols;
    for (int i = 0; i < m_fields.size(); ++i)
        cols << TextColumn(i);
    // The texts come folded already; the tokenizer keeps them as they are.
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize='trigram "
                          "case_sensitive 1')")
        .arg(Quote(kText), cols.join(QLatin1Char(',')));
}

bool TableSearchIndex::Whole()
{
    // Each vyn$ object's stored SQL is collected, so the checks below compare text rather than
    // just existence.
    std::map<QString, QString> objects;
    StatementLease s = m_conn.Prepare(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name LIKE 'vyn$%' ESCAPE '\\'"));
    while (s->Step())
        objects[s->Column(0, ftString).ToString()] = s->Column(1, ftString).ToString();
    // operator[] gives an empty string for a missing text table, which never equals TextTableSql.
    // A text table made for a different field set differs in its column list and also fails.
    if (!objects.count(kMarks) || objects[kText] != TextTableSql())
        return false;
    // FTS5 cannot work without its shadow tables, so any one missing makes the index not whole.
    for (const char* shadow : kShadows)
        if (!objects.count(kText + QLatin1String(shadow)))
            return false;
    const QStringList triggers = TriggerSql();
    // Triggers are compared by position: kTriggers and TriggerSql list insert, update and delete
    // in the same order.
    for (int i = 0; i < 3; ++i)
        if (objects[kTriggers[i]] != triggers[i])
            return false;
    return true;
}

void TableSearchIndex::DropSideObjects()
{
    for (const QString& t : kTriggers)
        m_conn.Exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(Quote(t)));
    m_conn.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Quote(kMarks)));
    // Dropping the text table needs it to exist. When it is gone, only its shadow tables can
    // remain, and they are dropped as plain tables.
    bool hasText = false;
    {
        StatementLease s =
            m_conn.Prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name=?"));
        s->Bind(1, Variant(kText), ftString);
        hasText = s->Step();
    }
    if (!hasText) {
        // Shadow tables left behind by a text table that is gone.
        for (const char* shadow : kShadows)
            m_conn.Exec(QStringLiteral("DROP TABLE IF EXISTS %1")
                            .arg(Quote(kText + QLatin1String(shadow))));
        return;
    }
    try {
        m_conn.Exec(QStringLiteral("DROP TABLE %1").arg(Quote(kText)));
    } catch (const EDatabaseError&) {
        // A text table too damaged to open (or an engine without FTS5) cannot be dropped the
        // usual way: its own tables go, then its entry in the schema.
        for (const char* shadow : kShadows)
            m_conn.Exec(QStringLiteral("DROP TABLE IF EXISTS %1")
                            .arg(Quote(kText + QLatin1String(shadow))));
        // With writable_schema on, the text table's schema row is deleted directly. Raising
        // schema_version afterwards makes connections reload the schema without it.
        sqlite3_exec(m_conn.Handle(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        {
            StatementLease s =
                m_conn.Prepare(QStringLiteral("DELETE FROM sqlite_master WHERE name=?"));
            s->Bind(1, Variant(kText), ftString);
            s->Step();
        }
        int version = 0;
        {
            StatementLease s = m_conn.Prepare(QStringLiteral("PRAGMA schema_version"));
            if (s->Step())
                version = int(s->Int(0));
        }
        m_conn.Exec(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
        sqlite3_exec(m_conn.Handle(), "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
    }
}

void TableSearchIndex::Reset()
{
    DropSideObjects();
    // rid is the primary key, so the triggers' INSERT OR IGNORE keeps each changed row marked
    // once, however often it changes.
    m_conn.Exec(QStringLiteral("CREATE TABLE %1 (rid INTEGER PRIMARY KEY)").arg(Quote(kMarks)));
    for (const QString& sql : TriggerSql())
        m_conn.Exec(sql);
    // Every existing row is marked, leaving the text table empty until CatchUp works the marks
    // off.
    m_conn.Exec(QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3")
                    .arg(Quote(kMarks), m_rowid, Quote(m_table)));
    // Both flags clear because the objects were just made; m_noFts is set again below if FTS5 is
    // missing.
    m_noFts = false;
    m_damaged = false;
    // A nested step: an engine without FTS5 still keeps the marks.
    Transaction text(m_conn);
    try {
        m_conn.Exec(TextTableSql());
        text.Commit();
    } catch (const EDatabaseError& e) {
        // m_noFts stays set until the next Reset. PrepareAfresh then returns -1 and
        // CandidateCondition returns false, so searches walk the records.
        m_noFts = true;
        qCWarning(keyset::SearchIndexLog).noquote()
            << QStringLiteral("Table '%1': the search index cannot be made (%2); searches walk "
                              "the records")
                   .arg(m_label, e.NativeText());
    }
}

int TableSearchIndex::Prepare(const QString& field, int budgetMs)
{
    // Nothing changed the file since the index was last found whole with no marks: no other
    // connection wrote (its data version) and no schema changed (its schema version).
    const auto pragma = [this](const char* name) {
        StatementLease s = m_conn.Prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
        return s->Step() ? s->Int(0) : -1;
    };
    const std::int64_t schema = pragma("schema_version");
    const std::int64_t data = pragma("data_version");
    // Fast path: no rebuild was requested and neither version moved. The field must also be
    // indexed, or the full path returns -1.
    if (m_ready && !m_damaged && schema == m_schemaSeen && data == m_dataSeen &&
        m_fields.contains(field, Qt::CaseInsensitive))
        return 0;
    // Cleared before the work, so an exception thrown by PrepareAfresh leaves the index not ready.
    m_ready = false;
    const int left = PrepareAfresh(field, budgetMs);
    if (left == 0) {
        m_ready = true;
        // The schema version is read again because Reset may have changed the schema. The data
        // version is kept from before, since SQLite's data_version moves only on other
        // connections' commits.
        m_schemaSeen = pragma("schema_version");
        m_dataSeen = data;
    }
    return left;
}

int TableSearchIndex::PrepareAfresh(const QString& field, int budgetMs)
{
    Load();
    if (!m_fields.contains(field, Qt::CaseInsensitive))
        return -1;
    // m_damaged, set by Damaged, forces a rebuild even when the objects look whole.
    if (m_damaged || !Whole()) {
        if (m_conn.ReadOnly()) {
            qCWarning(keyset::SearchIndexLog).noquote()
                << QStringLiteral("Table '%1': the search index is not whole and the table is "
                                  "read-only; searches walk the records")
                       .arg(m_label);
            return -1;
        }
        // An engine already found without FTS5 is not retried at every search.
        if (m_noFts)
            return -1;
        qCInfo(keyset::SearchIndexLog).noquote()
            << QStringLiteral("Table '%1': the search index is made again").arg(m_label);
        Transaction tx(m_conn);
        Reset();
        tx.Commit();
        // Reset may have just found FTS5 missing.
        if (m_noFts)
            return -1;
    }
    // A read-only connection cannot work marks off; its searches take marked rows as candidates.
    if (m_conn.ReadOnly())
        return 0;
    // CatchUp's result (0 when no marks are left) becomes Prepare's result; only 0 makes the index
    // ready.
    return keyset::CatchUp(*this, budgetMs);
}

bool TableSearchIndex::CandidateCondition(const QString& field, const QString& folded,
                                          QString& cond, keyset::Params& params) const
{
    int i = 0;
    for (; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            break;
    // false when the field is not indexed, the index is damaged or FTS5 is missing; the caller
    // then walks the records.
    if (i == m_fields.size() || m_damaged || m_noFts)
        return false;
    keyset::Param phrase;
    phrase.value = Variant(Phrase(folded));
    phrase.type = ftString;
    if (Dense(i, phrase.value)) {
        // The next records in the walk's order are soon found: each is looked up in the index.
        cond = QStringLiteral("(EXISTS (SELECT 1 FROM %2 WHERE %2.rowid = %5.%1 AND %3 MATCH ?) "
                              "OR %1 IN (SELECT rid FROM %4))")
                   .arg(m_rowid, Quote(kText), TextColumn(i), Quote(kMarks), Quote(m_table));
    } else {
        // The index's records are gathered once and the walk's order taken from them.
        cond = QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %3 MATCH ? UNION ALL SELECT "
                              "rid FROM %4)")
                   .arg(m_rowid, Quote(kText), TextColumn(i), Quote(kMarks));
    }
    // Both forms bind the same single parameter: the quoted phrase.
    params.push_back(std::move(phrase));
    return true;
}

bool TableSearchIndex::Dense(int column, const Variant& phrase) const
{
    // Both forms give the same candidates; a guess that has gone stale costs time, not records.
    const QString key = QString::number(column) + QLatin1Char(':') + phrase.ToString();
    for (const auto& [text, dense] : m_density)
        if (text == key)
            return dense;
    // Dense: at least one record in sixteen holds it (and sixteen at least), counted no further
    // than that.
    std::int64_t rows = 0;
    {
        StatementLease s = m_conn.Prepare(
            QStringLiteral("SELECT max(%1) FROM %2").arg(m_rowid, Quote(m_table)));
        if (s->Step())
            rows = s->Int(0);
    }
    const std::int64_t enough = std::max<std::int64_t>(16, rows / 16);
    StatementLease s = m_conn.Prepare(
        QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 MATCH ? LIMIT ?)")
            .arg(Quote(kText), TextColumn(column)));
    s->Bind(1, phrase, ftString);
    s->Bind(2, Variant(static_cast<long long>(enough)), ftInteger);
    const bool dense = s->Step() && s->Int(0) >= enough;
    // At most 8 guesses are kept; the oldest is dropped first.
    if (m_density.size() >= 8)
        m_density.erase(m_density.begin());
    m_density.emplace_back(key, dense);
    return dense;
}

void TableSearchIndex::Damaged(const EDatabaseError& e)
{
    // Until PrepareAfresh rebuilds, m_damaged stops CandidateCondition from using the index and
    // AfterWrite from writing to it.
    m_damaged = true;
    m_ready = false;
    qCWarning(keyset::SearchIndexLog).noquote()
        << QStringLiteral("Table '%1': the search index failed (%2); it is made again at the "
                          "next search")
               .arg(m_label, e.NativeText());
}

void TableSearchIndex::WriteText(std::int64_t rowid, const std::vector<QString>& texts)
{
    QStringList cols, marks;
    // The texts follow the field order, so text i goes to column c<i> and to parameter i+2, after
    // the rowid at 1.
    for (size_t i = 0; i < texts.size(); ++i) {
        cols << TextColumn(int(i));
        marks << QStringLiteral("?");
    }
    StatementLease s = m_conn.Prepare(
        QStringLiteral("INSERT INTO %1 (rowid,%2) VALUES (?,%3)")
            .arg(Quote(kText), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    s->Bind(1, Variant(static_cast<long long>(rowid)), ftInteger);
    for (size_t i = 0; i < texts.size(); ++i)
        s->Bind(int(i) + 2, Variant(texts[i]), ftString);
    s->Step();
}

void TableSearchIndex::AfterWrite(KeysetCursor::WriteKind kind, std::int64_t rowid,
                                  const std::vector<Variant>* original,
                                  const std::vector<Variant>* values)
{
    using Kind = KeysetCursor::WriteKind;
    // With nothing indexed, no FTS5 or a damaged index, the write leaves the index alone; any mark
    // the trigger left waits for a rebuild.
    if (m_fields.isEmpty() || m_noFts || m_damaged)
        return;
    // Without the text function the trigger's mark stays for a later search to work off.
    if (!keyset::SearchTextFunction())
        m_ready = false;
    std::vector<QString> texts;
    // On insert no original values are passed. When TextsToWrite gives false, nothing is written
    // and the trigger's mark remains.
    if (values &&
        !keyset::TextsToWrite(Columns(), kind == Kind::Insert ? nullptr : original, *values, texts))
        return;
    // The index's writes are a step of their own: should they fail, the record's write stands
    // and its mark, left by the trigger, has the index brought up to date later.
    Transaction step(m_conn);
    try {
        const Variant id(static_cast<long long>(rowid));
        switch (kind) {
        case Kind::Empty:
            // Emptying the table clears the text and every mark, leaving nothing to catch up.
            m_conn.Exec(QStringLiteral("DELETE FROM %1").arg(Quote(kText)));
            m_conn.Exec(QStringLiteral("DELETE FROM %1").arg(Quote(kMarks)));
            break;
        case Kind::Delete:
            Write(id, nullptr);
            break;
        case Kind::Insert:
        case Kind::Update:
            Write(id, &texts);
            break;
        }
        step.Commit();
    } catch (const EDatabaseError& e) {
        // The failed step does not undo the record's write. Damaged makes the next Prepare rebuild
        // the index.
        Damaged(e);
    }
}

std::vector<Variant> TableSearchIndex::Marked(int Limit)
{
    std::vector<Variant> ids;
    StatementLease s =
        m_conn.Prepare(QStringLiteral("SELECT rid FROM %1 LIMIT ?").arg(Quote(kMarks)));
    // Limit bounds one batch of marked row ids; their order is whatever SQLite returns.
    s->Bind(1, Variant(Limit), ftInteger);
    while (s->Step())
        ids.emplace_back(static_cast<long long>(s->Int(0)));
    return ids;
}

int TableSearchIndex::MarkedCount()
{
    StatementLease s = m_conn.Prepare(QStringLiteral("SELECT count(*) FROM %1").arg(Quote(kMarks)));
    return s->Step() ? int(s->Int(0)) : 0;
}

bool TableSearchIndex::ReadMemos(const Variant& Id, std::vector<Variant>& Memos)
{
    QStringList names;
    for (const QString& f : m_fields)
        names << Quote(f);
    StatementLease s =
        m_conn.Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                           .arg(names.join(QLatin1Char(',')), Quote(m_table), m_rowid));
    // The id is matched against the table's rowid column, m_rowid.
    s->Bind(1, Id, ftInteger);
    if (!s->Step())
        return false;
    const std::vector<int> cols = Columns();
    Memos.resize(cols.size());
    for (size_t i = 0; i < cols.size(); ++i)
        Memos[i] = s->Column(int(i), cols[i] >= 0 ? m_defs.Items(cols[i]).DataType : ftMemo);
    return true;
}

void TableSearchIndex::Write(const Variant& Id, const std::vector<QString>* Texts)
{
    {
        StatementLease s =
            m_conn.Prepare(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(Quote(kText)));
        s->Bind(1, Id, ftInteger);
        s->Step();
    }
    if (Texts)
        WriteText(Id.ToInt64(), *Texts);
    // The mark goes last, so if writing the text throws, the row stays marked for a later pass.
    StatementLease s =
        m_conn.Prepare(QStringLiteral("DELETE FROM %1 WHERE rid=?").arg(Quote(kMarks)));
    s->Bind(1, Id, ftInteger);
    s->Step();
}

void TableSearchIndex::BeginBatch()
{
    // One transaction spans every Write of a batch until CommitBatch.
    m_batch = std::make_unique<Transaction>(m_conn);
}

void TableSearchIndex::CommitBatch()
{
    // CommitBatch without a batch does nothing; the reset lets the next BeginBatch start afresh.
    if (m_batch)
        m_batch->Commit();
    m_batch.reset();
}

} // namespace vyn::sqlite
