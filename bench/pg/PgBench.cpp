// Tables on the PostgreSQL server: walking First..Eof over a large table of 1 KB memos against
// a plain libpq program reading the same rows through a server-side cursor in batches of 1,000;
// the same in an order no index serves (Name without regard to case), opened and walked to the
// end reading Id, Name and the memo, against the libpq cursor over the same ORDER BY, at
// 100,000 rows and at the big size;
// Last and 1,000 x Prior on a large and a small table; the peak memory of the walk at both sizes
// (one child process per size); and four client processes editing the same twenty records at
// once, with the sum checked.
//
// Needs the server that VYN_PG_SOCKET names (scripts/run-bench.sh starts one); without it the
// benchmark says so and does nothing. Five repetitions of each timed case, interleaved at random;
// medians with their ranges. VYN_BENCH_SMOKE=1 shrinks the tables so the run takes seconds.

#include "bench/support/PeakMemory.h"
#include "bench/support/RatioReporter.h"
#include "platform/db/DBTables.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

using namespace vyn;
using namespace vyn::bench;

namespace {

const QString kSchema = QStringLiteral("vyn_bench");

int BigRows()
{
    return Smoke() ? 2000 : 1000000;
}

int MidRows()
{
    return Smoke() ? 1000 : 100000;
}

constexpr int SmallRows = 1000;

int HotCycles()
{
    return Smoke() ? 20 : 500;
}

constexpr int HotRecords = 20;
constexpr int HotWorkers = 4;

QString Socket()
{
    return QString::fromLocal8Bit(qgetenv("VYN_PG_SOCKET"));
}

void AddAliases()
{
    Session->SetConfigMode(TConfigMode{cfmSession});
    TStringList admin;
    admin.Add(QStringLiteral("SERVER NAME=") + Socket());
    admin.Add(QStringLiteral("USER NAME=vyn"));
    admin.Add(QStringLiteral("DATABASE NAME=postgres"));
    Session->AddAlias(QStringLiteral("PgAdmin"), QStringLiteral("POSTGRESQL"), &admin);
    TStringList bench;
    bench.Assign(&admin);
    bench.Add(QStringLiteral("SCHEMA NAME=") + kSchema);
    Session->AddAlias(QStringLiteral("PgBench"), QStringLiteral("POSTGRESQL"), &bench);
}

int Run(const QString& sql, const QString& alias = QStringLiteral("PgBench"))
{
    TQuery q(nullptr);
    q.SetDatabaseName(alias);
    q.SQL()->SetText(sql);
    return q.ExecSQL();
}

QString WalkTable(int rows)
{
    return QStringLiteral("Walk%1").arg(rows);
}

// Id and a memo of 1 KB per record, made once through the dataset layer and kept.
void EnsureWalkTable(int rows)
{
    TTable t(nullptr);
    t.SetDatabaseName(QStringLiteral("PgBench"));
    t.SetTableName(WalkTable(rows));
    if (t.Exists()) {
        t.Open();
        if (t.RecordCount() == rows)
            return;
        t.Close();
    }
    t.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    t.FieldDefs().Add(QStringLiteral("Memo"), ftMemo);
    t.CreateTable();
    TQuery fill(nullptr);
    fill.SetDatabaseName(QStringLiteral("PgBench"));
    fill.SQL()->SetText(QStringLiteral("INSERT INTO %1 (Memo) SELECT repeat(md5(g::text), 32) "
                                       "FROM generate_series(1, :Rows) g")
                            .arg(WalkTable(rows)));
    fill.ParamByName(QStringLiteral("Rows")).SetAsInteger(rows);
    fill.ExecSQL();
    Run(QStringLiteral("VACUUM ANALYZE %1").arg(WalkTable(rows)));
}

QString NamedTable(int rows)
{
    return QStringLiteral("Named%1").arg(rows);
}

// Id, a name (numbered so that their order differs from Id's, without an index) and a memo of
// 1 KB per record, made once and kept.
void EnsureNamedTable(int rows)
{
    TTable t(nullptr);
    t.SetDatabaseName(QStringLiteral("PgBench"));
    t.SetTableName(NamedTable(rows));
    if (t.Exists()) {
        t.Open();
        if (t.RecordCount() == rows)
            return;
        t.Close();
    }
    t.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    t.FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
    t.FieldDefs().Add(QStringLiteral("Memo"), ftMemo);
    t.CreateTable();
    TQuery fill(nullptr);
    fill.SetDatabaseName(QStringLiteral("PgBench"));
    fill.SQL()->SetText(QStringLiteral("INSERT INTO %1 (Name, Memo) SELECT 'Person ' || "
                                       "((g * 7919) % :Rows), repeat(md5(g::text), 32) "
                                       "FROM generate_series(1, :Rows) g")
                            .arg(NamedTable(rows)));
    fill.ParamByName(QStringLiteral("Rows")).SetAsInteger(rows);
    fill.ExecSQL();
    Run(QStringLiteral("VACUUM ANALYZE %1").arg(NamedTable(rows)));
}

// What an ordered walk read: records, bytes, and whether the names came in order.
struct Read
{
    qint64 rows = 0, bytes = 0;
    bool ordered = true;
    QByteArray last;

    void Add(qint64 id, const QByteArray& name, qint64 memo)
    {
        ++rows;
        bytes += id + memo;
        ordered = ordered && last.toLower() <= name.toLower();
        last = name;
    }
};

void CheckRead(benchmark::State& state, const Read& r, int rows)
{
    if (r.rows != rows || r.bytes < qint64(rows) * 1024)
        state.SkipWithError("the walk missed records");
    if (!r.ordered)
        state.SkipWithError("records out of order");
}

void UnindexedVyn(benchmark::State& state, int rows)
{
    for (auto _ : state) {
        TTable t(nullptr);
        t.SetDatabaseName(QStringLiteral("PgBench"));
        t.SetTableName(NamedTable(rows));
        t.SetIndexFieldNames(QStringLiteral("Name:N"));
        t.Open();
        TField* id = t.FieldByName(QStringLiteral("Id"));
        TField* name = t.FieldByName(QStringLiteral("Name"));
        TField* memo = t.FieldByName(QStringLiteral("Memo"));
        Read r;
        for (t.First(); !t.Eof(); t.Next())
            r.Add(id->AsInteger(), name->AsString().toUtf8(), memo->AsBytes().size());
        CheckRead(state, r, rows);
    }
}

// A libpq program's walk in the same order: a cursor over one ORDER BY, 1,000 rows a fetch.
void UnindexedLibpq(benchmark::State& state, int rows)
{
    const QByteArray info =
        QStringLiteral("host=%1 user=vyn dbname=postgres").arg(Socket()).toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    const QByteArray declare =
        QStringLiteral("DECLARE c NO SCROLL CURSOR FOR SELECT \"Id\", \"Name\", \"Memo\" FROM "
                       "%1.\"%2\" ORDER BY lower(\"Name\"), \"Id\"")
            .arg(kSchema, NamedTable(rows))
            .toUtf8();
    for (auto _ : state) {
        Read r;
        PQclear(PQexec(c, "BEGIN"));
        PQclear(PQexec(c, declare.constData()));
        for (;;) {
            PGresult* res = PQexec(c, "FETCH 1000 FROM c");
            const int n = PQntuples(res);
            for (int i = 0; i < n; ++i)
                r.Add(QByteArray(PQgetvalue(res, i, 0)).toLongLong(),
                      QByteArray(PQgetvalue(res, i, 1), PQgetlength(res, i, 1)),
                      QByteArray(PQgetvalue(res, i, 2), PQgetlength(res, i, 2)).size());
            PQclear(res);
            if (n == 0)
                break;
        }
        PQclear(PQexec(c, "COMMIT"));
        CheckRead(state, r, rows);
    }
    PQfinish(c);
}

void BM_Unindexed_Vyn_Mid(benchmark::State& state)
{
    UnindexedVyn(state, MidRows());
}
void BM_Unindexed_Libpq_Mid(benchmark::State& state)
{
    UnindexedLibpq(state, MidRows());
}
void BM_Unindexed_Vyn_Big(benchmark::State& state)
{
    UnindexedVyn(state, BigRows());
}
void BM_Unindexed_Libpq_Big(benchmark::State& state)
{
    UnindexedLibpq(state, BigRows());
}

// First..Eof, reading each memo; the bytes read.
qint64 Walk(int rows)
{
    TTable t(nullptr);
    t.SetDatabaseName(QStringLiteral("PgBench"));
    t.SetTableName(WalkTable(rows));
    t.Open();
    TField* memo = t.FieldByName(QStringLiteral("Memo"));
    qint64 bytes = 0;
    for (t.First(); !t.Eof(); t.Next())
        bytes += memo->AsBytes().size();
    return bytes;
}

void BM_Walk_Vyn(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = Walk(BigRows());
    if (bytes != qint64(BigRows()) * 1024)
        state.SkipWithError("the walk missed records");
}

void BM_Walk_Libpq(benchmark::State& state)
{
    const QByteArray info =
        QStringLiteral("host=%1 user=vyn dbname=postgres").arg(Socket()).toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    const QByteArray declare = QStringLiteral("DECLARE c NO SCROLL CURSOR FOR SELECT \"Id\", "
                                              "\"Memo\" FROM %1.\"%2\" ORDER BY \"Id\"")
                                   .arg(kSchema, WalkTable(BigRows()))
                                   .toUtf8();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        PQclear(PQexec(c, "BEGIN"));
        PQclear(PQexec(c, declare.constData()));
        for (;;) {
            PGresult* r = PQexec(c, "FETCH 1000 FROM c");
            const int n = PQntuples(r);
            for (int i = 0; i < n; ++i)
                bytes += QByteArray(PQgetvalue(r, i, 1), PQgetlength(r, i, 1)).size();
            PQclear(r);
            if (n == 0)
                break;
        }
        PQclear(PQexec(c, "COMMIT"));
    }
    PQfinish(c);
    if (bytes != qint64(BigRows()) * 1024)
        state.SkipWithError("the walk missed records");
}

void LastPrior(benchmark::State& state, int rows)
{
    TTable t(nullptr);
    t.SetDatabaseName(QStringLiteral("PgBench"));
    t.SetTableName(WalkTable(rows));
    t.Open();
    for (auto _ : state) {
        t.Last();
        for (int i = 0; i < 1000; ++i)
            t.Prior();
    }
}

void BM_LastPrior_Big(benchmark::State& state)
{
    LastPrior(state, BigRows());
}

void BM_LastPrior_Small(benchmark::State& state)
{
    LastPrior(state, SmallRows);
}

int ChildWalk(int rows)
{
    const qint64 bytes = Walk(rows);
    std::printf("%ld\n", PeakKb());
    return bytes == qint64(rows) * 1024 ? 0 : 1;
}

void BM_PeakMemory(benchmark::State& state)
{
    long smallKb = 0, bigKb = 0;
    for (auto _ : state) {
        smallKb = ChildPeakKb(SmallRows);
        bigKb = ChildPeakKb(BigRows());
    }
    state.counters["small_peak_MB"] = double(smallKb) / 1024;
    state.counters["big_peak_MB"] = double(bigKb) / 1024;
}

// One client: edit-post cycles on the hot records, each adding 1 to a record's count; a
// conflict or a lock wait that gives up is retried after reading the record again. Prints the
// conflicts it met.
int ChildHot(int worker)
{
    TTable t(nullptr);
    t.SetDatabaseName(QStringLiteral("PgBench"));
    t.SetTableName(QStringLiteral("Hot"));
    t.Open();
    TField* count = t.FieldByName(QStringLiteral("Count"));
    int conflicts = 0;
    for (int i = 0; i < HotCycles(); ++i) {
        const int record = (i * 7 + worker * 5) % HotRecords + 1;
        for (;;) {
            t.Refresh();
            if (!t.Locate(QStringLiteral("Id"), {Variant(record)}))
                return 2;
            try {
                t.Edit();
                count->SetAsInteger(count->AsInteger() + 1);
                t.Post();
                break;
            } catch (const EDatabaseError& e) {
                t.Cancel();
                if (e.Kind() != dekConflict && e.Kind() != dekLocked)
                    return 3;
                ++conflicts;
            }
        }
    }
    std::printf("%d\n", conflicts);
    return 0;
}

void BM_HotEdits(benchmark::State& state)
{
    TTable t(nullptr);
    t.SetDatabaseName(QStringLiteral("PgBench"));
    t.SetTableName(QStringLiteral("Hot"));
    t.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    t.FieldDefs().Add(QStringLiteral("Count"), ftInteger);
    long conflicts = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        t.Close();
        t.CreateTable();
        t.Open();
        for (int i = 0; i < HotRecords; ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("Count"))->SetAsInteger(0);
            t.Post();
        }
        state.ResumeTiming();
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 0; w < HotWorkers; ++w) {
            workers.push_back(std::make_unique<QProcess>());
            workers.back()->start(QCoreApplication::applicationFilePath(),
                                  {QStringLiteral("--child-hot"), QString::number(w)});
        }
        for (auto& w : workers) {
            w->waitForFinished(-1);
            ok = ok && w->exitCode() == 0;
            conflicts += w->readAllStandardOutput().trimmed().toLong();
        }
    }
    TQuery sum(nullptr);
    sum.SetDatabaseName(QStringLiteral("PgBench"));
    sum.SQL()->SetText(QStringLiteral("SELECT sum(Count) AS Total FROM Hot"));
    sum.Open();
    const int total = sum.FieldByName(QStringLiteral("Total"))->AsInteger();
    state.counters["sum"] = total;
    state.counters["expected"] = HotWorkers * HotCycles();
    state.counters["conflicts"] = double(conflicts);
    if (!ok || total != HotWorkers * HotCycles())
        state.SkipWithError("an update was lost or doubled, or a client failed");
}

BENCHMARK(BM_Walk_Vyn)->Apply(Timed);
BENCHMARK(BM_Walk_Libpq)->Apply(Timed);
BENCHMARK(BM_LastPrior_Big)->Apply(Timed);
BENCHMARK(BM_LastPrior_Small)->Apply(Timed);
BENCHMARK(BM_Unindexed_Vyn_Mid)->Apply(Timed);
BENCHMARK(BM_Unindexed_Libpq_Mid)->Apply(Timed);
BENCHMARK(BM_Unindexed_Vyn_Big)->Apply(Timed);
BENCHMARK(BM_Unindexed_Libpq_Big)->Apply(Timed);
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HotEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (Socket().isEmpty()) {
        std::printf("Skipped: no PostgreSQL server (VYN_PG_SOCKET is not set; "
                    "scripts/run-bench.sh starts one)\n");
        return 0;
    }
    AddAliases();
    if (argc == 3 && QByteArray(argv[1]) == "--child-walk")
        return ChildWalk(QByteArray(argv[2]).toInt());
    if (argc == 3 && QByteArray(argv[1]) == "--child-hot")
        return ChildHot(QByteArray(argv[2]).toInt());
    Run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(kSchema), QStringLiteral("PgAdmin"));
    EnsureWalkTable(SmallRows);
    EnsureWalkTable(BigRows());
    EnsureNamedTable(MidRows());
    EnsureNamedTable(BigRows());
    InitializeInterleaved(argc, argv);
    std::printf("%d records of a 1 KB memo to walk\n", BigRows());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians in ms [range] of the repetitions:\n");
    reporter.RatioOfMedians("First..Eof: ours / libpq cursor", "BM_Walk_Vyn", "BM_Walk_Libpq");
    reporter.RatioOfMedians("Last + 1,000 x Prior: big / 1,000", "BM_LastPrior_Big",
                            "BM_LastPrior_Small");
    // CPU time is this process's only: the server's work is not in it.
    reporter.RatioOfMedians("no index / libpq ORDER BY, 100k", "BM_Unindexed_Vyn_Mid",
                            "BM_Unindexed_Libpq_Mid");
    reporter.RatioOfMedians("no index / libpq ORDER BY, big", "BM_Unindexed_Vyn_Big",
                            "BM_Unindexed_Libpq_Big");
    const auto& c = reporter.counters;
    const auto s = c.find("BM_PeakMemory/iterations:1/small_peak_MB"),
               b = c.find("BM_PeakMemory/iterations:1/big_peak_MB");
    if (s != c.end() && b != c.end())
        std::printf("%-40s %9.1f vs %9.1f MB  difference %.1f MB\n",
                    "peak memory of the walk: big vs 1,000", b->second, s->second,
                    b->second - s->second);
    benchmark::Shutdown();
    TSessionRef::Free();
    return 0;
}
