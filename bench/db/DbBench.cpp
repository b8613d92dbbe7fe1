// Large tables. Every figure is the median of interleaved repetitions with its range, beside the
// baseline measured in the same run:
// - the walk First..Eof of a table reading Id and Name, against a forward-only QSqlQuery (what a
//   Qt program would write) and raw sqlite3 stepping reading the same two columns in the same
//   order, by Id (without ORDER BY, SQLite would read the much smaller index on Name instead of
//   the table: other records' order, other work; the table walks that index in the sorted
//   walk below); the same walk reading the 1 KB memo too, against the forward-only query
//   reading it too; QSqlTableModel (which keeps every row) beside them, its memory
//   reported;
// - the walk in the order of an index on Name against the unsorted walk, at 1,000 rows and at the
//   big size; the same walk reading the memo too, against raw sqlite3 stepping the same
//   ORDER BY Name reading the same three columns;
// - an order no index serves (Name without regard to case: the index on Name compares bytes),
//   opened and walked to the end reading Id and Name, and Id, Name and the memo, against raw
//   sqlite3 stepping one statement of the same ORDER BY reading the same columns, at 100,000
//   rows and at the big size;
// - a query walked to its end (SELECT * reading every column, and SELECT DISTINCT Name) against
//   a forward-only QSqlQuery of the same statement reading the same values;
// - the first record of a SELECT * query against a table's First;
// - RecordCount after a scroll, at the big size against 1,000 rows;
// - Last and 1,000 Prior, at the big size against 1,000 rows;
// - peak memory (one child process per case and size): the walk, a SELECT * query and a
//   DISTINCT query walked to their ends, at the big size against 1,000 rows.
//
// Each figure gives wall time, and this process's CPU time beneath it.
//
// VYN_BENCH_SMOKE=1 shrinks every table and runs each case once, so the run takes seconds.

#include "bench/support/PeakMemory.h"
#include "bench/support/RatioReporter.h"
#include "platform/db/DBTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace vyn;
using namespace vyn::bench;

namespace {

int BigRows()
{
    return Smoke() ? 20000 : 1000000;
}

constexpr int SmallRows = 1000;

int MidRows()
{
    return Smoke() ? 5000 : 100000;
}

QString DataDir()
{
    const QString dir =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-data"));
    QDir().mkpath(dir);
    return dir;
}

QString TableName(int rows)
{
    return QStringLiteral("Big%1").arg(rows);
}

QString TablePath(int rows)
{
    return QDir(DataDir()).filePath(TableName(rows) + QStringLiteral(".DB"));
}

// A table of `rows` people with a memo of about 1 KB each and an index on Name, made once and
// kept. Names are numbered so that their order differs from the order of Id.
void EnsureTable(int rows)
{
    const QString path = TablePath(rows);
    const QString done = path + QStringLiteral(".ok");
    if (QFile::exists(done))
        return;
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE \"People\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" "
                 "VARCHAR(40), \"Rich\" MEMO)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"People\" (\"Name\", \"Rich\") VALUES (?, ?)", -1, &st,
                       nullptr);
    QByteArray memo = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    while (memo.size() < 1020)
        memo += "Lorem ipsum dolor sit amet, \\b consectetur\\b0  adipiscing elit. ";
    memo.truncate(1020);
    memo += "\\par}";
    for (int i = 0; i < rows; ++i) {
        const QByteArray name = "Person " + QByteArray::number((i * 7919LL) % rows);
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, memo.constData(), int(memo.size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "CREATE INDEX \"ByName\" ON \"People\" (\"Name\")", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile f(done);
    f.open(QIODevice::WriteOnly);
}

std::unique_ptr<TTable> OpenTable(int rows, const QString& order = QString(),
                                  const QString& fields = QString())
{
    auto t = std::make_unique<TTable>(nullptr);
    t->SetDatabaseName(DataDir());
    t->SetTableName(TableName(rows));
    t->SetIndexName(order);
    t->SetIndexFieldNames(fields);
    t->Open();
    return t;
}

// What a walk read, to check it and to keep the reads from being optimised away; whether the
// names came in order (when asked, without regard to case, as an order by Name:N puts them).
struct Read
{
    long long rows = 0;
    std::size_t bytes = 0;
    bool ordered = true;
    QString last;

    void Name(const QString& name, bool checkOrder)
    {
        bytes += size_t(name.size());
        if (checkOrder) {
            ordered = ordered && last.compare(name, Qt::CaseInsensitive) <= 0;
            last = name;
        }
    }
};

void Check(benchmark::State& state, const Read& r, int rows)
{
    if (r.rows != rows)
        state.SkipWithError("wrong row count");
    if (!r.ordered)
        state.SkipWithError("records out of order");
    benchmark::DoNotOptimize(r.bytes);
}

Read WalkTable(TDataSet& t, bool memo, bool checkOrder = false)
{
    TField* id = t.FieldByName(QStringLiteral("Id"));
    TField* name = t.FieldByName(QStringLiteral("Name"));
    TField* rich = t.FieldByName(QStringLiteral("Rich"));
    Read r;
    for (t.First(); !t.Eof(); t.Next()) {
        r.bytes += size_t(id->AsInteger());
        r.Name(name->AsString(), checkOrder);
        if (memo)
            r.bytes += size_t(rich->AsBytes().size());
        ++r.rows;
    }
    return r;
}

// Raw sqlite3 stepping one statement over the table's file, the values copied out as a program
// keeps them: Id, Name and (memo) the third column's bytes.
Read RawWalk(int rows, const char* sql, bool memo, bool checkOrder = false)
{
    const QByteArray path = QFile::encodeName(TablePath(rows));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    Read r;
    while (sqlite3_step(st) == SQLITE_ROW) {
        r.bytes += size_t(sqlite3_column_int(st, 0));
        r.Name(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
               checkOrder);
        if (memo) {
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(st, 2)),
                                   sqlite3_column_bytes(st, 2));
            r.bytes += size_t(bytes.size());
        }
        ++r.rows;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

// Runs Work on a Qt connection to the table's file, opened and removed around it as a Qt program
// would (the opening is part of the timed work, as the table's own open is).
template <class F> void WithQtDatabase(int rows, F Work)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(TablePath(rows));
        db.open();
        Work(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

// --- The walk ---------------------------------------------------------------------------------

void TableWalk(benchmark::State& state, bool memo)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state) {
        auto t = OpenTable(rows);
        Check(state, WalkTable(*t, memo), rows);
    }
}

void BM_Walk_Table(benchmark::State& state)
{
    TableWalk(state, false);
}

void BM_Walk_TableWithMemo(benchmark::State& state)
{
    TableWalk(state, true);
}

// A Qt program's walk: a forward-only query over the two columns.
void BM_Walk_QSqlQuery(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        WithQtDatabase(rows, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT \"Id\", \"Name\" FROM \"People\" ORDER BY \"Id\""));
            Read r;
            while (q.next()) {
                r.bytes += size_t(q.value(0).toInt()) + size_t(q.value(1).toString().size());
                ++r.rows;
            }
            Check(state, r, rows);
        });
}

// The same with the memo: the three columns read, the memo's bytes copied out.
void BM_Walk_QSqlQueryWithMemo(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        WithQtDatabase(rows, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral(
                "SELECT \"Id\", \"Name\", \"Rich\" FROM \"People\" ORDER BY \"Id\""));
            Read r;
            while (q.next()) {
                r.bytes += size_t(q.value(0).toInt()) + size_t(q.value(1).toString().size()) +
                           size_t(q.value(2).toByteArray().size());
                ++r.rows;
            }
            Check(state, r, rows);
        });
}

void BM_Walk_RawSqlite(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    const QByteArray path = QFile::encodeName(TablePath(rows));
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT \"Id\", \"Name\" FROM \"People\" ORDER BY \"Id\"", -1, &st,
                           nullptr);
        Read r;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The values copied out, as a program keeps them.
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            r.bytes += size_t(sqlite3_column_int(st, 0)) + size_t(name.size());
            ++r.rows;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        Check(state, r, rows);
    }
}

// Qt's table model, which reads and keeps every row before the last can be shown.
void BM_Walk_QSqlTableModel(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        WithQtDatabase(rows, [&](QSqlDatabase& db) {
            QSqlTableModel model(nullptr, db);
            model.setTable(QStringLiteral("People"));
            model.select();
            while (model.canFetchMore())
                model.fetchMore();
            Read r;
            for (int i = 0; i < model.rowCount(); ++i) {
                r.bytes += size_t(model.data(model.index(i, 0)).toInt()) +
                           size_t(model.data(model.index(i, 1)).toString().size());
                ++r.rows;
            }
            Check(state, r, rows);
        });
}

// --- The sorted walk --------------------------------------------------------------------------

void SortedWalk(benchmark::State& state, int rows, bool sorted)
{
    EnsureTable(rows);
    const int loops = std::max(1, 200000 / rows);
    for (auto _ : state) {
        for (int i = 0; i < loops; ++i) {
            auto t = OpenTable(rows, sorted ? QStringLiteral("ByName") : QString());
            Check(state, WalkTable(*t, false), rows);
        }
    }
}

void BM_SortedWalk_Small(benchmark::State& state)
{
    SortedWalk(state, SmallRows, true);
}
void BM_UnsortedWalk_Small(benchmark::State& state)
{
    SortedWalk(state, SmallRows, false);
}
void BM_SortedWalk_Big(benchmark::State& state)
{
    SortedWalk(state, BigRows(), true);
}
void BM_UnsortedWalk_Big(benchmark::State& state)
{
    SortedWalk(state, BigRows(), false);
}

// The same walk reading the memo: the index gives the order, each record's memo is read from
// its row (the rows lie in another order than the index's), as the raw statement reads it.
void SortedMemoWalk(benchmark::State& state, int rows, bool raw)
{
    EnsureTable(rows);
    const int loops = std::max(1, 200000 / rows);
    for (auto _ : state)
        for (int i = 0; i < loops; ++i) {
            if (raw) {
                Check(state,
                      RawWalk(rows,
                              "SELECT \"Id\", \"Name\", \"Rich\" FROM \"People\" ORDER BY \"Name\"",
                              true),
                      rows);
            } else {
                auto t = OpenTable(rows, QStringLiteral("ByName"));
                Check(state, WalkTable(*t, true), rows);
            }
        }
}

void BM_SortedMemoWalk_Small(benchmark::State& state)
{
    SortedMemoWalk(state, SmallRows, false);
}
void BM_SortedMemoRaw_Small(benchmark::State& state)
{
    SortedMemoWalk(state, SmallRows, true);
}
void BM_SortedMemoWalk_Big(benchmark::State& state)
{
    SortedMemoWalk(state, BigRows(), false);
}
void BM_SortedMemoRaw_Big(benchmark::State& state)
{
    SortedMemoWalk(state, BigRows(), true);
}

// --- An order no index serves -------------------------------------------------------------------

// Opened in the order and walked to the end; the raw statement orders as the table does (Name
// without regard to case, then the row).
void UnindexedWalk(benchmark::State& state, int rows, bool memo, bool raw)
{
    EnsureTable(rows);
    for (auto _ : state) {
        if (raw) {
            Check(state,
                  RawWalk(rows,
                          memo ? "SELECT \"Id\", \"Name\", \"Rich\" FROM \"People\" ORDER BY "
                                 "\"Name\" COLLATE NOCASE, \"Id\""
                               : "SELECT \"Id\", \"Name\" FROM \"People\" ORDER BY \"Name\" "
                                 "COLLATE NOCASE, \"Id\"",
                          memo, true),
                  rows);
        } else {
            auto t = OpenTable(rows, QString(), QStringLiteral("Name:N"));
            Check(state, WalkTable(*t, memo, true), rows);
        }
    }
}

void BM_Unindexed_Mid(benchmark::State& state)
{
    UnindexedWalk(state, MidRows(), false, false);
}
void BM_UnindexedRaw_Mid(benchmark::State& state)
{
    UnindexedWalk(state, MidRows(), false, true);
}
void BM_Unindexed_Big(benchmark::State& state)
{
    UnindexedWalk(state, BigRows(), false, false);
}
void BM_UnindexedRaw_Big(benchmark::State& state)
{
    UnindexedWalk(state, BigRows(), false, true);
}
void BM_UnindexedMemo_Mid(benchmark::State& state)
{
    UnindexedWalk(state, MidRows(), true, false);
}
void BM_UnindexedMemoRaw_Mid(benchmark::State& state)
{
    UnindexedWalk(state, MidRows(), true, true);
}
void BM_UnindexedMemo_Big(benchmark::State& state)
{
    UnindexedWalk(state, BigRows(), true, false);
}
void BM_UnindexedMemoRaw_Big(benchmark::State& state)
{
    UnindexedWalk(state, BigRows(), true, true);
}

// --- A query walked to its end ------------------------------------------------------------------

// SELECT * reads every column (the memo's bytes too); DISTINCT reads the names.
Read WalkQuery(int rows, bool distinct)
{
    TQuery q(nullptr);
    q.SetDatabaseName(DataDir());
    q.SQL()->SetText((distinct ? QStringLiteral("SELECT DISTINCT Name FROM %1")
                               : QStringLiteral("SELECT * FROM %1"))
                         .arg(TableName(rows)));
    q.Open();
    if (distinct) {
        TField* name = q.FieldByName(QStringLiteral("Name"));
        Read r;
        for (; !q.Eof(); q.Next()) {
            r.Name(name->AsString(), false);
            ++r.rows;
        }
        return r;
    }
    return WalkTable(q, true);
}

void BM_Query_Star(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        Check(state, WalkQuery(rows, false), rows);
}

void BM_Query_Distinct(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        Check(state, WalkQuery(rows, true), rows);
}

void BM_QSqlQuery_Star(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        WithQtDatabase(rows, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT * FROM \"People\""));
            Read r;
            while (q.next()) {
                r.bytes += size_t(q.value(0).toInt()) + size_t(q.value(2).toByteArray().size());
                r.Name(q.value(1).toString(), false);
                ++r.rows;
            }
            Check(state, r, rows);
        });
}

void BM_QSqlQuery_Distinct(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        WithQtDatabase(rows, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT DISTINCT \"Name\" FROM \"People\""));
            Read r;
            while (q.next()) {
                r.Name(q.value(0).toString(), false);
                ++r.rows;
            }
            Check(state, r, rows);
        });
}

// --- First record of a query ------------------------------------------------------------------

constexpr int FirstLoops = 20;

void BM_First_Query(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        for (int i = 0; i < FirstLoops; ++i) {
            TQuery q(nullptr);
            q.SetDatabaseName(DataDir());
            q.SQL()->SetText(QStringLiteral("SELECT * FROM %1").arg(TableName(rows)));
            q.Open();
            if (q.Eof() || q.FieldByName(QStringLiteral("Id"))->AsInteger() != 1)
                state.SkipWithError("wrong first record");
        }
}

void BM_First_Table(benchmark::State& state)
{
    const int rows = BigRows();
    EnsureTable(rows);
    for (auto _ : state)
        for (int i = 0; i < FirstLoops; ++i) {
            auto t = OpenTable(rows);
            t->First();
            if (t->Eof() || t->FieldByName(QStringLiteral("Id"))->AsInteger() != 1)
                state.SkipWithError("wrong first record");
        }
}

// --- RecordCount after a scroll, and Last + Prior ----------------------------------------------

// "Record n of m" while scrolling: the first count (a count of the whole table, as any program
// showing m makes when the table opens) is made before the timing; the scroll then wraps
// around, so that both sizes move as often.
void CountAfterScroll(benchmark::State& state, int rows)
{
    EnsureTable(rows);
    auto t = OpenTable(rows);
    t->RecordCount();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            t->Next();
            if (t->Eof())
                t->First();
            if (t->RecordCount() != rows || t->RecNo() < 1)
                state.SkipWithError("wrong count");
        }
}

void BM_CountAfterScroll_Small(benchmark::State& state)
{
    CountAfterScroll(state, SmallRows);
}
void BM_CountAfterScroll_Big(benchmark::State& state)
{
    CountAfterScroll(state, BigRows());
}

void LastPrior(benchmark::State& state, int rows)
{
    EnsureTable(rows);
    auto t = OpenTable(rows);
    for (auto _ : state) {
        t->Last();
        for (int i = 0; i < 999; ++i)
            t->Prior();
        if (t->FieldByName(QStringLiteral("Id"))->AsInteger() != rows - 999)
            state.SkipWithError("wrong record");
    }
}

void BM_LastPrior_Small(benchmark::State& state)
{
    LastPrior(state, SmallRows);
}
void BM_LastPrior_Big(benchmark::State& state)
{
    LastPrior(state, BigRows());
}

// --- Peak memory -------------------------------------------------------------------------------

void BM_PeakMemory(benchmark::State& state)
{
    const int big = BigRows();
    EnsureTable(big);
    EnsureTable(SmallRows);
    for (auto _ : state) {
        for (const char* kind : {"walk", "star", "distinct", "model"}) {
            const long small = ChildPeakKb(SmallRows, QLatin1String(kind));
            const long large = ChildPeakKb(big, QLatin1String(kind));
            state.counters[std::string(kind) + "_small_MB"] = double(small) / 1024;
            state.counters[std::string(kind) + "_big_MB"] = double(large) / 1024;
        }
    }
}

int ChildWalk(int rows, const QByteArray& kind)
{
    Read r;
    if (kind == "walk") {
        auto t = OpenTable(rows);
        r = WalkTable(*t, true);
        t->Last();
        for (int i = 0; i < 999; ++i)
            t->Prior();
    } else if (kind == "distinct" || kind == "star") {
        r = WalkQuery(rows, kind == "distinct");
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(TablePath(rows));
        db.open();
        QSqlTableModel model(nullptr, db);
        model.setTable(QStringLiteral("People"));
        model.select();
        while (model.canFetchMore())
            model.fetchMore();
        r.rows = model.rowCount();
    }
    std::printf("%ld\n", PeakKb());
    return r.rows == rows ? 0 : 1;
}

void Register()
{
    for (auto* b :
         {benchmark::RegisterBenchmark("BM_Walk_Table", BM_Walk_Table),
          benchmark::RegisterBenchmark("BM_Walk_TableWithMemo", BM_Walk_TableWithMemo),
          benchmark::RegisterBenchmark("BM_Walk_QSqlQuery", BM_Walk_QSqlQuery),
          benchmark::RegisterBenchmark("BM_Walk_QSqlQueryWithMemo", BM_Walk_QSqlQueryWithMemo),
          benchmark::RegisterBenchmark("BM_Walk_RawSqlite", BM_Walk_RawSqlite),
          benchmark::RegisterBenchmark("BM_Walk_QSqlTableModel", BM_Walk_QSqlTableModel),
          benchmark::RegisterBenchmark("BM_SortedWalk_Small", BM_SortedWalk_Small),
          benchmark::RegisterBenchmark("BM_UnsortedWalk_Small", BM_UnsortedWalk_Small),
          benchmark::RegisterBenchmark("BM_SortedWalk_Big", BM_SortedWalk_Big),
          benchmark::RegisterBenchmark("BM_UnsortedWalk_Big", BM_UnsortedWalk_Big),
          benchmark::RegisterBenchmark("BM_SortedMemoWalk_Small", BM_SortedMemoWalk_Small),
          benchmark::RegisterBenchmark("BM_SortedMemoRaw_Small", BM_SortedMemoRaw_Small),
          benchmark::RegisterBenchmark("BM_SortedMemoWalk_Big", BM_SortedMemoWalk_Big),
          benchmark::RegisterBenchmark("BM_SortedMemoRaw_Big", BM_SortedMemoRaw_Big),
          benchmark::RegisterBenchmark("BM_Unindexed_Mid", BM_Unindexed_Mid),
          benchmark::RegisterBenchmark("BM_UnindexedRaw_Mid", BM_UnindexedRaw_Mid),
          benchmark::RegisterBenchmark("BM_Unindexed_Big", BM_Unindexed_Big),
          benchmark::RegisterBenchmark("BM_UnindexedRaw_Big", BM_UnindexedRaw_Big),
          benchmark::RegisterBenchmark("BM_UnindexedMemo_Mid", BM_UnindexedMemo_Mid),
          benchmark::RegisterBenchmark("BM_UnindexedMemoRaw_Mid", BM_UnindexedMemoRaw_Mid),
          benchmark::RegisterBenchmark("BM_UnindexedMemo_Big", BM_UnindexedMemo_Big),
          benchmark::RegisterBenchmark("BM_UnindexedMemoRaw_Big", BM_UnindexedMemoRaw_Big),
          benchmark::RegisterBenchmark("BM_Query_Star", BM_Query_Star),
          benchmark::RegisterBenchmark("BM_QSqlQuery_Star", BM_QSqlQuery_Star),
          benchmark::RegisterBenchmark("BM_Query_Distinct", BM_Query_Distinct),
          benchmark::RegisterBenchmark("BM_QSqlQuery_Distinct", BM_QSqlQuery_Distinct),
          benchmark::RegisterBenchmark("BM_First_Query", BM_First_Query),
          benchmark::RegisterBenchmark("BM_First_Table", BM_First_Table),
          benchmark::RegisterBenchmark("BM_CountAfterScroll_Small", BM_CountAfterScroll_Small),
          benchmark::RegisterBenchmark("BM_CountAfterScroll_Big", BM_CountAfterScroll_Big),
          benchmark::RegisterBenchmark("BM_LastPrior_Small", BM_LastPrior_Small),
          benchmark::RegisterBenchmark("BM_LastPrior_Big", BM_LastPrior_Big)})
        Timed(b);
    benchmark::RegisterBenchmark("BM_PeakMemory", BM_PeakMemory)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child-walk")
        return ChildWalk(QByteArray(argv[2]).toInt(), QByteArray(argv[3]));
    Register();
    InitializeInterleaved(argc, argv);
    // Made before the timing starts.
    EnsureTable(BigRows());
    EnsureTable(MidRows());
    EnsureTable(SmallRows);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians in ms [range] of the repetitions, %d rows (1 KB memo each):\n",
                BigRows());
    reporter.RatioOfMedians("walk Id+Name: table / forward QSqlQuery", "BM_Walk_Table",
                            "BM_Walk_QSqlQuery");
    reporter.RatioOfMedians("walk Id+Name: table / raw sqlite3", "BM_Walk_Table",
                            "BM_Walk_RawSqlite");
    reporter.RatioOfMedians("walk +memo: table / forward QSqlQuery +memo", "BM_Walk_TableWithMemo",
                            "BM_Walk_QSqlQueryWithMemo");
    reporter.RatioOfMedians("walk: QSqlTableModel / forward QSqlQuery", "BM_Walk_QSqlTableModel",
                            "BM_Walk_QSqlQuery");
    reporter.RatioOfMedians("sorted / unsorted walk, 1,000 rows", "BM_SortedWalk_Small",
                            "BM_UnsortedWalk_Small");
    reporter.RatioOfMedians("sorted / unsorted walk, big", "BM_SortedWalk_Big",
                            "BM_UnsortedWalk_Big");
    reporter.RatioOfMedians("sorted+memo / raw ORDER BY Name, 1,000", "BM_SortedMemoWalk_Small",
                            "BM_SortedMemoRaw_Small");
    reporter.RatioOfMedians("sorted+memo / raw ORDER BY Name, big", "BM_SortedMemoWalk_Big",
                            "BM_SortedMemoRaw_Big");
    reporter.RatioOfMedians("no index, Id+Name / raw ORDER BY, 100k", "BM_Unindexed_Mid",
                            "BM_UnindexedRaw_Mid");
    reporter.RatioOfMedians("no index, Id+Name / raw ORDER BY, big", "BM_Unindexed_Big",
                            "BM_UnindexedRaw_Big");
    reporter.RatioOfMedians("no index, +memo / raw ORDER BY, 100k", "BM_UnindexedMemo_Mid",
                            "BM_UnindexedMemoRaw_Mid");
    reporter.RatioOfMedians("no index, +memo / raw ORDER BY, big", "BM_UnindexedMemo_Big",
                            "BM_UnindexedMemoRaw_Big");
    reporter.RatioOfMedians("query to end, SELECT * / QSqlQuery", "BM_Query_Star",
                            "BM_QSqlQuery_Star");
    reporter.RatioOfMedians("query to end, DISTINCT / QSqlQuery", "BM_Query_Distinct",
                            "BM_QSqlQuery_Distinct");
    std::printf("\n");
    reporter.RatioOfMedians("first record: SELECT * / table First", "BM_First_Query",
                            "BM_First_Table");
    reporter.RatioOfMedians("count after scroll: big / 1,000 rows", "BM_CountAfterScroll_Big",
                            "BM_CountAfterScroll_Small");
    reporter.RatioOfMedians("Last+999 Prior: big / 1,000 rows", "BM_LastPrior_Big",
                            "BM_LastPrior_Small");
    const auto& c = reporter.counters;
    for (const char* kind : {"walk", "star", "distinct", "model"}) {
        const auto s = c.find("BM_PeakMemory/iterations:1/" + std::string(kind) + "_small_MB"),
                   b = c.find("BM_PeakMemory/iterations:1/" + std::string(kind) + "_big_MB");
        if (s != c.end() && b != c.end())
            std::printf("peak memory of %-10s big %9.1f MB vs 1,000 rows %9.1f MB  difference "
                        "%.1f MB\n",
                        kind, b->second, s->second, b->second - s->second);
    }
    benchmark::Shutdown();
    return 0;
}
