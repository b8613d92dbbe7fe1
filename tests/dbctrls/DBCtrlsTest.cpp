/*
 * Drives data-aware edits, memos, combo boxes and grids on the fixture's three-record people table
 * (Ann, Bob, Cid) with simulated keys, clicks and wheel turns, then checks both the controls and
 * the table's state and field values. Each test adds controls through Add, which places them at x
 * 8 and a given top and binds them to the fixture's source, then calls Show so the form is active
 * and pending events have run before any input arrives. Input that starts an edit moves the table
 * from dsBrowse to dsEdit, and Post or Cancel returns it. Most steps post or cancel before the
 * next one, so each check starts from browsing.
 */
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "tests/db/DbFixture.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace vyn;
using namespace vyn::test;

// Instantiates the DBCtrlsOnBothTest suite so that each TEST_P below runs once for each engine
// parameter of the BothEngines base.
VYN_ON_EVERY_ENGINE(DBCtrlsOnBothTest);

TEST_P(DBCtrlsOnBothTest, EditTypingEditsPostsAndEscapeResets)
{
    // Different tops, 8 and 40, keep the two 24-pixel-high controls from overlapping.
    auto* edit = Add<TDBEdit>(QStringLiteral("Name"), 8);
    auto* other = Add<TDBEdit>(QStringLiteral("Age"), 40);
    Show();
    // The table opens on its first record, so the bound edit shows Ann as soon as the form is
    // shown.
    EXPECT_EQ(edit->Text(), QStringLiteral("Ann"));
    // The binding is also read back through the published-property lookup by name, not only
    // through the control's own accessors.
    EXPECT_EQ(GetObjectProp(edit, QStringLiteral("DataSource")), source);
    EXPECT_EQ(GetStrProp(edit, QStringLiteral("DataField")), QStringLiteral("Name"));

    edit->SetFocus();
    // End puts the caret after "Ann", so the typed "a" gives "Anna"; without it the caret's
    // starting place would decide where the letter lands.
    QTest::keyClick(edit->Widget(), Qt::Key_End);
    QTest::keyClicks(edit->Widget(), "a");
    // The keystroke alone put the table into dsEdit; no explicit Edit call precedes it.
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->Text(), QStringLiteral("Anna"));
    table->Post(); // the control's text is written first
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Anna"));

    // After the Post the table is browsing again, so this key starts a second edit.
    QTest::keyClicks(edit->Widget(), "x");
    EXPECT_EQ(table->State(), dsEdit);
    // Escape brings back the field's value "Anna" in the control but leaves the table in dsEdit,
    // which is why Cancel follows.
    QTest::keyClick(edit->Widget(), Qt::Key_Escape);
    EXPECT_EQ(edit->Text(), QStringLiteral("Anna"));
    table->Cancel();

    // A letter in a number field beeps and is dropped; no edit starts.
    other->SetFocus();
    // Age holds a number, so the typed letter must leave this text unchanged.
    const QString before = other->Text();
    QTest::keyClicks(other->Widget(), "z");
    EXPECT_EQ(other->Text(), before);
    // dsBrowse shows that the refused key did not start an edit.
    EXPECT_EQ(table->State(), dsBrowse);

    // Moving shows the next record.
    table->Next();
    // Next moves to the second record, and the edit shows it without any input.
    EXPECT_EQ(edit->Text(), QStringLiteral("Bob"));
    // While browsing the edit is read-only: nothing is written without an edit.
    EXPECT_TRUE(static_cast<TCustomEdit*>(edit)->TCustomEdit::ReadOnly());
}

// A value the Age field refuses is reported in a modal form, while the control keeps the typed
// text and the edit stays open.
TEST_P(DBCtrlsOnBothTest, ARejectedValueIsShownAndTheControlKeepsTheText)
{
    auto* age = Add<TDBEdit>(QStringLiteral("Age"), 8);
    auto* name = Add<TDBEdit>(QStringLiteral("Name"), 40);
    Show();
    // The scripted driver answers modal forms without a user: the queued handler records the first
    // form's caption and class name and closes it with mrOk, so the test never blocks.
    TScriptedModalDriver driver;
    QString message;
    driver.Then([&](TCustomForm* f) {
        message = f->Caption() + QLatin1Char('|') + f->ClassName();
        return mrOk;
    });
    age->SetFocus();
    QTest::keyClick(age->Widget(), Qt::Key_End);
    // The digits are appended after the existing age, which is why the check below uses endsWith.
    QTest::keyClicks(age->Widget(), "99999");
    name->SetFocus(); // leaving writes the value back: the field refuses it
    // Processing events lets the refusal's message form appear and be answered by the driver.
    QCoreApplication::processEvents();
    // Exactly one modal form was shown for the single refused value.
    EXPECT_EQ(driver.Shown().size(), 1);
    EXPECT_TRUE(age->Text().endsWith(QStringLiteral("99999")));
    // The table stays in dsEdit, so the refused text is still waiting to be corrected rather than
    // dropped.
    EXPECT_EQ(table->State(), dsEdit);
}

TEST_P(DBCtrlsOnBothTest, AMissingFieldLeavesTheControlEmptyAndNotEditable)
{
    // No field of this name exists, so the control binds to nothing.
    auto* edit = Add<TDBEdit>(QStringLiteral("NoSuchField"), 8);
    Show();
    EXPECT_EQ(edit->Field(), nullptr);
    EXPECT_EQ(edit->Text(), QString());
    edit->SetFocus();
    // Typing into the unbound edit changes neither its text nor the table's state.
    QTest::keyClicks(edit->Widget(), "abc");
    EXPECT_EQ(edit->Text(), QString());
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_P(DBCtrlsOnBothTest, MemoEditsAndPosts)
{
    auto* memo = Add<TDBMemo>(QStringLiteral("Rich"), 8);
    Show();
    memo->SetFocus();
    // Keys go to the memo's inner editor widget, which takes the keyboard input.
    QTest::keyClicks(memo->Editor(), "line one");
    QTest::keyClick(memo->Editor(), Qt::Key_Return);
    QTest::keyClicks(memo->Editor(), "two");
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();
    // The line break typed with Return is stored as a carriage return plus line feed between the
    // two lines.
    EXPECT_EQ(table->FieldByName(QStringLiteral("Rich"))->AsString(),
              QStringLiteral("line one\r\ntwo"));
    // Left, the memo still shows the text, not the field's "(MEMO)" placeholder.
    Add<TDBEdit>(QStringLiteral("Name"), 40)->SetFocus();
    // Adding and focusing another edit takes the focus away from the memo, which is the state the
    // following check needs.
    EXPECT_FALSE(memo->Focused());
    EXPECT_TRUE(memo->Text().startsWith(QStringLiteral("line one"))) << memo->Text().toStdString();
}

TEST_P(DBCtrlsOnBothTest, ComboShowsTheMatchingItemAndWritesTheChoiceBack)
{
    auto* combo = Add<TDBComboBox>(QStringLiteral("Name"), 8);
    // csDropDownList allows only the listed items, so the index shows which item matches the
    // field.
    combo->SetStyle(csDropDownList);
    // The items differ in case from the names, so matching ignores case: Ann gives 1 ("ann"), Bob
    // gives 0 ("BOB"), and Cid matches nothing, giving -1.
    TStringList items(QStringList{"BOB", "ann", "Zed"});
    combo->SetItems(&items);
    Show();
    EXPECT_EQ(combo->ItemIndex(), 1); // "Ann" matches "ann" ignoring case
    table->Next();
    EXPECT_EQ(combo->ItemIndex(), 0);
    table->Next(); // Cid: no item
    EXPECT_EQ(combo->ItemIndex(), -1);

    combo->SetFocus();
    QTest::keyClick(combo->Widget(), Qt::Key_Down); // asks for the edit, then selects
    EXPECT_EQ(table->State(), dsEdit);
    // Choosing the third item writes its text "Zed" exactly as listed; Post stores it in Name.
    combo->ComboBox()->setCurrentIndex(2);
    table->Post();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Zed"));
}

TEST_P(DBCtrlsOnBothTest, ComboRefusesLettersForNumbersAndUndoesAChoiceThatCannotBeEdited)
{
    auto* combo = Add<TDBComboBox>(QStringLiteral("Age"), 8);
    TStringList items(QStringList{"20", "21", "22"});
    combo->SetItems(&items);
    Show();
    combo->SetFocus();
    const QString before = combo->Text();
    // The letter goes to the combo's line edit; the Age field is numeric, so the text stays as it
    // was.
    QTest::keyClicks(combo->ComboBox()->lineEdit(), "q");
    EXPECT_EQ(combo->Text(), before);
    EXPECT_EQ(table->State(), dsBrowse);

    // With AutoEdit off, no user input may start an edit.
    source->SetAutoEdit(false);
    combo->ComboBox()->setCurrentIndex(2); // a user's choice in the list
    // setCurrentIndex alone does not emit activated, so the signal a user's choice sends is
    // emitted by hand.
    emit combo->ComboBox()->activated(2);
    EXPECT_EQ(table->State(), dsBrowse);
    // The choice was undone because no edit could start, and the combo shows the item matching the
    // first record's age again.
    EXPECT_EQ(combo->ItemIndex(), 0); // back to the field's value
    // A Down key cannot change the choice either while no edit can start.
    QTest::keyClick(combo->Widget(), Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_P(DBCtrlsOnBothTest, GridRowsAndColumnsFollowTheTableAndAClickMoves)
{
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(8, 8, 400, 200);
    grid->SetDataSource(source);
    Show();
    // ASSERT stops the test here if the columns are missing, since every later cell check indexes
    // column 1.
    ASSERT_EQ(grid->ColumnCount(), 4);
    EXPECT_EQ(grid->View()->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Name"));
    EXPECT_EQ(grid->RowCount(), 3);
    // CellText takes a row and then a column, so (2, 1) is Cid's Name cell.
    EXPECT_EQ(grid->CellText(2, 1), QStringLiteral("Cid"));
    EXPECT_EQ(grid->CurrentRow(), 0);

    // visualRect is in viewport coordinates, which is why the click goes to the viewport at the
    // cell's centre.
    const QRect cell = grid->View()->visualRect(grid->View()->model()->index(2, 1));
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, cell.center());
    // Clicking a row moves the table to that record.
    EXPECT_EQ(Name(table), QStringLiteral("Cid"));
    EXPECT_EQ(grid->CurrentRow(), 2);

    table->Append();
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Dee"));
    table->Post();
    // The appended and posted record adds a fourth row, and the grid's current row shows it.
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->CellText(grid->CurrentRow(), 1), QStringLiteral("Dee"));

    table->First();
    grid->SetFocus();
    // From the first record, the Down key moves the table to the second one.
    QTest::keyClick(grid->View(), Qt::Key_Down);
    EXPECT_EQ(Name(table), QStringLiteral("Bob"));

    // Edit in place.
    grid->View()->model()->setData(grid->View()->model()->index(1, 1), QStringLiteral("Bobby"));
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();
    EXPECT_EQ(grid->CellText(1, 1), QStringLiteral("Bobby"));

    table->Close();
    // A closed table leaves the grid with no rows and no columns.
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(grid->ColumnCount(), 0);
}

TEST_P(DBCtrlsOnBothTest, AGridKeepsAWindowNotTheTable)
{
    // Fills a table "Many" with 300 people. The arg call pads each number to three digits, so 7
    // becomes "P007" and the last name is "P299".
    auto big = MakePeople(
        [] {
            QStringList n;
            for (int i = 0; i < 300; ++i)
                n << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            return n;
        }(),
        QStringLiteral("Many"));
    big->Close();
    // The fixture's table is closed and reopened on "Many", so the grid binds to the big table
    // through the same source.
    table->Close();
    table->SetTableName(QStringLiteral("Many"));
    table->Open();
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(8, 8, 400, 200);
    grid->SetDataSource(source);
    Show();
    // The grid shows only a window of rows, more than three and fewer than twenty, far fewer than
    // the 300 records.
    EXPECT_GT(grid->RowCount(), 3);
    EXPECT_LT(grid->RowCount(), 20);
    // The table keeps buffered exactly the records the grid shows.
    EXPECT_EQ(table->BufferedRecords(), grid->RowCount());
    table->Last();
    // After Last the grid's current row shows the final record.
    EXPECT_EQ(grid->CellText(grid->CurrentRow(), 1), QStringLiteral("P299"));
    // An angle delta of +240 is two wheel notches of 120 away from the user, which scrolls up.
    // From P299 the table moves two records back, to P297.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid->View()->viewport(), &wheel);
    EXPECT_EQ(Name(table), QStringLiteral("P297"));
}

// Whole rows only. Moving through more records than fit, every row the grid counts lies wholly
// in what can be seen of it (a form's edge or a panel may cut it off), shows its record, and
// leaves no room for another; the first row starts right under the titles.
TEST_P(DBCtrlsOnBothTest, AGridShowsOnlyWholeVisibleRowsWhileMovingThroughTheRecords)
{
    // Forty names, padded to two digits, from "P00" to "P39".
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    MakePeople(names, QStringLiteral("Many"))->Close();
    table->Close();
    table->SetTableName(QStringLiteral("Many"));
    table->Open();
    QWidget* window = form->Widget();
    Show();

    struct Case
    {
        // Each case names a placement of the grid whose visible part the check measures.
        const char* what;
        int top;
        int height;
        bool titles;
        bool inPanel;
        bool cutByForm; // a taller form shows more rows
    } cases[] = {
        {"inside the form", 8, 130, true, false, false},
        {"cut off by the form's bottom edge", 150, 200, true, false, true},
        {"cut off, without titles", 190, 200, false, false, true},
        {"cut off by a panel", 4, 200, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPanel* panel = nullptr;
        if (c.inPanel) {
            panel = new TPanel(form);
            panel->SetParent(form);
            panel->SetBounds(0, 0, 420, 150);
        }
        auto* grid = new TDBGrid(form);
        // The grid goes into the panel when the case has one, otherwise straight onto the form.
        grid->SetParent(panel ? static_cast<TWinControl*>(panel) : form);
        grid->SetBounds(8, c.top, 400, c.height);
        if (!c.titles)
            grid->SetOptions(grid->Options() - TDBGridOptions{dgTitles});
        grid->SetDataSource(source);
        // Pending layout and events run first, so the view's rows and sizes are settled before
        // they are measured.
        QCoreApplication::processEvents();
        QTableView* view = grid->View();

        const auto check = [&](const QString& step) {
            SCOPED_TRACE(step.toStdString());
            const int rows = grid->RowCount();
            ASSERT_GT(rows, 1);
            ASSERT_EQ(view->model()->rowCount(), rows);
            // What can be seen of the rows' area, in the form's coordinates.
            QRect visible(view->viewport()->mapTo(window, QPoint(0, 0)), view->viewport()->size());
            // Each ancestor up to the window narrows the visible area, so clipping by a panel and
            // by the form's edge both count.
            for (QWidget* w = view->parentWidget(); w;
                 w = w->isWindow() ? nullptr : w->parentWidget())
                visible &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
            // RecNo counts from 1, so current is the 0-based index into names.
            const int current = table->RecNo() - 1;
            // Row 0 starts at the viewport's top, right under the titles.
            EXPECT_EQ(view->rowViewportPosition(0), 0);
            int lastBottom = 0;
            for (int r = 0; r < rows; ++r) {
                const int top =
                    view->viewport()->mapTo(window, QPoint(0, view->rowViewportPosition(r))).y();
                lastBottom = top + view->rowHeight(r);
                EXPECT_GE(top, visible.top()) << "row " << r;
                // QRect::bottom() is top plus height minus one, so bottom() + 1 is the first pixel
                // below the visible area.
                EXPECT_LE(lastBottom, visible.bottom() + 1) << "row " << r;
                // Row r shows the name current - CurrentRow + r; for example, with the table on
                // P25 and the grid's current row 3, row 0 shows P22.
                EXPECT_EQ(view->model()->data(view->model()->index(r, 1)).toString(),
                          names.value(current - grid->CurrentRow() + r))
                    << "row " << r;
            }
            // The space left under the last row is smaller than a row, so no further whole row
            // would fit.
            EXPECT_LT(visible.bottom() + 1 - lastBottom, view->rowHeight(0));
            // The view's current cell follows the grid's current row and shows the table's current
            // name.
            EXPECT_EQ(view->currentIndex().row(), grid->CurrentRow());
            EXPECT_EQ(view->model()->data(view->model()->index(view->currentIndex().row(), 1)),
                      Name(table));
        };

        table->First();
        // One failing step tells it all.
        for (int i = 0; i < names.size() && !HasFailure(); ++i, table->Next())
            check(QStringLiteral("forward at %1").arg(i));
        for (int i = names.size() - 1; i >= 0 && !HasFailure(); --i, table->Prior())
            check(QStringLiteral("back at %1").arg(i));
        // The backward walk ends on the first record; the jump of 20 then lands well inside the
        // table.
        table->MoveBy(20);
        check(QStringLiteral("after a jump"));

        // A taller form shows more of the grid, and its rows follow.
        const int before = grid->RowCount();
        // Growing the form by 120 pixels adds rows only when the form's edge was what cut the
        // grid; inside the form or in the panel the count stays the same.
        form->SetHeight(form->Height() + 120);
        QCoreApplication::processEvents();
        check(QStringLiteral("in a taller form"));
        EXPECT_EQ(grid->RowCount() > before, c.cutByForm);
        form->SetHeight(form->Height() - 120);
        QCoreApplication::processEvents();
        check(QStringLiteral("back in the lower form"));
        // Returning to the lower height gives back the earlier row count.
        EXPECT_EQ(grid->RowCount(), before);
        // Deleting the grid and the panel (null when unused) leaves the form free for the next
        // case.
        delete grid;
        delete panel;
    }
}

// A field whose text cannot be formatted (here: its handler raises) never lets an exception
// reach Qt's painting: the cell shows the stored value, and the grid's place stays.
TEST_F(DBCtrlsTest, AGridShowsAValueItCannotFormatAsStored)
{
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(8, 8, 400, 200);
    grid->SetDataSource(source);
    Show();
    // Any call for the Name field's display text now throws.
    table->FieldByName(QStringLiteral("Name"))->OnGetText = [](TField*, QString&, bool) {
        throw EConvertError(QStringLiteral("cannot format"));
    };
    const int row = grid->CurrentRow();
    // The cell falls back to the stored value, and neither the grid's current row nor the table's
    // record moves.
    EXPECT_EQ(grid->CellText(1, 1), QStringLiteral("Bob"));
    EXPECT_EQ(grid->CurrentRow(), row);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
    // repaint paints at once, so a throwing handler would be reached here during painting.
    grid->Widget()->repaint();
    // Clearing the handler keeps the throwing formatter away from any later use of the field.
    table->FieldByName(QStringLiteral("Name"))->OnGetText = nullptr;
}

// Typing stops at the string field's size.
TEST_P(DBCtrlsOnBothTest, AnEditTakesNoMoreThanItsFieldHolds)
{
    auto* edit = Add<TDBEdit>(QStringLiteral("Name"), 8);
    Show();
    edit->SetFocus();
    QTest::keyClick(edit->Widget(), Qt::Key_End);
    // Sixty x's follow "Ann", but the text stops at 40 characters: "Ann" plus 37 x's, with the
    // other 23 dropped. Post stores exactly those 40.
    QTest::keyClicks(edit->Widget(), QString(60, QLatin1Char('x')));
    EXPECT_EQ(edit->Text().size(), 40);
    table->Post();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString().size(), 40);
}
