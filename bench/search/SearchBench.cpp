// Searching across records as the user sees it: a global find of a text that no record holds,
// from the cursor, in a data-aware rich edit on a shown form with a grid and a navigator on the
// same table, against the floor (one SQLite statement stepping the memos, each turned into plain
// text by the codec and searched) and against loading each record into a shown QTextEdit and
// searching it there. Then an unasked Replace All over records holding one occurrence each,
// against one UPDATE with replace() on the raw memos (a floor, not the same work), and the peak
// memory of the walk at two table sizes, one child process per size.
//
// The search index: global finds of an absent word and of a word in ten records (every
// occurrence, by "search next") with the index, against a program on SQLite alone (the FTS5
// query, then the candidates' plain text searched) and against the walk of an unindexed copy;
// a thousand successive finds of a word every record holds, index on and off; Replace All on
// disk against the same in /dev/shm; a thousand single-record posts with the index and without;
// the index's build time and size.
//
// Five repetitions of each case, interleaved at random; medians with their ranges.
// VYN_BENCH_SMOKE=1 shrinks the tables so the run takes seconds.

#include "bench/support/PeakMemory.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/RichRecords.h"
#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "richedit/VynRich.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextDocument>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace vyn;
using namespace vyn::bench;

namespace {

const QString kAbsent = QStringLiteral("no such words");

// VYN_BENCH_SEARCH_ROWS=1000000 for the million.
int WalkRows()
{
    if (Smoke())
        return 2000;
    const int rows = qEnvironmentVariableIntValue("VYN_BENCH_SEARCH_ROWS");
    return rows > 0 ? rows : 100000;
}

int SmallRows()
{
    return 1000;
}

// Five repetitions for the figures, one for a smoke run.
int ReplaceRows()
{
    return Smoke() ? 500 : 10000;
}

// QTextEdit loads records a hundred times slower: a tenth of the table, reported per record.
int QtRows()
{
    return std::min(WalkRows(), 10000);
}

QString DataDir()
{
    const QString dir =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-data"));
    QDir().mkpath(dir);
    return dir;
}

QString TablePath(const QString& name)
{
    return QDir(DataDir()).filePath(name + QStringLiteral(".DB"));
}

// A table of memos of about 1 KB of RTF each (the generated records, repeated), made once and
// kept. With `marked`, every memo holds the word "zebra" once; each user of a marked table
// names its own copy (`copy`), as each turns the words over in its own rhythm.
QString EnsureTable(int rows, bool marked, const char* copy = "")
{
    const QString name =
        QStringLiteral("%1%2%3").arg(marked ? "Marked" : "Notes").arg(rows).arg(copy);
    const QString path = TablePath(name);
    const QString done = path + QStringLiteral(".ok");
    if (QFile::exists(done))
        return name;
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE \"People\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "\"Name\" VARCHAR(40), \"Rich\" MEMO)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"People\" (\"Name\", \"Rich\") VALUES (?, ?)", -1, &st,
                       nullptr);
    for (int i = 0; i < rows; ++i) {
        const QByteArray person = "Person " + QByteArray::number(i);
        QByteArray memo = Data().rtf[size_t(i % kRecords)];
        if (marked)
            memo.insert(memo.lastIndexOf("\\par"), " zebra");
        sqlite3_bind_text(st, 1, person.constData(), int(person.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, memo.constData(), int(memo.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile f(done);
    f.open(QIODevice::WriteOnly);
    return name;
}

// The form the user searches on: grid, navigator and the rich edit on one table.
struct SearchForm
{
    explicit SearchForm(const QString& table)
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 640, 520);
        Table = new TTable(form.get());
        Table->SetDatabaseName(DataDir());
        Table->SetTableName(table);
        source = new TDataSource(form.get());
        source->SetDataSet(Table);
        auto* grid = new TDBGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 620, 180);
        grid->SetDataSource(source);
        auto* navigator = new TDBNavigator(form.get());
        navigator->SetParent(form.get());
        navigator->SetBounds(0, 184, 240, 25);
        navigator->SetDataSource(source);
        Edit = new TVynDBRichEdit(form.get());
        Edit->SetParent(form.get());
        Edit->SetBounds(0, 212, 620, 280);
        Edit->SetDataSource(source);
        Edit->SetDataField(QStringLiteral("Rich"));
        Edit->SetSearchGlobal(true);
        Table->Open();
        form->Show();
        QApplication::processEvents();
    }
    std::unique_ptr<TForm> form;
    TTable* Table;
    TDataSource* source;
    TVynDBRichEdit* Edit;
};

// Made on first use, gone before the application ends.
std::unique_ptr<SearchForm> g_walkForm, g_replaceForm;
std::unique_ptr<QTextEdit> g_editor;

// The user's search: global, from the cursor (so the selection of every record is read).
int Walk(SearchForm& f)
{
    f.Table->First();
    QApplication::processEvents();
    return FindInRecords(f.Edit, kAbsent, {}, ssGlobal, true, false, false);
}

void BM_Find_DBRichEdit(benchmark::State& state)
{
    if (!g_walkForm)
        g_walkForm = std::make_unique<SearchForm>(EnsureTable(WalkRows(), false));
    for (auto _ : state)
        if (Walk(*g_walkForm) != -1)
            state.SkipWithError("found the absent text");
    state.SetItemsProcessed(state.iterations() * WalkRows());
}

void BM_Find_PlainTextFloor(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(TablePath(EnsureTable(WalkRows(), false)));
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT \"Rich\" FROM \"People\" ORDER BY rowid", -1, &st, nullptr);
        int found = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray rich(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                  sqlite3_column_bytes(st, 0));
            found += RtfPlainText(rich).indexOf(kAbsent, 0, Qt::CaseInsensitive) >= 0;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * WalkRows());
}

// The same memos as HTML (QTextEdit reads no RTF) loaded into a shown QTextEdit and searched.
void BM_Find_QTextEdit(benchmark::State& state)
{
    if (!g_editor) {
        g_editor = std::make_unique<QTextEdit>();
        g_editor->resize(620, 280);
        g_editor->show();
        QApplication::processEvents();
    }
    QTextEdit* editor = g_editor.get();
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < QtRows(); ++i) {
            editor->setHtml(Data().html[size_t(i % kRecords)]);
            found += !editor->document()->find(kAbsent).isNull();
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * QtRows());
}

// Replace All without asking, as the user runs it: the search dialog's Replace All button,
// global, no prompt (its writes grouped into transactions). Each run turns the words over:
// zebra to yak, or back when an earlier run (of any process) left yak. How many records hold
// the new word afterwards, counted after the timed part by the caller.
void ReplaceAllByDialog(SearchForm& f)
{
    f.Table->First();
    const bool back = f.Edit->FindText(QStringLiteral("zebra"), 0, -1, {}) < 0;
    const QString from = back ? QStringLiteral("yak") : QStringLiteral("zebra");
    const QString to = back ? QStringLiteral("zebra") : QStringLiteral("yak");
    TScriptedModalDriver driver;
    driver.Then([&](TCustomForm* form) {
        auto* s = static_cast<TRichEditSearch*>(form);
        s->ComboBoxFind->SetText(from);
        s->ComboBoxReplace->SetText(to);
        s->RadioButtonGlobal->SetChecked(true);
        s->CheckBoxPrompt->SetChecked(false);
        ClickControl(s->BtnReplaceAll);
        return mrNone;
    });
    RichEditSearchDialog()->Execute(true, f.Edit);
    if (!driver.Unexpected().isEmpty())
        std::fprintf(stderr, "unexpected window: %s\n",
                     driver.Unexpected().join(QStringLiteral(", ")).toUtf8().constData());
}

// The records whose stored memo holds the word, read straight from the file.
int Holding(const QString& path, const char* word)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM \"People\" WHERE instr(\"Rich\", ?) > 0", -1,
                       &st, nullptr);
    sqlite3_bind_text(st, 1, word, -1, SQLITE_STATIC);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Every record holds exactly one of the two words: the run replaced each.
bool TurnedOver(const QString& path)
{
    const int zebra = Holding(path, "zebra"), yak = Holding(path, "yak");
    return (zebra == ReplaceRows() && yak == 0) || (yak == ReplaceRows() && zebra == 0);
}

void BM_ReplaceAll_DBRichEdit(benchmark::State& state)
{
    const QString name = EnsureTable(ReplaceRows(), true);
    if (!g_replaceForm)
        g_replaceForm = std::make_unique<SearchForm>(name);
    SearchForm& f = *g_replaceForm;
    for (auto _ : state) {
        ReplaceAllByDialog(f);
        state.PauseTiming();
        if (!TurnedOver(TablePath(name))) {
            state.SkipWithError("not every record was replaced once");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ReplaceRows());
}

void BM_ReplaceAll_UpdateFloor(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(TablePath(EnsureTable(ReplaceRows(), true, "Raw")));
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        // Whichever word the memos hold now is turned over, in one statement.
        sqlite3_exec(db,
                     "UPDATE \"People\" SET \"Rich\" = CASE WHEN instr(\"Rich\", 'zebra') > 0 "
                     "THEN replace(\"Rich\", 'zebra', 'yak') "
                     "ELSE replace(\"Rich\", 'yak', 'zebra') END",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * ReplaceRows());
}

// --- The search index -----------------------------------------------------------------------
//
// The walk's table copied twice: with the search index on the memo, and without (the walk).
// Ten records (spread over the table) hold the rare word; every record of the marked copies
// holds "zebra".

const QString kRare = QStringLiteral("quokka");
constexpr int kRareCount = 10;

double g_buildSeconds = 0;

// A copy of a table with the rare word in ten records; the index on when asked, then made (its
// build timed).
QString EnsureCopy(const QString& from, const QString& name, bool indexed, bool rare,
                   const QString& folder = DataDir())
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".DB"));
    const QString done = path + QStringLiteral(".ok");
    if (QFile::exists(done)) {
        QFile f(done);
        f.open(QIODevice::ReadOnly);
        if (indexed && rare)
            g_buildSeconds = f.readAll().toDouble();
        return name;
    }
    QFile::remove(path);
    QFile::copy(TablePath(from), path);
    if (rare) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_int64 rows = 0;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT max(rowid) FROM \"People\"", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        for (int i = 0; i < kRareCount; ++i) {
            const sqlite3_int64 rowid = 1 + (rows - 1) * (2 * i + 1) / (2 * kRareCount);
            sqlite3_prepare_v2(db, "SELECT \"Rich\" FROM \"People\" WHERE rowid=?", -1, &st,
                               nullptr);
            sqlite3_bind_int64(st, 1, rowid);
            QByteArray memo;
            if (sqlite3_step(st) == SQLITE_ROW)
                memo = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                  sqlite3_column_bytes(st, 0));
            sqlite3_finalize(st);
            memo.insert(memo.lastIndexOf("\\par"), " quokka");
            sqlite3_prepare_v2(db, "UPDATE \"People\" SET \"Rich\"=? WHERE rowid=?", -1, &st,
                               nullptr);
            sqlite3_bind_blob(st, 1, memo.constData(), int(memo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, rowid);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    double seconds = 0;
    if (indexed) {
        TTable t(nullptr);
        t.SetDatabaseName(QDir(folder).absolutePath());
        t.SetTableName(name);
        t.SetSearchIndex(QStringLiteral("Rich"), true);
        t.Open();
        QElapsedTimer clock;
        clock.start();
        while (t.PrepareSearchIndex(QStringLiteral("Rich"), 1000) > 0) {
        }
        seconds = double(clock.nsecsElapsed()) / 1e9;
        if (rare)
            g_buildSeconds = seconds;
    }
    QFile f(done);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::number(seconds));
    return name;
}

QString IndexedTable()
{
    return EnsureCopy(EnsureTable(WalkRows(), false), QStringLiteral("Indexed%1").arg(WalkRows()),
                      true, true);
}

QString UnindexedTable()
{
    return EnsureCopy(EnsureTable(WalkRows(), false), QStringLiteral("Twin%1").arg(WalkRows()),
                      false, true);
}

std::unique_ptr<SearchForm> g_indexedForm, g_twinForm, g_everyOn, g_everyOff, g_shmForm;

SearchForm& Form(std::unique_ptr<SearchForm>& form, const QString& table)
{
    if (!form)
        form = std::make_unique<SearchForm>(table);
    return *form;
}

// The user's global find, then "search next" until nothing more is found: how many were found.
int FindAll(SearchForm& f, const QString& text)
{
    f.Table->First();
    QApplication::processEvents();
    int found = 0;
    for (int at = FindInRecords(f.Edit, text, {}, ssGlobal, false, false, false); at >= 0;
         at = FindInRecords(f.Edit, text, {}, ssFromCurrent, true, true, false))
        ++found;
    return found;
}

void FindAbsent(benchmark::State& state, std::unique_ptr<SearchForm>& form, const QString& table)
{
    SearchForm& f = Form(form, table);
    for (auto _ : state)
        if (FindAll(f, kAbsent) != 0)
            state.SkipWithError("found the absent text");
}

void FindRare(benchmark::State& state, std::unique_ptr<SearchForm>& form, const QString& table)
{
    SearchForm& f = Form(form, table);
    for (auto _ : state)
        if (FindAll(f, kRare) != kRareCount)
            state.SkipWithError("did not find the rare word ten times");
}

void BM_IndexAbsent_On(benchmark::State& state)
{
    FindAbsent(state, g_indexedForm, IndexedTable());
}
void BM_IndexAbsent_Off(benchmark::State& state)
{
    FindAbsent(state, g_twinForm, UnindexedTable());
}
void BM_IndexRare_On(benchmark::State& state)
{
    FindRare(state, g_indexedForm, IndexedTable());
}
void BM_IndexRare_Off(benchmark::State& state)
{
    FindRare(state, g_twinForm, UnindexedTable());
}

// A program on SQLite alone doing the same: the FTS5 trigram query on the folded text, then the
// candidates' memos turned into plain text by the codec and searched, as the editor searches.
int RawFtsFind(sqlite3* db, const QString& text)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"Rich\" FROM \"People\" WHERE rowid IN (SELECT rowid FROM "
                       "\"vyn$text\" WHERE c0 MATCH ?) ORDER BY rowid",
                       -1, &st, nullptr);
    const QByteArray phrase = ('"' + text.toCaseFolded() + '"').toUtf8();
    sqlite3_bind_text(st, 1, phrase.constData(), int(phrase.size()), SQLITE_TRANSIENT);
    int found = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray rich(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                              sqlite3_column_bytes(st, 0));
        found += RtfPlainText(rich).indexOf(text, 0, Qt::CaseInsensitive) >= 0;
    }
    sqlite3_finalize(st);
    return found;
}

void RawFts(benchmark::State& state, const QString& text, int expected)
{
    const QByteArray path = QFile::encodeName(TablePath(IndexedTable()));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state)
        if (RawFtsFind(db, text) != expected)
            state.SkipWithError("the raw query found something else");
    sqlite3_close(db);
}

void BM_IndexAbsent_Raw(benchmark::State& state)
{
    RawFts(state, kAbsent, 0);
}
void BM_IndexRare_Raw(benchmark::State& state)
{
    RawFts(state, kRare, kRareCount);
}

// A text every record holds: a thousand successive finds, each one record on.
int Everywhere()
{
    return std::min(ReplaceRows(), 1000);
}

// The record where the text is found for the nth time, by the plain text of each memo in the
// table's order (a record whose word the editor does not show, as in hidden text, is passed).
int NthHolder(const QString& table, const QString& text, int n)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(TablePath(table)).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"Rich\" FROM \"People\" ORDER BY \"Id\"", -1, &st, nullptr);
    int record = 0;
    while (n > 0 && sqlite3_step(st) == SQLITE_ROW) {
        ++record;
        const QByteArray rich(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                              sqlite3_column_bytes(st, 0));
        n -= RtfPlainText(rich).indexOf(text, 0, Qt::CaseInsensitive) >= 0 ? 1 : 0;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return record;
}

void FindEverywhere(benchmark::State& state, std::unique_ptr<SearchForm>& form, bool indexed)
{
    const QString table =
        EnsureCopy(EnsureTable(ReplaceRows(), true, "Find"),
                   QStringLiteral("Every%1%2").arg(indexed ? "On" : "Off").arg(ReplaceRows()),
                   indexed, false);
    SearchForm& f = Form(form, table);
    const int end = NthHolder(table, QStringLiteral("zebra"), Everywhere());
    for (auto _ : state) {
        f.Table->First();
        QApplication::processEvents();
        int found = 0;
        int at = FindInRecords(f.Edit, QStringLiteral("zebra"), {}, ssGlobal, false, false, false);
        while (at >= 0 && ++found < Everywhere())
            at = FindInRecords(f.Edit, QStringLiteral("zebra"), {}, ssFromCurrent, true, true,
                               false);
        if (found != Everywhere() || f.Table->RecNo() != end) {
            std::fprintf(stderr, "found %d, at record %d, not %d\n", found, f.Table->RecNo(), end);
            state.SkipWithError("not found in each record in turn");
            break;
        }
    }
}

void BM_IndexEverywhere_On(benchmark::State& state)
{
    FindEverywhere(state, g_everyOn, true);
}
void BM_IndexEverywhere_Off(benchmark::State& state)
{
    FindEverywhere(state, g_everyOff, false);
}

// Replace All on a table in memory (/dev/shm): what the disk adds to it.
QString ShmFolder()
{
    const QString dir = QStringLiteral("/dev/shm/vyn-bench-search");
    QDir().mkpath(dir);
    return dir;
}

void BM_ReplaceAll_Shm(benchmark::State& state)
{
    const QString name =
        EnsureCopy(EnsureTable(ReplaceRows(), true, "Shm"),
                   QStringLiteral("MarkedShm%1").arg(ReplaceRows()), false, false, ShmFolder());
    if (!g_shmForm) {
        g_shmForm = std::make_unique<SearchForm>(QDir(ShmFolder()).filePath(name));
    }
    SearchForm& f = *g_shmForm;
    for (auto _ : state) {
        ReplaceAllByDialog(f);
        state.PauseTiming();
        if (!TurnedOver(QDir(ShmFolder()).filePath(name + QStringLiteral(".DB")))) {
            state.SkipWithError("not every record was replaced once");
            break;
        }
        state.ResumeTiming();
    }
}

// A thousand posts of one record each, on disk, with the search index and without.
void Posts(benchmark::State& state, bool indexed)
{
    const QString name = EnsureCopy(
        EnsureTable(SmallRows(), false),
        QStringLiteral("Post%1%2").arg(indexed ? "On" : "Off").arg(SmallRows()), indexed, false);
    TTable t(nullptr);
    t.SetDatabaseName(DataDir());
    t.SetTableName(name);
    t.Open();
    TField* rich = t.FieldByName(QStringLiteral("Rich"));
    // Every repetition posts values the records do not hold yet.
    static int round = 0;
    for (auto _ : state) {
        ++round;
        int posted = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            rich->SetAsVariant(Variant(Data().rtf[size_t((posted + round) % kRecords)]));
            t.Post();
            ++posted;
        }
        if (posted != SmallRows())
            state.SkipWithError("not every record was posted");
    }
}

void BM_Post_IndexOn(benchmark::State& state)
{
    Posts(state, true);
}
void BM_Post_IndexOff(benchmark::State& state)
{
    Posts(state, false);
}

// Peak memory of the walk, one child process per table size.
int ChildWalk(int rows)
{
    SearchForm f(EnsureTable(rows, false));
    const int result = Walk(f);
    std::printf("%ld\n", PeakKb());
    return result == -1 ? 0 : 1;
}

void BM_PeakMemory(benchmark::State& state)
{
    EnsureTable(WalkRows(), false);
    EnsureTable(SmallRows(), false);
    long smallKb = 0, bigKb = 0;
    for (auto _ : state) {
        smallKb = ChildPeakKb(SmallRows());
        bigKb = ChildPeakKb(WalkRows());
    }
    state.counters["small_peak_MB"] = double(smallKb) / 1024;
    state.counters["big_peak_MB"] = double(bigKb) / 1024;
}

BENCHMARK(BM_Find_DBRichEdit)->Apply(Timed);
BENCHMARK(BM_Find_PlainTextFloor)->Apply(Timed);
BENCHMARK(BM_Find_QTextEdit)->Apply(Timed);
BENCHMARK(BM_ReplaceAll_DBRichEdit)->Apply(Timed);
BENCHMARK(BM_ReplaceAll_UpdateFloor)->Apply(Timed);
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IndexAbsent_On)->Apply(Timed);
BENCHMARK(BM_IndexAbsent_Off)->Apply(Timed);
BENCHMARK(BM_IndexAbsent_Raw)->Apply(Timed);
BENCHMARK(BM_IndexRare_On)->Apply(Timed);
BENCHMARK(BM_IndexRare_Off)->Apply(Timed);
BENCHMARK(BM_IndexRare_Raw)->Apply(Timed);
BENCHMARK(BM_IndexEverywhere_On)->Apply(Timed);
BENCHMARK(BM_IndexEverywhere_Off)->Apply(Timed);
BENCHMARK(BM_ReplaceAll_Shm)->Apply(Timed);
BENCHMARK(BM_Post_IndexOn)->Apply(Timed);
BENCHMARK(BM_Post_IndexOff)->Apply(Timed);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TApplication application;
    application.Initialize();
    if (argc == 3 && QByteArray(argv[1]) == "--child-walk")
        return ChildWalk(QByteArray(argv[2]).toInt());
    vyn::bench::InitializeInterleaved(argc, argv);
    std::printf("%d records to walk, %d to replace in; about 1.2 KB of RTF each\n", WalkRows(),
                ReplaceRows());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians in ms [range] of the repetitions:\n");
    reporter.RatioOfMedians("find: rich edit / plain-text floor", "BM_Find_DBRichEdit",
                            "BM_Find_PlainTextFloor");
    // Per record: the QTextEdit case walks fewer records.
    reporter.RatioOfMedians("find per record (us): rich edit / QTextEdit", "BM_Find_DBRichEdit",
                            "BM_Find_QTextEdit", 1000.0 / WalkRows(), 1000.0 / QtRows());
    reporter.RatioOfMedians("replace all per record (us): ours / UPDATE",
                            "BM_ReplaceAll_DBRichEdit", "BM_ReplaceAll_UpdateFloor",
                            1000.0 / ReplaceRows(), 1000.0 / ReplaceRows());
    reporter.RatioOfMedians("index, absent: on / raw SQLite+FTS5", "BM_IndexAbsent_On",
                            "BM_IndexAbsent_Raw");
    reporter.RatioOfMedians("index, absent: on / off (the walk)", "BM_IndexAbsent_On",
                            "BM_IndexAbsent_Off");
    reporter.RatioOfMedians("index, rare x10: on / raw SQLite+FTS5", "BM_IndexRare_On",
                            "BM_IndexRare_Raw");
    reporter.RatioOfMedians("index, rare x10: on / off (the walk)", "BM_IndexRare_On",
                            "BM_IndexRare_Off");
    reporter.RatioOfMedians("index, everywhere x1000: on / off", "BM_IndexEverywhere_On",
                            "BM_IndexEverywhere_Off");
    reporter.RatioOfMedians("replace all: disk / /dev/shm", "BM_ReplaceAll_DBRichEdit",
                            "BM_ReplaceAll_Shm");
    reporter.RatioOfMedians("1,000 posts on disk: index on / off", "BM_Post_IndexOn",
                            "BM_Post_IndexOff");
    {
        const qint64 with = QFileInfo(TablePath(IndexedTable())).size();
        const qint64 without = QFileInfo(TablePath(UnindexedTable())).size();
        std::printf(
            "%-40s %9.1f s; file %.1f MB with, %.1f MB without (+%.0f%%)\n",
            QStringLiteral("index build at %1 records").arg(WalkRows()).toUtf8().constData(),
            g_buildSeconds, double(with) / 1e6, double(without) / 1e6,
            100.0 * double(with - without) / double(without));
    }
    const auto& c = reporter.counters;
    const auto s = c.find("BM_PeakMemory/iterations:1/small_peak_MB"),
               b = c.find("BM_PeakMemory/iterations:1/big_peak_MB");
    if (s != c.end() && b != c.end())
        std::printf("%-40s %9.1f vs %9.1f MB  difference %.1f MB\n",
                    "peak memory of the walk: big vs 1,000", b->second, s->second,
                    b->second - s->second);
    benchmark::Shutdown();
    g_walkForm.reset();
    g_replaceForm.reset();
    g_indexedForm.reset();
    g_twinForm.reset();
    g_everyOn.reset();
    g_everyOff.reset();
    g_shmForm.reset();
    g_editor.reset();
    return 0;
}
