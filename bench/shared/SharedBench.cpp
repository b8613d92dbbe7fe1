// A table several users share, as a shown form follows it (AutoRefresh).
//
// Idle:    the process's CPU time while a shown form (a grid, an edit with the focus and its
//          caret blinking, a navigator) waits with nothing changing, for some seconds, with
//          AutoRefresh on against the same form with it off: what following other users costs
//          while nobody changes anything. Table files on this machine (the file system's
//          reports of their changes wake the form), the same asked at each idle turn as on a
//          network share (polled), and the server (its notices wake the form). Checked: the
//          polled turns ran, and no turn ran otherwise.
// Latency: on the server, from another connection's commit of a change to the grid showing it,
//          isolated changes (each after the previous one shows, with a pause beyond the idle
//          interval), against a plain libpq program's LISTEN round trip: a NOTIFY committed on
//          one connection until the listening connection, waiting on its socket, holds it.
//
// Needs the server that VYN_PG_SOCKET names for the server's cases (scripts/run-bench.sh
// starts one); without it they are skipped. Medians of interleaved repetitions with their
// ranges, wall and CPU time. VYN_BENCH_SMOKE=1 shortens the waits.

#include "bench/support/RatioReporter.h"
#include "platform/db/AutoRefresh.h"
#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sys/select.h>

using namespace vyn;
using namespace vyn::bench;

namespace {

const QString kSchema = QStringLiteral("vyn_bench_shared");
constexpr int Rows = 50;

// How long the idle form waits per repetition.
int IdleMs()
{
    return Smoke() ? 600 : 5000;
}

int Changes()
{
    return Smoke() ? 2 : 20;
}

// Longer than the idle interval: each change arrives at a quiet form.
constexpr int PauseMs = 300;

QString Socket()
{
    return QString::fromLocal8Bit(qgetenv("VYN_PG_SOCKET"));
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// People: Id, Name; Rows records, made once per engine.
void MakePeople(const QString& Database)
{
    TTable t(nullptr);
    t.SetDatabaseName(Database);
    t.SetTableName(QStringLiteral("People"));
    t.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    t.FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
    t.CreateTable();
    t.Open();
    for (int i = 0; i < Rows; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Name %1").arg(i));
        t.Post();
    }
}

bool ServerSetUp()
{
    static const bool ready = [] {
        if (Socket().isEmpty())
            return false;
        Session->SetConfigMode(TConfigMode{cfmSession});
        TStringList params;
        params.Add(QStringLiteral("SERVER NAME=") + Socket());
        params.Add(QStringLiteral("USER NAME=vyn"));
        params.Add(QStringLiteral("DATABASE NAME=postgres"));
        Session->AddAlias(QStringLiteral("PgAdmin"), QStringLiteral("POSTGRESQL"), &params);
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("PgAdmin"));
        q.SQL()->SetText(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(kSchema));
        q.ExecSQL();
        q.SQL()->SetText(QStringLiteral("CREATE SCHEMA %1").arg(kSchema));
        q.ExecSQL();
        params.Add(QStringLiteral("SCHEMA NAME=") + kSchema);
        Session->AddAlias(QStringLiteral("PgShared"), QStringLiteral("POSTGRESQL"), &params);
        MakePeople(QStringLiteral("PgShared"));
        return true;
    }();
    return ready;
}

QString FilesDatabase()
{
    static const bool made = (MakePeople(Folder().path()), true);
    (void)made;
    return Folder().path();
}

// A shown form on People: a grid, an edit with the focus, a navigator.
struct PeopleForm
{
    PeopleForm(const QString& Database, bool AutoRefresh)
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 420, 300);
        table = new TTable(form.get());
        table->SetDatabaseName(Database);
        table->SetTableName(QStringLiteral("People"));
        table->SetAutoRefresh(AutoRefresh);
        auto* source = new TDataSource(form.get());
        source->SetDataSet(table);
        grid = new TDBGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(8, 8, 400, 180);
        grid->SetDataSource(source);
        grid->SetReadOnly(true);
        edit = new TDBEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(8, 196, 200, 24);
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("Name"));
        auto* navigator = new TDBNavigator(form.get());
        navigator->SetParent(form.get());
        navigator->SetBounds(8, 228, 240, 25);
        navigator->SetDataSource(source);
        table->Open();
        form->Show();
        form->Widget()->activateWindow();
        edit->SetFocus();
        RunFor(300); // settled: painted, the first turns run
    }
    QString FirstName() const { return grid->CellText(0, 1); }

    static void RunFor(int Ms)
    {
        QEventLoop loop;
        QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    std::unique_ptr<TForm> form;
    TTable* table = nullptr;
    TDBGrid* grid = nullptr;
    TDBEdit* edit = nullptr;
};

// Polled: table files asked at every idle turn, as on a network share whose changes the file
// system does not report (VYN_AUTOREFRESH_POLL); otherwise a local file wakes a turn only when
// the file system reports a change of it.
void Idle(benchmark::State& state, bool server, bool autoRefresh, bool polled = false)
{
    if (polled)
        qputenv("VYN_AUTOREFRESH_POLL", "1");
    const auto unpoll = qScopeGuard([] { qunsetenv("VYN_AUTOREFRESH_POLL"); });
    if (server && !ServerSetUp()) {
        state.SkipWithError("no server: VYN_PG_SOCKET is not set");
        return;
    }
    const QString database = server ? QStringLiteral("PgShared") : FilesDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<PeopleForm>(database, autoRefresh);
        const int turns = Application->IdleTurns();
        state.ResumeTiming();
        PeopleForm::RunFor(IdleMs());
        state.PauseTiming();
        // Polled files: a turn at least every 600 ms with AutoRefresh, none without; local
        // files and the server: none while nothing changes.
        const int ran = Application->IdleTurns() - turns;
        const int expected = autoRefresh && polled ? IdleMs() / 600 : 0;
        const bool watching = TAutoRefresh::Watching();
        form.reset();
        if (autoRefresh != watching || ran < expected * 8 / 10 || (expected == 0 && ran > 0)) {
            std::fprintf(stderr, "idle turns: %d ran, %d expected, watching %d\n", ran, expected,
                         int(watching));
            state.SkipWithError("the idle turns are not what the case names");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_IdleFiles_On(benchmark::State& state)
{
    Idle(state, false, true);
}
void BM_IdleFiles_Off(benchmark::State& state)
{
    Idle(state, false, false);
}
void BM_IdleFilesPolled_On(benchmark::State& state)
{
    Idle(state, false, true, true);
}
void BM_IdleServer_On(benchmark::State& state)
{
    Idle(state, true, true);
}
void BM_IdleServer_Off(benchmark::State& state)
{
    Idle(state, true, false);
}

// Another user's connection, plain libpq, in the benchmark's schema.
struct RawConnection
{
    RawConnection()
    {
        const QByteArray info =
            QStringLiteral("host=%1 dbname=postgres user=vyn").arg(Socket()).toUtf8();
        conn = PQconnectdb(info.constData());
        Exec(QStringLiteral("SET search_path TO %1").arg(kSchema));
    }
    ~RawConnection() { PQfinish(conn); }
    bool Exec(const QString& sql) const
    {
        PGresult* r = PQexec(conn, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    PGconn* conn = nullptr;
};

double NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Each change: the other user renames the first record; the time until the grid shows it.
void BM_LatencyServer_Grid(benchmark::State& state)
{
    if (!ServerSetUp()) {
        state.SkipWithError("no server: VYN_PG_SOCKET is not set");
        return;
    }
    RawConnection other;
    static int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PeopleForm form(QStringLiteral("PgShared"), true);
        double total = 0;
        bool shown = true;
        for (int i = 0; i < Changes() && shown; ++i) {
            PeopleForm::RunFor(PauseMs);
            const QString name = QStringLiteral("Changed %1").arg(++serial);
            state.ResumeTiming();
            other.Exec(
                QStringLiteral("UPDATE \"People\" SET \"Name\" = '%1' WHERE \"Id\" = 1").arg(name));
            const double committed = NowMs();
            while (form.FirstName() != name && NowMs() - committed < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            total += NowMs() - committed;
            state.PauseTiming();
            shown = form.FirstName() == name;
        }
        if (!shown) {
            state.SkipWithError("the grid did not show the change");
            break;
        }
        state.SetIterationTime(total / 1000);
        state.ResumeTiming();
    }
}

// The same with plain libpq: a NOTIFY committed, awaited on the listening connection's socket.
void BM_LatencyServer_RawListen(benchmark::State& state)
{
    if (!ServerSetUp()) {
        state.SkipWithError("no server: VYN_PG_SOCKET is not set");
        return;
    }
    RawConnection listener, other;
    listener.Exec(QStringLiteral("LISTEN bench_channel"));
    for (auto _ : state) {
        double total = 0;
        bool heard = true;
        for (int i = 0; i < Changes() && heard; ++i) {
            state.PauseTiming();
            QThread::msleep(PauseMs);
            state.ResumeTiming();
            other.Exec(QStringLiteral("NOTIFY bench_channel, '%1'").arg(i));
            const double committed = NowMs();
            heard = false;
            while (!heard && NowMs() - committed < 5000) {
                const int fd = PQsocket(listener.conn);
                fd_set set;
                FD_ZERO(&set);
                FD_SET(fd, &set);
                timeval wait{5, 0};
                select(fd + 1, &set, nullptr, nullptr, &wait);
                PQconsumeInput(listener.conn);
                while (PGnotify* n = PQnotifies(listener.conn)) {
                    heard = heard || QByteArray(n->extra) == QByteArray::number(i);
                    PQfreemem(n);
                }
            }
            total += NowMs() - committed;
        }
        if (!heard) {
            state.SkipWithError("the notice did not come");
            break;
        }
        state.SetIterationTime(total / 1000);
    }
}

} // namespace

BENCHMARK(BM_IdleFiles_On)->Apply(Timed);
BENCHMARK(BM_IdleFiles_Off)->Apply(Timed);
BENCHMARK(BM_IdleFilesPolled_On)->Apply(Timed);
BENCHMARK(BM_IdleServer_On)->Apply(Timed);
BENCHMARK(BM_IdleServer_Off)->Apply(Timed);
BENCHMARK(BM_LatencyServer_Grid)->Apply(Timed)->UseManualTime();
BENCHMARK(BM_LatencyServer_RawListen)->Apply(Timed)->UseManualTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    TApplication application;
    application.Initialize();
    InitializeInterleaved(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const double idle = IdleMs();
    reporter.RatioOfMedians("idle form, files: AutoRefresh on / off", "BM_IdleFiles_On",
                            "BM_IdleFiles_Off");
    reporter.RatioOfMedians("idle form, files polled: AutoRefresh on / off",
                            "BM_IdleFilesPolled_On", "BM_IdleFiles_Off");
    reporter.RatioOfMedians("idle form, server: AutoRefresh on / off", "BM_IdleServer_On",
                            "BM_IdleServer_Off");
    // Per cent of one core: CPU milliseconds over the milliseconds waited, times 100.
    for (const char* name : {"BM_IdleFiles_On", "BM_IdleFiles_Off", "BM_IdleFilesPolled_On",
                             "BM_IdleServer_On", "BM_IdleServer_Off"}) {
        const auto cpu = reporter.cpuRepeats.find(name);
        if (cpu == reporter.cpuRepeats.end() || cpu->second.empty())
            continue;
        const RatioReporter::Spread s = RatioReporter::SpreadOf(cpu->second, 100 / idle);
        std::printf("%-40s %9.3f [%.3f-%.3f] %% of one core\n", name, s.median, s.min, s.max);
    }
    reporter.RatioOfMedians("commit to grid (ms/change) / libpq LISTEN", "BM_LatencyServer_Grid",
                            "BM_LatencyServer_RawListen", 1.0 / Changes(), 1.0 / Changes());
    benchmark::Shutdown();
    return 0;
}
