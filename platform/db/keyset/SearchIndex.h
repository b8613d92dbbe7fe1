#pragma once

// The search index over memo fields, as every engine keeps it: what is indexed, how a search
// asks it for candidate records, and the change markers that keep it honest.
//
// - What is indexed: a memo's text as the rich edit shows it (the plain-text function the layer
//   that shows memos registers), folded as the editor folds case for a search that ignores it.
//   A record whose text holds a searched text case-insensitively therefore holds the folded
//   searched text in its indexed text, and an index query on the folded text misses no record
//   the editor's search would find; match case and whole words are the editor's to confirm.
// - Change markers: plain SQL triggers on the table mark every record inserted, updated or
//   deleted, by this library or by any other writer, in a side table. The library's own post
//   writes the indexed text and removes the mark in the same transaction; marks that others
//   left are worked off (CatchUp) before a search trusts the index, and where they cannot be
//   (a read-only connection) the marked records count as candidates.
// - A missing or damaged index is made again from the table: every record marked, then worked
//   off a batch at a time, so that the search's progress window can show it and Escape stop it.
//
// The engines keep the index in side tables their listings, FieldDefs and "SELECT *" do not
// show: SQLite an FTS5 table with the trigram tokenizer in the table's own file, PostgreSQL a
// text table with a pg_trgm GIN index.

#include "platform/core/Variant.h"

#include <QLoggingCategory>
#include <QString>
#include <vector>

namespace vyn::keyset {

// The search index's log, category "vyn.db.search": an index that cannot be made or used (the
// search then walks the records).
Q_DECLARE_LOGGING_CATEGORY(SearchIndexLog)

// The text the editor shows for a stored memo value. Registered by the layer that shows memos
// (the data-aware rich edit) when its program starts; without it, posts leave their records
// marked and an index cannot be brought up to date.
using TSearchTextFunction = QString (*)(const QByteArray& Stored);
void SetSearchTextFunction(TSearchTextFunction Function);
TSearchTextFunction SearchTextFunction();

// Text folded as the editor's case-insensitive search folds it, character by character (Qt's
// simple case folding: the text keeps its length; ß stays ß, ẞ becomes ß, ς becomes σ).
QString SearchFold(const QString& Text);

// The indexed text of a stored memo value (null: empty); false without a registered function.
bool IndexedText(const Variant& Stored, QString& Out);

// What a post writes to the index: the indexed texts of the record's fields at Cols (-1: gone
// from the table) after a write of Values (Original: before it; none for an insert). False when
// nothing is to be written: no indexed field changed, or the texts cannot be made (the
// record's mark, left by the trigger, then has a later search index it).
bool TextsToWrite(const std::vector<int>& Cols, const std::vector<Variant>* Original,
                  const std::vector<Variant>& Values, std::vector<QString>& Texts);

// The fewest characters (code points) a searched text has for the index to be asked: a trigram
// index knows nothing of shorter texts.
constexpr int MinIndexedChars = 3;
bool IndexCanAnswer(const QString& FoldedText);

// How many records the index catches up on between two looks at the clock.
constexpr int CatchUpBatch = 200;

// What an engine does with its side tables; CatchUp runs the protocol over them.
class SearchIndexStore
{
public:
    virtual ~SearchIndexStore() = default;
    // Up to Limit marked records: their identities.
    virtual std::vector<Variant> Marked(int Limit) = 0;
    // How many records are marked.
    virtual int MarkedCount() = 0;
    // The stored memo values of the indexed fields of a record; false when it has gone.
    virtual bool ReadMemos(const Variant& Id, std::vector<Variant>& Memos) = 0;
    // The record's indexed texts (one per indexed field), or none: it has gone. Removes its mark.
    virtual void Write(const Variant& Id, const std::vector<QString>* Texts) = 0;
    virtual void BeginBatch() = 0;
    virtual void CommitBatch() = 0;
};

// Works off marked records a batch at a time for about BudgetMs; the number still marked.
// Without a registered text function nothing can be worked off: -1.
int CatchUp(SearchIndexStore& Store, int BudgetMs);

} // namespace vyn::keyset
