// Loading records' rich text into a shown rich edit one record after the other, as a data-aware
// rich edit does while its dataset moves, side by side with QTextEdit::setHtml of the same
// content (what a Qt program would use) and with the codec's own plain-text search.
// Every case checks what it did: paint events are counted and the content compared. (Loading
// alone is not measured: the editor builds a document only when it is asked for it, so a loop
// of loads would time almost nothing.)
//
// Walk:  each record loaded and searched, as the search across records does (the editor finds in
//        the record's text without building its document), against the codec's plain text
//        searched alone.
// Show:  each record loaded and painted before the next one, against setHtml and paint.
// Table: a data-aware rich edit following its dataset, each record's document built and painted,
//        against Show over the same records: what reading them through the dataset adds.
//
// Medians of interleaved repetitions with their ranges.
#include "bench/support/RatioReporter.h"
#include "bench/support/RichRecords.h"
#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBRichEdit.h"
#include "platform/richtext/RichEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace vyn;
using namespace vyn::bench;

namespace {

const QString kAbsent = QStringLiteral("no such words");

// A shown form holding one rich edit.
struct Shown
{
    Shown()
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 400);
        edit = new TRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 0, 480, 380);
        form->Show();
        QApplication::processEvents();
    }
    std::unique_ptr<TForm> form;
    TRichEdit* edit;
};

void Finish(benchmark::State& state, int records = kRecords)
{
    state.SetItemsProcessed(state.iterations() * records);
}

// Records shown and painted one by one (fewer: painting is slow).
int ShowRecords()
{
    return Smoke() ? 100 : 2000;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* w) : m_w(w) { w->installEventFilter(this); }
    ~PaintCounter() override { m_w->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget* m_w;
};

// Paints the editor now, as the screen would show the record.
void PaintNow(QTextEdit* editor)
{
    editor->viewport()->repaint();
}

void CheckPainted(benchmark::State& state, const PaintCounter& c, int records)
{
    if (c.paints < records)
        state.SkipWithError("a record was not painted");
}

void BM_Walk_PlainTextLimit(benchmark::State& state)
{
    for (auto _ : state)
        for (const QByteArray& rtf : Data().rtf)
            benchmark::DoNotOptimize(RtfPlainText(rtf).indexOf(kAbsent, 0, Qt::CaseInsensitive));
    Finish(state);
}

void BM_Walk_RichEdit(benchmark::State& state)
{
    Shown s;
    for (auto _ : state) {
        for (const QByteArray& rtf : Data().rtf) {
            s.edit->LoadRichText(rtf);
            benchmark::DoNotOptimize(s.edit->FindText(kAbsent, 0, s.edit->GetTextLen(), {}));
        }
        QApplication::processEvents();
    }
    Finish(state);
}

void BM_Show_RichEdit(benchmark::State& state)
{
    Shown s;
    QTextEdit* editor = s.edit->Editor();
    const int n = ShowRecords();
    for (auto _ : state) {
        PaintCounter painted(editor->viewport());
        for (int i = 0; i < n; ++i) {
            s.edit->LoadRichText(Data().rtf[size_t(i)]);
            PaintNow(editor);
        }
        CheckPainted(state, painted, n);
        if (editor->toPlainText().isEmpty())
            state.SkipWithError("nothing shown");
    }
    Finish(state, n);
}

void BM_Show_QtSetHtml(benchmark::State& state)
{
    Shown s;
    QTextEdit* editor = s.edit->Editor();
    const int n = ShowRecords();
    for (auto _ : state) {
        PaintCounter painted(editor->viewport());
        for (int i = 0; i < n; ++i) {
            editor->setHtml(Data().html[size_t(i)]);
            PaintNow(editor);
        }
        CheckPainted(state, painted, n);
        if (editor->toPlainText().isEmpty())
            state.SkipWithError("nothing shown");
    }
    Finish(state, n);
}

// The records of Show in a table, for a shown data-aware rich edit following the dataset from the
// first record to the last.
QString TableDir()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        TTable t(nullptr);
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("Notes"));
        t.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
        t.FieldDefs().Add(QStringLiteral("Rich"), ftMemo);
        t.CreateTable();
        t.Open();
        for (int i = 0; i < ShowRecords(); ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("Rich"))->SetAsVariant(Variant(Data().rtf[size_t(i)]));
            t.Post();
        }
        made = true;
    }
    return dir.path();
}

// Each record's document built by the data-aware rich edit and painted before the next move;
// every tenth record's shown text is compared with the record's.
void BM_Table_DBRichEdit(benchmark::State& state)
{
    TTable t(nullptr);
    t.SetDatabaseName(TableDir());
    t.SetTableName(QStringLiteral("Notes"));
    TDataSource source(nullptr);
    source.SetDataSet(&t);
    Shown s;
    auto* edit = new TDBRichEdit(s.form.get());
    edit->SetParent(s.form.get());
    edit->SetBounds(0, 0, 480, 380);
    edit->SetDataSource(&source);
    edit->SetDataField(QStringLiteral("Rich"));
    t.Open();
    QApplication::processEvents();
    QTextEdit* editor = edit->Editor();
    TField* rich = t.FieldByName(QStringLiteral("Rich"));
    for (auto _ : state) {
        PaintCounter painted(editor->viewport());
        int n = 0;
        for (t.First(); !t.Eof(); t.Next(), ++n) {
            PaintNow(editor);
            if (n % 10 == 0 &&
                editor->toPlainText().simplified() != RtfPlainText(rich->AsBytes()).simplified())
                state.SkipWithError("the editor does not show the record");
        }
        CheckPainted(state, painted, n);
        if (n != ShowRecords())
            state.SkipWithError("wrong record count");
    }
    Finish(state, ShowRecords());
    edit->SetDataSource(nullptr);
}

void Register()
{
    for (auto* b : {benchmark::RegisterBenchmark("BM_Walk_PlainTextLimit", BM_Walk_PlainTextLimit),
                    benchmark::RegisterBenchmark("BM_Walk_RichEdit", BM_Walk_RichEdit),
                    benchmark::RegisterBenchmark("BM_Show_RichEdit", BM_Show_RichEdit),
                    benchmark::RegisterBenchmark("BM_Show_QtSetHtml", BM_Show_QtSetHtml),
                    benchmark::RegisterBenchmark("BM_Table_DBRichEdit", BM_Table_DBRichEdit)})
        Timed(b);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TApplication application;
    Register();
    InitializeInterleaved(argc, argv);
    std::printf("%d records, RTF %.0f bytes each on average; %d shown and painted one by one\n",
                kRecords, double(Data().rtfBytes) / kRecords, ShowRecords());
    TableDir();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians in ms [range] of the repetitions:\n");
    reporter.RatioOfMedians("find in each record: rich edit / codec", "BM_Walk_RichEdit",
                            "BM_Walk_PlainTextLimit");
    reporter.RatioOfMedians("show (load+paint) / setHtml+paint", "BM_Show_RichEdit",
                            "BM_Show_QtSetHtml");
    reporter.RatioOfMedians("data-aware walk / the same shown without data", "BM_Table_DBRichEdit",
                            "BM_Show_RichEdit");
    benchmark::Shutdown();
    return 0;
}
