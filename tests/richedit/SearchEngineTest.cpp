/*
 * Drives FindInRecords and ReplaceInRecords on the fixture's data-aware rich edit over a small
 * people table, and checks the result, the record the dataset stands on, its state, the selection
 * and what is stored. Each test fills the records with SetTexts, places the dataset with GoTo and
 * the caret with Select, and queues on the scripted driver one step for each dialog it expects, in
 * the order they will appear. The cases cover scope and origin, the not-found message, the last
 * record, hidden RTF text, the confirmation answers, controls that cannot edit, a record changed
 * by another connection and an insert in progress. Most tests end by checking that the driver met
 * no dialog it had no step for.
 */
#include "tests/richedit/SearchFixture.h"

#include "platform/db/Fields.h"

using namespace vyn;
using namespace vyn::test;

namespace {

using SearchEngine = SearchTest;

} // namespace

TEST_F(SearchEngine, ScopesAndOriginsDecideWhereTheSearchLooksAndWhereItEnds)
{
    // One row of the table-driven check; fromCursor and afterSelection are passed straight through
    // as FindInRecords' origin flags.
    struct Case
    {
        const char* what;
        TSearchScope scope;
        bool fromCursor, afterSelection;
        int startRecord, selStart, selLength;
        const char* text;
        int record, position; // where the dataset ends and what is selected (-1: not found)
    } cases[] = {
        {"global from a later record goes to the first", ssGlobal, false, false, 3, 0, 0, "alpha",
         1, 4},
        {"global at the beginning starts at the caret", ssGlobal, true, false, 1, 6, 0, "alpha", 1,
         -1},
        {"global after the selection is 'from current'", ssGlobal, true, true, 2, 0, 0, "alpha", 2,
         -1},
        {"from current skips what lies before the caret", ssFromCurrent, true, false, 2, 5, 0,
         "beta", 3, 0},
        {"from current from the start of the record", ssFromCurrent, false, false, 2, 5, 0, "beta",
         2, 0},
        {"after the selection", ssFromCurrent, true, true, 2, 0, 4, "beta", 3, 0},
        {"only the current record", ssOnlyCurrent, false, false, 2, 0, 0, "gamma", 2, -1},
        {"inside the selection only", ssSelectedText, false, false, 3, 0, 8, "gamma", 3, -1},
        {"inside the selection, found", ssSelectedText, true, true, 3, 5, 10, "gamma", 3, 10},
        {"whole words only", ssGlobal, false, false, 1, 0, 0, "bet", 1, -1},
    };
    // Records 1 to 3 hold these texts. For example, "global from a later record goes to the first"
    // starts at record 3 and expects "alpha" at 4 in record 1, since "one " is four characters
    // long.
    SetTexts({"one alpha", "beta and more", "beta then gamma"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoTo(c.startRecord);
        Select(c.selStart, c.selLength);
        // A case that finds nothing expects a message box, because the last argument (true) asks
        // for the not-found message; its step must be queued before the call that shows it.
        if (c.position < 0)
            driver->Then(Message());
        // Only the "bet" case searches whole words. "bet" is a prefix of "beta" in records 2 and
        // 3, so the expected -1 shows that a part of a word is not a match.
        const TSearchTypes types =
            QByteArray(c.text) == "bet" ? TSearchTypes{stWholeWord} : TSearchTypes{};
        // "inside the selection, found" selects from 5 with length 10 in "beta then gamma", which
        // covers "then gamma", and expects gamma at 10. The case before it selects "beta the" and
        // finds nothing.
        const int found = FindInRecords(edit, QString::fromLatin1(c.text), types, c.scope,
                                        c.fromCursor, c.afterSelection, true);
        EXPECT_EQ(found, c.position);
        EXPECT_EQ(RecNo(), c.record);
        // Every case, found or not, must leave the dataset in browse mode, so the walk must not
        // leave an edit open.
        EXPECT_EQ(table->State(), dsBrowse);
        // A match is left selected in the editor, and the editor has the focus so that the
        // selection shows.
        if (c.position >= 0) {
            EXPECT_EQ(edit->SelStart(), c.position);
            EXPECT_EQ(edit->SelText(), QString::fromLatin1(c.text));
            EXPECT_TRUE(edit->Focused());
        }
    }
    // Every queued step was used, so each not-found case did show its message exactly once.
    EXPECT_EQ(driver->Pending(), 0);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

TEST_F(SearchEngine, TheNotFoundMessageTakesTheTextLiterally)
{
    SetTexts({"a", "b", "c"});
    GoTo(2);
    // "%1" and "%s" must appear unchanged in the message, so the text must not pass through a
    // format or argument substitution.
    for (const char* text : {"abc", "%1 and 50%", "%s"}) {
        driver->Then(Message());
        EXPECT_EQ(FindInRecords(edit, QString::fromLatin1(text), {}, ssGlobal, false, false, true),
                  -1);
        EXPECT_EQ(RecNo(), 2);
    }
    EXPECT_EQ(messages, (QStringList{"Text 'abc' not found", "Text '%1 and 50%' not found",
                                     "Text '%s' not found"}));
    // Silent when asked to be; a control without a field finds nothing and says nothing.
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("abc"), {}, ssGlobal, false, false, false), -1);
    // With no field, the find returns -1 and the replace returns mrCancel, and neither shows a
    // dialog.
    edit->SetDataField(QString());
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("a"), {}, ssGlobal, false, false, true), -1);
    EXPECT_EQ(ReplaceInRecords(edit, QStringLiteral("a"), QStringLiteral("b"), {}, ssGlobal, false,
                               false, true, false),
              mrCancel);
    EXPECT_EQ(messages.size(), 3);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

// At the last record Next does not move; that record must not be searched again from its start.
TEST_F(SearchEngine, TheLastRecordIsSearchedOnce)
{
    SetTexts({"dog", "bird", "cat and cat"});
    GoTo(3);
    // The second "cat" in "cat and cat" starts at 8. Searching after it from the last record must
    // give -1, not the first "cat" at 0 found again after a Next that did not move.
    Select(8, 3); // the second cat
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("cat"), {}, ssFromCurrent, true, true, false), -1);
    EXPECT_EQ(RecNo(), 3);

    // Repeated replacing whose replacement holds the text: each occurrence once.
    SetTexts({"cat", "dog", "cat cat"});
    // The first call starts from the record's start. The loop then continues from the cursor and
    // after the selection until mrCancel. Because "cats" contains "cat", starting anywhere but
    // after the replacement would find it again and never end.
    int result = ReplaceInRecords(edit, QStringLiteral("cat"), QStringLiteral("cats"), {}, ssGlobal,
                                  false, false, true, false);
    while (result != mrCancel)
        result = ReplaceInRecords(edit, QStringLiteral("cat"), QStringLiteral("cats"), {}, ssGlobal,
                                  true, true, false, false);
    EXPECT_EQ(Stored(), (QStringList{"cats", "dog", "cats cats"}));
    // The last call found nothing and left the dataset on the record where that search began.
    EXPECT_EQ(RecNo(), 3); // where the last, unsuccessful search began
    EXPECT_EQ(table->State(), dsBrowse);

    // A declined occurrence is not asked again.
    driver->Then(Answer("BtnNo")).Then(Answer("BtnNo")).Then(Answer("BtnNo"));
    result = ReplaceInRecords(edit, QStringLiteral("cats"), QStringLiteral("x"), {}, ssGlobal,
                              false, false, true, true);
    while (result != mrCancel)
        result = ReplaceInRecords(edit, QStringLiteral("cats"), QStringLiteral("x"), {}, ssGlobal,
                                  true, true, false, true);
    // Exactly three questions were asked: once an occurrence is declined, the next call starting
    // after the selection moves past it.
    EXPECT_EQ(questions.size(), 3);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
    EXPECT_EQ(Stored(), (QStringList{"cats", "dog", "cats cats"}));
}

// Hidden text is no part of what the search walks, whether a record is read for its plain text
// or shown in the editor: neither found nor replaced, and still stored after a replacement.
TEST_F(SearchEngine, HiddenTextIsNeitherFoundNorReplaced)
{
    // "\v" groups are hidden text. Record 1 shows "one  two", and record 2 shows "three needle"
    // behind a hidden "needle ".
    SetTexts({"{\\rtf1 one {\\v needle} two\\par}", "{\\rtf1 {\\v needle }three needle\\par}",
              "nothing here"});
    driver->Then(Message());
    // SetTexts leaves the dataset on record 1, where the only "needle" is hidden, so the
    // only-current search shows the one queued message.
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("needle"), {stWholeWord}, ssOnlyCurrent, false,
                            false, true),
              -1);
    // Record 2's visible text is "three needle", so the match is at 6, past "three ".
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("needle"), {}, ssGlobal, false, false, true), 6);
    EXPECT_EQ(RecNo(), 2);
    EXPECT_EQ(edit->SelText(), QStringLiteral("needle"));

    GoTo(1);
    int result = ReplaceInRecords(edit, QStringLiteral("needle"), QStringLiteral("pin"), {},
                                  ssGlobal, false, false, true, false);
    while (result != mrCancel)
        result = ReplaceInRecords(edit, QStringLiteral("needle"), QStringLiteral("pin"), {},
                                  ssGlobal, true, true, false, false);
    // Stored gives plain text only. The hidden runs are checked separately below by parsing the
    // RTF.
    EXPECT_EQ(Stored().join(QLatin1Char('|')), QStringLiteral("one  two|three pin|nothing here"));
    QStringList hidden;
    // A second connection reads the raw RTF, and every hidden run's text is collected. Both hidden
    // "needle" runs must survive the replace-all unchanged.
    auto other = OpenTable();
    for (other->First(); !other->Eof(); other->Next()) {
        const RichDocument doc = ReadRtf(other->FieldByName(QStringLiteral("Rich"))->AsBytes());
        for (const RichParagraph& p : doc.Paragraphs())
            for (const RichRun& r : p.runs)
                if (r.format.hidden)
                    hidden << r.text;
    }
    EXPECT_EQ(hidden, (QStringList{"needle", "needle "}));
    EXPECT_EQ(messages, QStringList{"Text 'needle' not found"});
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

TEST_F(SearchEngine, TheAnswerDecidesTheResult)
{
    struct Case
    {
        const char* button; // empty: no question
        int result;
        const char* text;
    } cases[] = {
        {"BtnYes", mrYes, "Bob has a dog"}, {"BtnAll", mrAll, "Bob has a dog"},
        {"BtnNo", mrNo, "Bob has a cat"},   {"BtnCancel", mrCancel, "Bob has a cat"},
        {"", mrYes, "Bob has a dog"},
    };
    SetTexts({"Ann", "Bob has a cat", "Cid"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // With no button named, ReplaceInRecords is called without prompting, and mrYes is
        // expected.
        const bool prompt = *c.button != 0;
        if (prompt)
            driver->Then(Answer(QString::fromLatin1(c.button)));
        GoTo(2);
        // Record 2 is "Bob has a cat", and only the current record is searched.
        EXPECT_EQ(ReplaceInRecords(edit, QStringLiteral("cat"), QStringLiteral("dog"), {},
                                   ssOnlyCurrent, false, false, true, prompt),
                  c.result);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.text));
        // Edit mode was entered before the question, whatever the answer.
        EXPECT_EQ(table->State(), dsEdit);
        // No and Cancel leave the occurrence selected. Yes and All replace it and put the caret
        // after the replacement: "Bob has a dog" is 13 characters long, so SelStart is 13.
        if (c.result == mrNo || c.result == mrCancel)
            EXPECT_EQ(edit->SelText(), QStringLiteral("cat"));
        else
            EXPECT_EQ(edit->SelStart(), 13);
        // Discarding the edit gives every case the unchanged "Bob has a cat" again.
        table->Cancel();
    }
    // The close box is Cancel; an empty replacement deletes.
    driver->CloseBox();
    GoTo(2);
    EXPECT_EQ(ReplaceInRecords(edit, QStringLiteral("cat"), QString(), {}, ssOnlyCurrent, false,
                               false, true, true),
              mrCancel);
    table->Cancel();
    // Called without a prompt and with an empty replacement, this removes " a cat" and returns
    // mrYes, leaving "Bob has".
    EXPECT_EQ(ReplaceInRecords(edit, QStringLiteral(" a cat"), QString(), {}, ssOnlyCurrent, false,
                               false, true, false),
              mrYes);
    EXPECT_EQ(edit->Text(), QStringLiteral("Bob has"));
    EXPECT_TRUE(driver->Unexpected().isEmpty());
    // One confirmation dialog, reused.
    EXPECT_EQ(questions, QStringList(4, QStringLiteral("TDialReplace")));
}

TEST_F(SearchEngine, APlainDataAwareRichEditGetsTheOccurrenceSelectedAgain)
{
    // A plain TDBRichEdit on the same source and field, so the replace path is checked without the
    // fixture's TVynDBRichEdit.
    auto* plain = new TDBRichEdit(form);
    plain->SetParent(form);
    plain->SetBounds(8, 140, 300, 60);
    plain->SetDataSource(source);
    plain->SetDataField(QStringLiteral("Rich"));
    SetTexts({"Ann", "Bob has a cat", "Cid"});
    GoTo(2);
    EXPECT_EQ(ReplaceInRecords(plain, QStringLiteral("cat"), QStringLiteral("dog"), {},
                               ssOnlyCurrent, false, false, true, false),
              mrYes);
    EXPECT_EQ(plain->Text(), QStringLiteral("Bob has a dog"));
    // The replacement is in the editor and the edit buffer only, and it reaches the table only
    // once it is posted.
    table->Post();
    EXPECT_EQ(Stored()[1], QStringLiteral("Bob has a dog"));
}

// A control that cannot edit its record must not change it: a read-only control, a source
// without AutoEdit, also while the dataset already edits; the plain control alike.
TEST_F(SearchEngine, NothingIsReplacedWhereTheControlCannotEdit)
{
    auto* plain = new TDBRichEdit(form);
    plain->SetParent(form);
    plain->SetBounds(8, 140, 300, 60);
    plain->SetDataSource(source);
    plain->SetDataField(QStringLiteral("Rich"));
    SetTexts({"Ann", "Bob has a cat", "Cid"});
    struct Case
    {
        const char* what;
        bool readOnly, autoEdit, editing;
    } cases[] = {
        {"read-only control", true, true, false},
        {"AutoEdit off", false, false, false},
        {"read-only control, dataset editing", true, true, true},
    };
    // Each case runs on the fixture's editor and on the plain one.
    for (TDBRichEdit* control : {static_cast<TDBRichEdit*>(edit), plain}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (control == plain ? ", plain" : ""));
            GoTo(2);
            control->SetReadOnly(c.readOnly);
            source->SetAutoEdit(c.autoEdit);
            // This case starts with the dataset already editing, so an open edit must not let a
            // read-only control replace.
            if (c.editing)
                table->Edit();
            EXPECT_EQ(ReplaceInRecords(control, QStringLiteral("cat"), QStringLiteral("dog"), {},
                                       ssOnlyCurrent, false, false, true, false),
                      mrCancel);
            EXPECT_EQ(control->Text(), QStringLiteral("Bob has a cat"));
            // Leaving the record and returning to browse mode, then restoring ReadOnly and
            // AutoEdit, gives the next case the same starting conditions.
            table->Next();
            table->CheckBrowseMode();
            control->SetReadOnly(false);
            source->SetAutoEdit(true);
        }
    }
    // No case stored anything.
    EXPECT_EQ(Stored()[1], QStringLiteral("Bob has a cat"));
    // A field that cannot be modified: not even a search.
    table->FieldByName(QStringLiteral("Rich"))->SetReadOnly(true);
    GoTo(3);
    // The field itself is read-only, so the global replace gives up before walking: the dataset
    // stays on record 3.
    EXPECT_EQ(ReplaceInRecords(edit, QStringLiteral("cat"), QStringLiteral("dog"), {}, ssGlobal,
                               false, false, true, false),
              mrCancel);
    EXPECT_EQ(RecNo(), 3);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

// Entering edit mode re-reads the record: another user's change must not take the replacement
// to wherever the caret ends up.
TEST_F(SearchEngine, ARecordChangedElsewhereIsNotReplacedBlindly)
{
    struct Case
    {
        const char* elsewhere;
        int result;
        const char* text;
    } cases[] = {
        {"Once Bob had a cat", mrCancel, "Once Bob had a cat"},
        {"Bob has a cat and a dog", mrYes, "Bob has a dog and a dog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        // Texts are reset for each case, because the second case posts its replacement.
        SetTexts({"Ann", "Bob has a cat", "Cid"});
        GoTo(2);
        {
            // Another connection changes record 2 and posts it. The fixture's editor still shows
            // the old text.
            auto other = OpenTable();
            other->Next();
            other->Edit();
            other->FieldByName(QStringLiteral("Rich"))
                ->SetAsString(QString::fromLatin1(c.elsewhere));
            other->Post();
        }
        // In the first case, "cat" has moved from 10 to 15 in the re-read text, and nothing is
        // replaced. In the second it is still at 10 and is replaced.
        EXPECT_EQ(ReplaceInRecords(edit, QStringLiteral("cat"), QStringLiteral("dog"), {},
                                   ssOnlyCurrent, false, false, true, false),
                  c.result);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.text));
        // Posts the replacement, if any, before the next case resets the texts.
        table->Post();
    }
}

// An insert in progress has no bookmark: it is completed just before the walk first moves,
// and a text in the new record itself is found there without posting.
TEST_F(SearchEngine, AWalkStartedWhileInsertingCompletesTheInsertFirst)
{
    // By name, so that the new record, once stored, is not where the walk ends.
    table->SetIndexFieldNames(QStringLiteral("Name"));
    SetTexts({"Ann", "Bob has a cat", "Cid"});
    GoTo(2);
    // The new record is not posted. It sorts before "Ann" by name, so once stored it becomes
    // record 1.
    table->Insert();
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Amy"));
    table->FieldByName(QStringLiteral("Rich"))->SetAsString(QStringLiteral("a zebra"));
    // "a zebra" holds "zebra" at 2. It is found in the insert buffer, and the dataset stays in
    // insert mode.
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("zebra"), {}, ssFromCurrent, false, false, true),
              2);
    EXPECT_EQ(table->State(), dsInsert);

    driver->Then(Message());
    // The walk has to move, so the insert is posted first. Afterwards the dataset is on "Amy" at
    // record 1, where the walk began, and the table holds four records.
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("lion"), {}, ssFromCurrent, false, false, true),
              -1);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(Name(table), QStringLiteral("Amy"));
    EXPECT_EQ(RecNo(), 1);
    EXPECT_EQ(messages, QStringList{"Text 'lion' not found"});
    EXPECT_EQ(Stored().size(), 4);
}
