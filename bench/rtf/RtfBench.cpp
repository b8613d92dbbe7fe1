// Reading memo fields: 10,000 records of about 1 KB of RTF each, read into a QTextDocument (as the
// rich edit shows them) and to plain text, against QTextDocument::setHtml of the same content,
// which is what a Qt program would use. The codec's own model alone is timed beside them, with no
// ratio: it is not the same work as setHtml. Medians of interleaved repetitions with their ranges.
#include "bench/support/RatioReporter.h"
#include "bench/support/RichRecords.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

using namespace vyn;
using namespace vyn::bench;

namespace {

void Finish(benchmark::State& state, qint64 bytes)
{
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The codec's own model: what the search and the plain-text paths use; no Qt document.
void BM_Model_ReadRtf(benchmark::State& state)
{
    const Records& r = Data();
    for (auto _ : state) {
        int paragraphs = 0;
        for (const QByteArray& rtf : r.rtf)
            paragraphs += int(ReadRtf(rtf).Paragraphs().size());
        if (paragraphs < kRecords)
            state.SkipWithError("documents lost their paragraphs");
    }
    Finish(state, r.rtfBytes);
}

// RTF read and put into a QTextDocument, as the rich edit shows it: the same work as setHtml.
void BM_Document_ReadRtf(benchmark::State& state)
{
    const Records& r = Data();
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    for (auto _ : state) {
        int blocks = 0;
        for (const QByteArray& rtf : r.rtf) {
            doc.clear();
            QTextCursor c(&doc);
            c.beginEditBlock();
            richtext::InsertDocument(c, ReadRtf(rtf), true);
            c.endEditBlock();
            blocks += doc.blockCount();
        }
        if (blocks < kRecords * 2)
            state.SkipWithError("documents lost their paragraphs");
    }
    Finish(state, r.rtfBytes);
}

void BM_Document_QtSetHtml(benchmark::State& state)
{
    const Records& r = Data();
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    for (auto _ : state) {
        int blocks = 0;
        for (const QString& html : r.html) {
            doc.setHtml(html);
            blocks += doc.blockCount();
        }
        if (blocks < kRecords * 2)
            state.SkipWithError("documents lost their paragraphs");
    }
    Finish(state, r.htmlBytes);
}

void BM_PlainText_RtfPlainText(benchmark::State& state)
{
    const Records& r = Data();
    for (auto _ : state)
        for (const QByteArray& rtf : r.rtf)
            benchmark::DoNotOptimize(RtfPlainText(rtf));
    Finish(state, r.rtfBytes);
}

void BM_PlainText_QtSetHtml(benchmark::State& state)
{
    const Records& r = Data();
    QTextDocument doc;
    for (auto _ : state)
        for (const QString& html : r.html) {
            doc.setHtml(html);
            benchmark::DoNotOptimize(doc.toPlainText());
        }
    Finish(state, r.htmlBytes);
}

void Register()
{
    for (auto* b :
         {benchmark::RegisterBenchmark("BM_Model_ReadRtf", BM_Model_ReadRtf),
          benchmark::RegisterBenchmark("BM_Document_ReadRtf", BM_Document_ReadRtf),
          benchmark::RegisterBenchmark("BM_Document_QtSetHtml", BM_Document_QtSetHtml),
          benchmark::RegisterBenchmark("BM_PlainText_RtfPlainText", BM_PlainText_RtfPlainText),
          benchmark::RegisterBenchmark("BM_PlainText_QtSetHtml", BM_PlainText_QtSetHtml)})
        Timed(b);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Register();
    InitializeInterleaved(argc, argv);
    const Records& r = Data();
    std::printf("%d records, RTF %.0f bytes each on average, HTML %.0f\n", kRecords,
                double(r.rtfBytes) / kRecords, double(r.htmlBytes) / kRecords);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians in ms [range] of the repetitions (lower is better for ours):\n");
    reporter.RatioOfMedians("QTextDocument: RTF read+inserted / setHtml", "BM_Document_ReadRtf",
                            "BM_Document_QtSetHtml");
    reporter.RatioOfMedians("plain text: RTF / setHtml+toPlainText", "BM_PlainText_RtfPlainText",
                            "BM_PlainText_QtSetHtml");
    benchmark::Shutdown();
    return 0;
}
