// The search index against the walk: the same searches on a table with the index and on its
// twin without, edits by this library, by plain SQL and by another program between them.

#include "tests/richedit/SearchFixture.h"

#include "platform/db/Fields.h"
#include "platform/db/keyset/SearchIndex.h"

#include <QRandomGenerator>
#include <sqlite3.h>

using namespace vyn;
using namespace vyn::test;

namespace {

// Pieces the texts are made of: case pairs that fold alike or do not (ß ẞ ss, ς σ Σ, İ i̇ I),
// composed and combining accents, and what the index's query language or LIKE would take as
// its own ('"', '%', '_', '*').
const char* const kPieces[] = {"ß",         "ẞ", "ss",  "SS",  "ς",         "σ",    "Σ",    "İ",
                               "i\xcc\x87", "I", "i",   "é",   "e\xcc\x81", "É",    "\"",   "%",
                               "_",         "*", "abc", "ABC", "Abc",       "word", "Word", "x",
                               "y",         " ", " ",   "-",   "ab",        "bc",   "\\",   "'"};

// Runs the same random searches on the indexed People table and on an unindexed twin holding the
// same records, and expects identical outcomes. Every random choice comes from one seeded
// generator.
class SearchIndexTest : public SearchOnBothTest
{
protected:
    // The twin gets its own table, data source and rich edit, set up like the fixture's editor,
    // including global search.
    void SetUp() override
    {
        SearchOnBothTest::SetUp();
        if (IsSkipped())
            return;
        // MakePeople creates the twin with the same three names. The table object it returns is
        // closed at once, because the twin is reopened below.
        MakePeople({"Ann", "Bob", "Cid"}, QStringLiteral("Twin"))->Close();
        twin = new TTable(form);
        twin->SetDatabaseName(Db());
        twin->SetTableName(QStringLiteral("Twin"));
        twin->Open();
        twinSource = new TDataSource(form);
        twinSource->SetDataSet(twin);
        twinEdit = new TVynDBRichEdit(form);
        twinEdit->SetParent(form);
        twinEdit->SetBounds(8, 140, 300, 120);
        twinEdit->SetDataSource(twinSource);
        twinEdit->SetDataField(QStringLiteral("Rich"));
        twinEdit->SetSearchGlobal(true);
    }

    // Concatenates the given number of pieces picked at random from kPieces.
    QString RandomText(int pieces)
    {
        QString s;
        for (int i = 0; i < pieces; ++i)
            s += QString::fromUtf8(kPieces[rng.bounded(int(std::size(kPieces)))]);
        return s;
    }
    // A memo: plain text, or RTF with paragraphs and bullets.
    QString RandomMemo()
    {
        // One to three paragraphs. In one case out of three the memo is plain text with CRLF
        // between its lines; otherwise it is RTF.
        const int paragraphs = 1 + rng.bounded(3);
        if (rng.bounded(3) == 0) {
            QStringList lines;
            for (int p = 0; p < paragraphs; ++p)
                lines << RandomText(1 + rng.bounded(8));
            return lines.join(QStringLiteral("\r\n"));
        }
        QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}");
        for (int p = 0; p < paragraphs; ++p) {
            rtf += QStringLiteral("\\pard");
            // Half the RTF paragraphs get a bullet, whose text lives in a pntext group.
            if (rng.bounded(2))
                rtf += QStringLiteral("{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}");
            for (const QChar c : RandomText(1 + rng.bounded(8))) {
                if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
                    rtf += QLatin1Char('\\') + QString(c);
                else if (c.unicode() < 128)
                    rtf += c;
                else
                    rtf += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
            }
            rtf += QStringLiteral("\\par ");
        }
        return rtf + QLatin1Char('}');
    }

    // Appends one record per memo, named P0, P1 and so on in order.
    void Fill(TTable* t, const QStringList& memos)
    {
        for (int i = 0; i < memos.size(); ++i) {
            t->Append();
            t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("P%1").arg(i));
            t->FieldByName(QStringLiteral("Rich"))->SetAsString(memos[i]);
            t->Post();
        }
    }

    // Runs parameterized SQL through the library's query on the same database and returns
    // ExecSQL's result.
    int Exec(const QString& sql, const std::vector<std::pair<QString, QString>>& params)
    {
        TQuery q(nullptr);
        q.SetDatabaseName(Db());
        q.SQL()->SetText(sql);
        for (const auto& [name, value] : params)
            q.ParamByName(name).SetAsString(value);
        return q.ExecSQL();
    }

    // Another program writes the table file, with nothing of this library.
    void ForeignWrite(const QString& table, const QString& sql)
    {
        sqlite3* db = nullptr;
        const QByteArray path = QFile::encodeName(dir.File(table + QStringLiteral(".DB")));
        ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // One random edit, the same on both tables.
    void Edit(int step)
    {
        const int count = table->RecordCount();
        // Names range over P0 to P(count+1), so some updates and deletes match no record on either
        // table.
        const QString name = QStringLiteral("P%1").arg(rng.bounded(count + 2));
        const QString memo = RandomMemo();
        // The foreign write (kind 4) is only drawn off the server, since it opens the local file.
        const int kind = rng.bounded(OnServer() ? 4 : 5);
        // The same kind, name and memo are applied to both tables, so their contents stay equal.
        for (TTable* t : {table, twin}) {
            const QString tableName = t->TableName();
            switch (kind) {
            case 0: // by this library
                if (t->Locate(QStringLiteral("Name"), {Variant(name)})) {
                    t->Edit();
                    t->FieldByName(QStringLiteral("Rich"))->SetAsString(memo);
                    t->Post();
                }
                break;
            case 1:
                Exec(QStringLiteral("UPDATE %1 SET Rich = :R WHERE Name = :N").arg(tableName),
                     {{"R", memo}, {"N", name}});
                break;
            case 2:
                Exec(QStringLiteral("INSERT INTO %1 (Name, Rich) VALUES (:N, :R)").arg(tableName),
                     {{"N", QStringLiteral("Q%1").arg(step)}, {"R", memo}});
                break;
            case 3:
                Exec(QStringLiteral("DELETE FROM %1 WHERE Name = :N").arg(tableName),
                     {{"N", name}});
                break;
            default: {
                QString quoted = memo;
                // Doubles single quotes, because the memo goes into an SQL string literal.
                quoted.replace(QLatin1Char('\''), QLatin1String("''"));
                ForeignWrite(tableName, QStringLiteral("UPDATE \"%1\" SET Rich = '%2' WHERE "
                                                       "Name = '%3'")
                                            .arg(tableName, quoted, name));
                break;
            }
            }
            // Each table re-reads, so it sees changes made outside it.
            t->Refresh();
        }
    }

    // A search text: a piece of a record's text (its case changed at random), or pieces.
    QString RandomSearch()
    {
        QString text;
        // In two cases out of three, the text is taken from a record's editor text.
        if (rng.bounded(3) > 0) {
            GoTo(1 + rng.bounded(std::max(1, table->RecordCount())));
            const QString plain = edit->Text();
            if (plain.size() > 2) {
                // from is in 0..size-3, and the length is 1..min(8, size-from), so the piece stays
                // inside the text. For example, with a size of 5 and from 2, the length is 1 to 3.
                const int from = rng.bounded(int(plain.size()) - 2);
                text = plain.mid(from, 1 + rng.bounded(std::min<int>(8, int(plain.size()) - from)));
            }
        }
        // An empty or blank piece is replaced by random pieces.
        if (text.trimmed().isEmpty())
            text = RandomText(1 + rng.bounded(3));
        if (rng.bounded(2))
            text = rng.bounded(2) ? text.toUpper() : text.toLower();
        return text;
    }

    // What a run leaves behind. stored stays empty for finds.
    struct Outcome
    {
        int result = 0;
        int recNo = 0;
        int selStart = 0;
        int selLength = 0;
        std::string stored; // the records' texts after a replace
        bool operator==(const Outcome&) const = default;
    };

    // Walks the given table itself and leaves it at Eof. Run moves it back to the first record
    // afterwards.
    QStringList StoredOf(TTable* t)
    {
        QStringList out;
        for (t->First(); !t->Eof(); t->Next())
            out << TCustomRichEdit::RichTextPlain(
                t->FieldByName(QStringLiteral("Rich"))->AsBytes());
        return out;
    }

    // One random search, applied unchanged to both tables.
    struct Search
    {
        QString text, replacement;
        TSearchTypes types;
        TSearchScope scope;
        bool fromCursor, afterSelection, replace;
        int start, selStart;
    };

    Outcome Run(TTable* t, const Search& s)
    {
        // The twin is searched through its own editor.
        TVynDBRichEdit* edit = t == twin ? twinEdit : this->edit;
        t->First();
        t->MoveBy(s.start - 1);
        QCoreApplication::processEvents();
        // The caret is clamped to the text length, since the record may be shorter than selStart.
        edit->SetSelStart(std::min(s.selStart, edit->GetTextLen()));
        edit->SetSelLength(0);
        Outcome o;
        if (!s.replace) {
            o.result = FindInRecords(edit, s.text, s.types, s.scope, s.fromCursor, s.afterSelection,
                                     false);
        } else {
            int r = ReplaceInRecords(edit, s.text, s.replacement, s.types, s.scope, s.fromCursor,
                                     s.afterSelection, false, false);
            // Repeats the replace from after the selection until mrCancel, with at most 500 more
            // calls.
            for (int guard = 0; r != mrCancel && guard < 500; ++guard)
                r = ReplaceInRecords(edit, s.text, s.replacement, s.types, s.scope, true, true,
                                     false, false);
            o.result = r;
            // Posts any open edit, so that StoredOf reads the replaced texts.
            t->CheckBrowseMode();
        }
        o.recNo = t->RecNo();
        o.selStart = edit->SelStart();
        o.selLength = edit->SelLength();
        if (s.replace) {
            o.stored = StoredOf(t).join(QStringLiteral(" | ")).toStdString();
            t->First();
        }
        return o;
    }

    TTable* twin = nullptr;
    TDataSource* twinSource = nullptr;
    TVynDBRichEdit* twinEdit = nullptr;
    // A fixed seed makes every run draw the same memos, edits and searches.
    QRandomGenerator rng{20261213};
};

} // namespace

TEST_P(SearchIndexTest, IndexedSearchesFindExactlyWhatTheWalkFinds)
{
    QStringList memos;
    for (int i = 0; i < 40; ++i)
        memos << RandomMemo();
    // The index is set while the table is closed, and on the main table only. The twin is always
    // walked.
    table->Close();
    table->SetSearchIndex(QStringLiteral("Rich"), true);
    table->Open();
    EXPECT_TRUE(table->SearchIndex(QStringLiteral("Rich")));
    EXPECT_FALSE(twin->SearchIndex(QStringLiteral("Rich")));
    Fill(table, memos);
    Fill(twin, memos);
    ASSERT_EQ(StoredOf(table), StoredOf(twin));
    // Three records are left to the index, which the first search brings up to date.
    int used = 0;
    // Every fourth step edits both tables before its search, so the index must keep up with all
    // four kinds of writers.
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(step);
        if (step % 4 == 3)
            Edit(step);
        Search s;
        s.text = RandomSearch();
        // In half the cases the replacement is the text doubled, so it contains what is searched.
        s.replacement = rng.bounded(2) ? RandomText(1 + rng.bounded(2)) : s.text + s.text;
        if (rng.bounded(2))
            s.types.Include(stMatchCase);
        if (rng.bounded(3) == 0)
            s.types.Include(stWholeWord);
        s.scope = rng.bounded(2) ? ssGlobal : ssFromCurrent;
        s.fromCursor = rng.bounded(2);
        s.afterSelection = rng.bounded(2);
        s.replace = rng.bounded(6) == 0;
        s.start = 1 + rng.bounded(std::max(1, table->RecordCount()));
        s.selStart = rng.bounded(6);
        SCOPED_TRACE(s.text.toStdString());
        const Outcome indexed = Run(table, s);
        const Outcome walked = Run(twin, s);
        EXPECT_EQ(indexed.result, walked.result);
        EXPECT_EQ(indexed.recNo, walked.recNo);
        EXPECT_EQ(indexed.selStart, walked.selStart);
        EXPECT_EQ(indexed.selLength, walked.selLength);
        EXPECT_EQ(indexed.stored, walked.stored);
        // Counts the searches whose folded text the index can answer. More than 40 of the 120 must
        // be, or the comparison would mostly test the walk against itself.
        used += keyset::IndexCanAnswer(keyset::SearchFold(s.text)) ? 1 : 0;
    }
    EXPECT_GT(used, 40);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
    // The index was asked, not walked past: a text in no record enters none.
    EXPECT_EQ(table->PrepareSearchIndex(QStringLiteral("Rich"), 1000), 0);
    // Counts the scroll and change notifications the data source sends while the search runs.
    CountingLink link;
    link.SetDataSource(source);
    GoTo(3);
    link.scrolled = link.changed = 0;
    EXPECT_EQ(
        FindInRecords(edit, QStringLiteral("in no record"), {}, ssFromCurrent, false, false, false),
        -1);
    // At most one notification: the absent text sent the dataset through no records.
    EXPECT_LE(link.scrolled + link.changed, 1);
    link.SetDataSource(nullptr);
}

// Instantiates the parameterized test for both database engines.
VYN_ON_BOTH_ENGINES(SearchIndexTest);

namespace {

// The index on a small table whose texts are known.
class SearchIndexOnFiles : public SearchTest
{
protected:
    // Thirty records read "record N plain words", except the 21st, which is "the needle is here".
    // The index is switched on before they are written.
    void SetUp() override
    {
        SearchTest::SetUp();
        table->Close();
        table->SetSearchIndex(QStringLiteral("Rich"), true);
        table->Open();
        QStringList texts;
        for (int i = 0; i < 30; ++i)
            texts << QStringLiteral("record %1 plain words").arg(i);
        texts[20] = QStringLiteral("the needle is here");
        SetTexts(texts);
        link.SetDataSource(source);
    }
    void TearDown() override
    {
        link.SetDataSource(nullptr);
        SearchTest::TearDown();
    }
    // Runs SQL on the table file as another program would.
    QString Foreign(const QString& sql)
    {
        sqlite3* db = nullptr;
        const QByteArray path = QFile::encodeName(dir.File(QStringLiteral("People.DB")));
        EXPECT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
        QString out;
        char* error = nullptr;
        const auto row = [](void* out, int, char** values, char**) {
            *static_cast<QString*>(out) += QString::fromUtf8(values[0]) + QLatin1Char(';');
            return 0;
        };
        if (sqlite3_exec(db, sql.toUtf8().constData(), row, &out, &error) != SQLITE_OK)
            ADD_FAILURE() << error;
        sqlite3_free(error);
        sqlite3_close(db);
        return out;
    }
    // A silent, global search from the start of the current record, with the notification counters
    // reset first.
    int Find(const QString& text)
    {
        link.scrolled = link.changed = 0;
        return FindInRecords(edit, text, {}, ssGlobal, false, false, false);
    }

    CountingLink link;
};

} // namespace

TEST_F(SearchIndexOnFiles, RecordsThatCannotHoldTheTextAreNotEntered)
{
    GoTo(5);
    // The search ignores case. "the " puts "needle" at 4, in record 21.
    EXPECT_EQ(Find(QStringLiteral("NEEDLE")), 4);
    EXPECT_EQ(RecNo(), 21);
    // Straight to the record the index names, not by the first one.
    EXPECT_EQ(link.scrolled + link.changed, 1);
    EXPECT_EQ(Find(QStringLiteral("absent text")), -1);
    EXPECT_EQ(RecNo(), 21);
    EXPECT_EQ(link.scrolled + link.changed, 1); // no record entered; back where it was
    // Too short for the index: the walk.
    EXPECT_EQ(Find(QStringLiteral("zq")), -1);
    EXPECT_GT(link.scrolled + link.changed, 30);
    // Off: the walk again.
    table->SetSearchIndex(QStringLiteral("Rich"), false);
    EXPECT_FALSE(table->SearchIndex(QStringLiteral("Rich")));
    EXPECT_EQ(Find(QStringLiteral("absent text")), -1);
    EXPECT_GT(link.scrolled + link.changed, 30);
}

TEST_F(SearchIndexOnFiles, ATextMostRecordsHoldIsFoundRecordByRecord)
{
    // Twenty-nine of the thirty records hold it; another program has taken it out of one more.
    Foreign(QStringLiteral("UPDATE People SET Rich='record 7 bare' WHERE Name='P7'"));
    // Another program changed P7 (record 8). After a refresh, the index must drop record 8 as well
    // as record 21, which never held the text.
    table->Refresh();
    GoTo(1);
    std::vector<int> found;
    // The first call is global from record 1, and the others continue after the selection, each
    // with different letter case. found.size() stops a loop that never ends.
    for (int at = FindInRecords(edit, QStringLiteral("PLAIN words"), {}, ssGlobal, false, false,
                                false);
         at >= 0 && found.size() < 40;
         at = FindInRecords(edit, QStringLiteral("plain WORDS"), {}, ssFromCurrent, true, true,
                            false)) {
        found.push_back(RecNo());
    }
    std::vector<int> expected;
    for (int i = 1; i <= 30; ++i)
        if (i != 8 && i != 21)
            expected.push_back(i);
    EXPECT_EQ(found, expected);
}

TEST_F(SearchIndexOnFiles, TheSideTablesStayOutOfTheTablesViews)
{
    // The index adds no field to the table: it still has four field definitions, and a plain
    // SELECT also sees four columns and 30 rows.
    EXPECT_EQ(table->FieldDefs().Count(), 4);
    TQuery q(nullptr);
    q.SetDatabaseName(dir.Path());
    q.SQL()->SetText(QStringLiteral("SELECT * FROM People"));
    q.Open();
    EXPECT_EQ(q.FieldCount(), 4);
    EXPECT_EQ(q.RecordCount(), 30);
    // The setting is kept with the table: another opener sees it.
    EXPECT_TRUE(OpenTable()->SearchIndex(QStringLiteral("Rich")));
}

TEST_F(SearchIndexOnFiles, OtherWritersAndAMissingOrDamagedIndexCannotMakeItLie)
{
    struct Case
    {
        const char* what;
        const char* sql; // run as another program
        const char* text;
        int record; // where the text is found then
    } cases[] = {
        {"a plain update", "UPDATE People SET Rich='a haystack' WHERE Name='P3'", "HAYSTACK", 4},
        {"a plain insert", "INSERT INTO People (Name, Rich) VALUES ('Z', 'late straw')", "straw",
         31},
        {"the text table dropped",
         "DROP TABLE \"vyn$text\"; UPDATE People SET Rich='pin one' WHERE Name='P6'", "PIN ONE", 7},
        {"a trigger dropped",
         "DROP TRIGGER \"vyn$marks_upd\"; UPDATE People SET Rich='nail two' WHERE Name='P8'",
         "nail two", 9},
        {"the index's data gone", "DELETE FROM \"vyn$text_data\"", "NEEDLE", 21},
        {"the marks dropped, and the triggers that write them",
         "DROP TABLE \"vyn$marks\"; DROP TRIGGER \"vyn$marks_ins\"; DROP TRIGGER "
         "\"vyn$marks_upd\"; DROP TRIGGER \"vyn$marks_del\"; UPDATE People SET Rich='tack "
         "three' WHERE Name='P10'",
         "tack three", 11},
    };
    // Each case changes the file outside the library, then searches from record 2. The record
    // named P3 is record 4, and the inserted 'Z' becomes record 31.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Foreign(QString::fromUtf8(c.sql));
        table->Refresh();
        GoTo(2);
        EXPECT_GE(Find(QString::fromUtf8(c.text)), 0);
        EXPECT_EQ(RecNo(), c.record);
        // Made whole again, every mark worked off.
        EXPECT_EQ(Foreign(QStringLiteral("SELECT count(*) FROM \"vyn$marks\"")), "0;");
        EXPECT_EQ(
            Foreign(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger'")),
            "3;");
    }
}

TEST_F(SearchIndexOnFiles, AReadOnlyOpenerTakesMarkedRecordsAsCandidates)
{
    // The foreign update marks P12, which is record 13.
    Foreign(QStringLiteral("UPDATE People SET Rich='marked hay' WHERE Name='P12'"));
    table->Close();
    table->SetReadOnly(true);
    table->Open();
    GoTo(2);
    // A read-only table still finds the marked record, at 0. Its mark stays in the table, because
    // a read-only opener does not work it off.
    EXPECT_EQ(Find(QStringLiteral("MARKED")), 0);
    EXPECT_EQ(RecNo(), 13);
    EXPECT_EQ(Foreign(QStringLiteral("SELECT count(*) FROM \"vyn$marks\"")), "1;");
}

TEST(SearchFold, FoldsAsTheEditorsSearchComparesWithoutCase)
{
    // Two characters fold alike exactly when the editor's search takes one for the other.
    for (char32_t c = 1; c < 0x30000; ++c) {
        // Surrogate code points are skipped, since alone they are no character.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString s = QString::fromUcs4(&c, 1);
        const QString folded = keyset::SearchFold(s);
        // Folding keeps the length and compares equal to the original without case.
        ASSERT_EQ(folded.size(), s.size()) << int(c);
        ASSERT_EQ(s.compare(folded, Qt::CaseInsensitive), 0) << int(c);
        for (const QString& other : {s.toUpper(), s.toLower()}) {
            // For each upper or lower case form of the same length, two forms fold alike exactly
            // when a case-insensitive compare calls them equal.
            if (other.size() == s.size()) {
                ASSERT_EQ(s.compare(other, Qt::CaseInsensitive) == 0,
                          keyset::SearchFold(other) == folded)
                    << int(c);
            }
        }
    }
    // The capital sharp s folds to ß, and both final ς and Σ fold to σ.
    EXPECT_EQ(keyset::SearchFold(QString::fromUtf8("ẞ ß ς Σ")), QString::fromUtf8("ß ß σ σ"));
}
