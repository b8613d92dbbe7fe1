// The search index's engine-neutral part; see SearchIndex.h.

#include "platform/db/keyset/SearchIndex.h"

#include <QElapsedTimer>

namespace vyn::keyset {

// Holds the engine-neutral side of the memo search index. A registered function turns a stored
// memo into its shown text, SearchFold folds that text, and TextsToWrite decides what a post
// writes. CatchUp drives a SearchIndexStore to index marked records in committed batches. Without
// a registered function, IndexedText and CatchUp report that nothing can be indexed.
Q_LOGGING_CATEGORY(SearchIndexLog, "vyn.db.search", QtWarningMsg)

namespace {

TSearchTextFunction g_textFunction = nullptr;

} // namespace

void SetSearchTextFunction(TSearchTextFunction Function)
{
    g_textFunction = Function;
}

TSearchTextFunction SearchTextFunction()
{
    return g_textFunction;
}

QString SearchFold(const QString& Text)
{
    QString out;
    out.reserve(Text.size());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        // A surrogate pair is folded as one code point and written back as a pair; any other unit
        // is folded on its own.
        if (c.isHighSurrogate() && i + 1 < n && Text[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, Text[i + 1]));
            out.append(QChar::highSurrogate(folded));
            out.append(QChar::lowSurrogate(folded));
            ++i;
        } else {
            out.append(c.toCaseFolded());
        }
    }
    return out;
}

bool IndexedText(const Variant& Stored, QString& Out)
{
    if (!g_textFunction)
        return false;
    // A null or empty stored value indexes as empty text and still succeeds.
    Out = Stored.IsEmpty() ? QString() : SearchFold(g_textFunction(Stored.ToBytes()));
    return true;
}

bool TextsToWrite(const std::vector<int>& Cols, const std::vector<Variant>* Original,
                  const std::vector<Variant>& Values, std::vector<QString>& Texts)
{
    // An insert (no Original) always writes; an update writes only when an indexed value's
    // emptiness or bytes changed.
    bool changed = !Original;
    Texts.assign(Cols.size(), QString());
    for (size_t i = 0; i < Cols.size(); ++i) {
        // A column of -1, or one past the values, ends the call with false so that nothing is
        // written.
        if (Cols[i] < 0 || size_t(Cols[i]) >= Values.size())
            return false;
        const Variant& now = Values[size_t(Cols[i])];
        if (Original && size_t(Cols[i]) < Original->size()) {
            const Variant& was = (*Original)[size_t(Cols[i])];
            changed = changed || was.IsEmpty() != now.IsEmpty() || was.ToBytes() != now.ToBytes();
        }
        if (!IndexedText(now, Texts[i]))
            return false;
    }
    return changed;
}

bool IndexCanAnswer(const QString& FoldedText)
{
    int chars = 0;
    // Low surrogates are skipped so that each code point counts once; "ab" counts 2 and is too
    // short.
    for (qsizetype i = 0; i < FoldedText.size(); ++i)
        if (!FoldedText[i].isLowSurrogate())
            ++chars;
    return chars >= MinIndexedChars;
}

int CatchUp(SearchIndexStore& Store, int BudgetMs)
{
    if (!g_textFunction)
        return Store.MarkedCount() > 0 ? -1 : 0;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const std::vector<Variant> ids = Store.Marked(CatchUpBatch);
        if (ids.empty())
            return 0;
        Store.BeginBatch();
        std::vector<Variant> memos;
        std::vector<QString> texts;
        for (const Variant& id : ids) {
            if (!Store.ReadMemos(id, memos)) {
                // A record that has gone gets its mark removed, with no texts written.
                Store.Write(id, nullptr);
                continue;
            }
            texts.resize(memos.size());
            for (size_t i = 0; i < memos.size(); ++i)
                IndexedText(memos[i], texts[i]);
            Store.Write(id, &texts);
        }
        Store.CommitBatch();
        // The clock is read only after a whole batch commits, so a call can run past BudgetMs by
        // up to one batch.
        if (clock.elapsed() >= BudgetMs)
            return Store.MarkedCount();
    }
}

} // namespace vyn::keyset
