/*
 * Tests the context menus for data-aware controls: a field-control menu with navigation and record
 * commands, a memo menu that adds Copy, Insert and Select All, and a shared instance returned by
 * FieldControlsPopupMenu. The fixture opens a form on a People table with a data-aware edit on
 * Name, a data-aware memo and a plain edit. It collects each exception the application reports in
 * Errors and each key that still reaches the Name edit in KeysSeen. Menus are opened by a real
 * right click or the menu key and answered by a scripted popup driver, while confirmation boxes
 * are answered by a scripted modal driver. Two menu subclasses check how each level adds and
 * enables its own items.
 */
#include "menus/VynPopup.h"

#include "dataset/VynDB.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBRichEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/StdCtrls.h"
#include "tests/db/DbFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <functional>

using namespace vyn;
using namespace vyn::test;

// Lets the test framework print QString values readably in failure messages.
inline void PrintTo(const QString& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}

namespace {

// A table class as an application would publish it for the menus: a title, the actions it
// allows and the handler asked before inserting or deleting.
class TActionTable : public TTable
{
    VYN_CLASS(TActionTable, TTable)
public:
    explicit TActionTable(TComponent* AOwner) : TTable(AOwner) {}
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& Value) { m_caption = Value; }
    TVynDBActions Actions() const { return m_actions; }
    void SetActions(TVynDBActions Value) { m_actions = Value; }
    // Called with Allow set before an insert or delete; the test handlers either clear Allow to
    // refuse the command or leave it set.
    TVynDBActionEvent OnAction;

private:
    QString m_caption;
    // All three actions by default, so the menus act as on an unrestricted table until a test
    // narrows the set.
    TVynDBActions m_actions{vaInsert, vaDelete, vaClone};
};

const TClassInfo& TActionTable::StaticClassInfo()
{
    using C = TActionTable;
    // Registers Caption, Actions and OnAction by name in the class information; a plain TTable has
    // none of them, which several tests use to check the menus' behaviour without them.
    static const TClassInfo info = TClassBuilder<C>("TActionTable")
                                       .Property("Caption", &C::Caption, &C::SetCaption)
                                       .Property("Actions", &C::Actions, &C::SetActions)
                                       .Member("OnAction", &C::OnAction)
                                       .Build();
    return info;
}

// Shows and enables the insert and delete commands, which the library's own menus never do.
class TRecordMenu : public TPopupMenuVynDBControls
{
public:
    explicit TRecordMenu(TComponent* AOwner) : TPopupMenuVynDBControls(AOwner)
    {
        // The first two items start hidden; once visible, their keypad shortcuts insert and
        // delete, whereas while hidden the shortcuts are swallowed with no effect.
        Items()->Items(0)->SetVisible(true);
        Items()->Items(1)->SetVisible(true);
    }

protected:
    void EnableItems(int Offset) override
    {
        // The base enabling runs first; the two items at Offset are then turned on whenever a
        // dataset that accepts changes is attached, and otherwise keep what the base gave them.
        TPopupMenuVynDBControls::EnableItems(Offset);
        if (FDataSet && FDataSet->CanModify()) {
            Items()->Items(Offset)->SetEnabled(true);
            Items()->Items(Offset + 1)->SetEnabled(true);
        }
    }
};

// A third level: its own items above the field-control menu's, with its own count.
class TMarkedMenu : public TPopupMenuVynDBFieldControls
{
public:
    explicit TMarkedMenu(TComponent* AOwner) : TPopupMenuVynDBFieldControls(AOwner)
    {
        // Inserted at the top, above every inherited item.
        InsertItem(
            0, QStringLiteral("Mark"), [this](TObject*) { ++Marks; }, scNone);
        InsertItem(1, QStringLiteral("-"), nullptr, scNone);
        // The number of items this level owns, used by EnableItems to move the inherited items'
        // offset past them.
        FOwnItemCount = 2;
    }
    int Marks = 0;

protected:
    void EnableItems(int Offset) override
    {
        // The inherited items begin after this level's two, so the base is called with the offset
        // moved past them; Mark, at Offset itself, is on whenever a dataset is attached.
        TPopupMenuVynDBFieldControls::EnableItems(Offset + FOwnItemCount);
        Items()->Items(Offset)->SetEnabled(FDataSet != nullptr);
    }

private:
    int FOwnItemCount = 0;
};

QStringList EnabledCaptions(TPopupMenu* Menu)
{
    // Captions of the items with Enabled set, in menu order; visibility is not checked.
    QStringList result;
    for (int i = 0; i < Menu->Items()->Count(); ++i)
        if (Menu->Items()->Items(i)->Enabled())
            result << Menu->Items()->Items(i)->Caption();
    return result;
}

} // namespace

// A form on the people table (Ann, Bob, Cid) with a data-aware edit on Name, a memo on Rich and
// a plain edit; the focus in the Name edit.
class PopupTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        app = std::make_unique<TApplication>();
        app->Initialize();
        // Exceptions raised by menu commands reach this handler instead of a dialog, and their
        // messages are kept for the tests to check.
        app->OnException = [this](TObject*, const Exception& E) { Errors << E.Message(); };
        // An empty clipboard keeps Insert off unless a test puts text there.
        Clipboard()->Clear();
        // Creates People with three records and closes it, so the form's table opens it fresh.
        MakePeople({"Ann", "Bob", "Cid"})->Close();
        form = new TForm(app.get());
        form->SetBounds(100, 100, 420, 300);
        table = new TActionTable(form);
        table->SetDatabaseName(dir.Path());
        table->SetTableName(QStringLiteral("People"));
        source = new TDataSource(form);
        source->SetDataSet(table);
        table->Open();
        name = Add<TDBEdit>(QStringLiteral("Name"), 8);
        memo = Add<TDBMemo>(QStringLiteral("Rich"), 40);
        plain = new TEdit(form);
        plain->SetParent(form);
        plain->SetBounds(8, 150, 200, 24);
        // Showing and activating the window, then processing events, gives it real focus, which
        // the menu key and shortcut tests need.
        form->Show();
        form->Widget()->activateWindow();
        QCoreApplication::processEvents();
        name->SetFocus();
        // Set after the focus change; modifier keys are left out, so any shortcut the menu takes
        // leaves KeysSeen empty.
        name->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
            if (Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU)
                KeysSeen << Key;
        };
    }
    void TearDown() override
    {
        // Releasing the application first frees the form and what it owns before the base teardown
        // runs.
        app.reset();
        DbTest::TearDown();
    }
    template <class C> C* Add(const QString& field, int top)
    {
        auto* c = new C(form);
        c->SetParent(form);
        // The memo on Rich gets a taller box than the single-line controls.
        c->SetBounds(8, top, 200, field == QLatin1String("Rich") ? 80 : 24);
        c->SetDataSource(source);
        c->SetDataField(field);
        return c;
    }

    // A right click on the control as the window system delivers it; Step answers the menu.
    void RightClick(TControl* Control, TScriptedPopupDriver::TStep Step)
    {
        TScriptedPopupDriver driver;
        // The step receives the menu as it opens and returns the item to choose, or null to close
        // the menu without choosing.
        driver.Then(std::move(Step));
        QWidget* w = Control->Widget();
        // For a memo the click goes to the editor's viewport, the widget that takes mouse input.
        if (auto* m = dynamic_cast<TMemo*>(Control))
            w = m->Editor()->viewport();
        const QPoint at = w->mapTo(form->Widget(), w->rect().center());
        // The click is sent to the form's window at the control's centre, mapped into form
        // coordinates.
        QTest::mouseClick(form->Widget()->windowHandle(), Qt::RightButton, {}, at);
        // The queued step must have run, and no popup may have appeared without a step for it.
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_TRUE(driver.Unexpected().isEmpty());
    }
    // The enabled items as the menu opens on a right click on the control.
    QStringList EnabledOnRightClick(TControl* Control)
    {
        QStringList seen;
        RightClick(Control, [&](TPopupMenu* m) -> TMenuItem* {
            seen = EnabledCaptions(m);
            return nullptr;
        });
        return seen;
    }
    // The same through the menu key in the focused control.
    QStringList EnabledOnMenuKey()
    {
        QStringList seen;
        TScriptedPopupDriver driver;
        driver.Then([&](TPopupMenu* m) -> TMenuItem* {
            seen = EnabledCaptions(m);
            return nullptr;
        });
        // The menu key goes to whatever widget has the focus, not to a chosen control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        EXPECT_EQ(driver.Pending(), 0);
        return seen;
    }
    void Choose(TControl* Control, const QString& Caption)
    {
        RightClick(Control, [Caption](TPopupMenu* m) { return m->Items()->Find(Caption); });
    }
    void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Key, Modifiers);
    }
    // Counts through a fresh table object, so only posted records are seen.
    int RecordCount() { return OpenTable()->RecordCount(); }

    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
    TActionTable* table = nullptr;
    TDataSource* source = nullptr;
    TDBEdit* name = nullptr;
    TDBMemo* memo = nullptr;
    TEdit* plain = nullptr;
    QStringList Errors;
    QList<Word> KeysSeen;
};

TEST_F(PopupTest, TheFieldControlMenuEnablesWhatTheDataSetAllows)
{
    auto* menu = new TPopupMenuVynDBFieldControls(form);
    name->SetPopupMenu(menu);
    auto plainTable = OpenTable();
    // A second table with no records, for the empty case.
    auto emptyTable = MakePeople({}, QStringLiteral("Empty"));
    TDataSource plainSource(nullptr);

    // On the first record after opening, First and Prior are off, and with nothing being edited
    // Post and Cancel are off too.
    const QStringList browseFirst{"Next record", "Last record", "Edit record", "Refresh data",
                                  "Clone record"};
    const QStringList navigation{"First record", "Prior record", "Next record", "Last record"};
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QStringList enabled;
    };
    const std::vector<Case> cases = {
        {"browsing on the first record", [] {}, browseFirst},
        {"closed", [&] { table->Close(); }, {}},
        {"read-only",
         [&] {
             table->Close();
             table->SetReadOnly(true);
             table->Open();
         },
         {"Next record", "Last record", "Refresh data"}},
        {"empty", [&] { source->SetDataSet(emptyTable.get()); }, {"Refresh data", "Clone record"}},
        {"no dataset", [&] { source->SetDataSet(nullptr); }, {}},
        {"at the end",
         [&] { table->Last(); },
         {"First record", "Prior record", "Edit record", "Refresh data", "Clone record"}},
        {"first record reached by Prior",
         [&] {
             // Arriving at the first record by Prior leaves First and Prior enabled, unlike the
             // position right after opening.
             table->Next();
             table->Prior();
         },
         navigation + QStringList{"Edit record", "Refresh data", "Clone record"}},
        {"editing",
         [&] {
             table->Next();
             table->Edit();
         },
         navigation + QStringList{"Post edit", "Cancel edit", "Refresh data", "Clone record"}},
        {"inserting", [&] { table->Insert(); },
         navigation + QStringList{"Post edit", "Cancel edit", "Refresh data", "Clone record"}},
        {"Actions without cloning",
         [&] {
             // Clone follows vaClone; dropping insert and delete from Actions changes nothing
             // here, as this menu keeps those items hidden.
             table->SetActions({vaInsert, vaDelete});
         },
         {"Next record", "Last record", "Edit record", "Refresh data"}},
        {"Actions with cloning only", [&] { table->SetActions({vaClone}); }, browseFirst},
        {"a class without Actions",
         [&] {
             // A plain TTable publishes no Actions, so Clone stays enabled.
             plainTable->First();
             source->SetDataSet(plainTable.get());
         },
         browseFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state: pending changes dropped, the table writable with
        // all actions, reopened on its first record and attached to the source.
        if (table->Active())
            table->Cancel();
        table->Close();
        table->SetReadOnly(false);
        table->SetActions({vaInsert, vaDelete, vaClone});
        table->Open();
        source->SetDataSet(table);
        c.arrange();
        EXPECT_EQ(EnabledOnRightClick(name), c.enabled);
        // The menu must enable the same items whether it opens by mouse or by the menu key.
        EXPECT_EQ(EnabledOnMenuKey(), c.enabled);
    }
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(PopupTest, AControlWithoutADataSetOrAFocusThatDoesNotCarryTheMenuGetsNothing)
{
    auto* menu = new TPopupMenuVynDBMemo(form);
    // The plain edit carries the memo menu but has no DataSource, so nothing is enabled.
    plain->SetPopupMenu(menu);
    memo->SetPopupMenu(menu);
    plain->SetText(QStringLiteral("plain text"));
    plain->SetFocus();
    plain->SelectAll();
    Clipboard()->SetAsText(QStringLiteral("x"));
    // The plain edit publishes no DataSource.
    EXPECT_EQ(EnabledOnRightClick(plain), QStringList());
    // A click on the memo while the focus is in a control without this menu: the refresh for
    // the focused control finds nothing.
    name->SetFocus();
    EXPECT_EQ(EnabledOnRightClick(memo), QStringList());
    // Giving the focused edit a different menu changes nothing: the focused control must carry
    // this same menu.
    name->SetPopupMenu(FieldControlsPopupMenu());
    EXPECT_EQ(EnabledOnRightClick(memo), QStringList());
}

TEST_F(PopupTest, ShortcutsAreTakenByTheMenuEvenWhenTheirItemIsHiddenOrDisabled)
{
    name->SetPopupMenu(FieldControlsPopupMenu());
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* current; // the record afterwards
        TDataSetState state;
    };
    // The cases run in order on one table, each starting where the last left off: from Ann,
    // Ctrl+End moves to Cid, then the keys step back and forth.
    const Case cases[] = {
        {"Ctrl+Home on the first record: disabled", Qt::Key_Home, Qt::ControlModifier, "Ann",
         dsBrowse},
        {"Ctrl+PgUp on the first record: disabled", Qt::Key_PageUp, Qt::ControlModifier, "Ann",
         dsBrowse},
        {"Ctrl+S while browsing: disabled", Qt::Key_S, Qt::ControlModifier, "Ann", dsBrowse},
        {"Ctrl+keypad plus: hidden", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "Ann",
         dsBrowse},
        {"Ctrl+keypad minus: hidden", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier,
         "Ann", dsBrowse},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, "Cid", dsBrowse},
        {"Ctrl+PgDn at the end: disabled", Qt::Key_PageDown, Qt::ControlModifier, "Cid", dsBrowse},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, "Bob", dsBrowse},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, "Ann", dsBrowse},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, "Bob", dsBrowse},
        {"F5", Qt::Key_F5, Qt::NoModifier, "Bob", dsBrowse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(c.key, c.modifiers);
        EXPECT_EQ(Name(table), QLatin1String(c.current));
        EXPECT_EQ(name->Text(), QLatin1String(c.current));
        EXPECT_EQ(table->State(), c.state);
        EXPECT_EQ(name->SelLength(), 0);
    }
    // The menu took every key, even those of hidden or disabled items, so none reached OnKeyDown
    // and Ctrl+keypad plus added no record.
    EXPECT_TRUE(KeysSeen.isEmpty());
    EXPECT_EQ(RecordCount(), 3);
    EXPECT_TRUE(Errors.isEmpty());
    // A key that is no shortcut still reaches the control.
    Press(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(KeysSeen, QList<Word>{VK_LEFT});
}

TEST_F(PopupTest, RecordCommandsEditPostCancelRefreshAndClone)
{
    name->SetPopupMenu(FieldControlsPopupMenu());
    Choose(name, QStringLiteral("Edit record"));
    EXPECT_EQ(table->State(), dsEdit);
    // End puts the caret after Ann, so typing 'e' makes Anne, which Ctrl+S then posts.
    Press(Qt::Key_End, Qt::NoModifier);
    QTest::keyClicks(name->Widget(), "e");
    Press(Qt::Key_S);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(Name(OpenTable().get()), QStringLiteral("Anne"));

    Choose(name, QStringLiteral("Edit record"));
    QTest::keyClicks(name->Widget(), "x");
    // Cancel drops the typed x and restores the posted text.
    Choose(name, QStringLiteral("Cancel edit"));
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(name->Text(), QStringLiteral("Anne"));

    // Another connection changes the record; F5 shows it.
    {
        auto other = OpenTable();
        other->Edit();
        other->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ada"));
        other->Post();
    }
    // The post made through the other connection is not shown until a refresh.
    EXPECT_EQ(name->Text(), QStringLiteral("Anne"));
    Press(Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(name->Text(), QStringLiteral("Ada"));
    Choose(name, QStringLiteral("Refresh data"));
    EXPECT_EQ(name->Text(), QStringLiteral("Ada"));

    table->Next();
    // Clone on Bob starts an insert prefilled with Bob's name; posting it adds a fourth record.
    Choose(name, QStringLiteral("Clone record"));
    EXPECT_EQ(table->State(), dsInsert);
    EXPECT_EQ(name->Text(), QStringLiteral("Bob"));
    Press(Qt::Key_S);
    EXPECT_EQ(RecordCount(), 4);

    // Forbidden by Actions: the item is disabled and choosing it does nothing.
    table->SetActions({});
    Choose(name, QStringLiteral("Clone record"));
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(RecordCount(), 4);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(PopupTest, AFailedCommandIsShownAndTheMenuStaysUsable)
{
    name->SetPopupMenu(FieldControlsPopupMenu());
    int failures = 1;
    // Raises only on the first post: the check sees 1 and leaves 0 behind.
    table->BeforePost = [&](TDataSet*) {
        if (failures-- > 0)
            DatabaseError(QStringLiteral("Name is taken"));
    };
    table->Edit();
    // The error reaches the application's handler and the record stays in edit, so the next Ctrl+S
    // can retry.
    Press(Qt::Key_S);
    EXPECT_EQ(Errors, QStringList{"Name is taken"});
    EXPECT_EQ(table->State(), dsEdit);
    Press(Qt::Key_S);
    EXPECT_EQ(table->State(), dsBrowse);
    // The retry raises nothing, so Errors still holds one message.
    EXPECT_EQ(Errors.size(), 1);
}

TEST_F(PopupTest, InsertAndDeleteAskTheDataSetAndDeleteConfirms)
{
    auto* menu = new TRecordMenu(form);
    name->SetPopupMenu(menu);
    // TRecordMenu adds Insert and Delete to what the first record allows.
    EXPECT_EQ(EnabledOnRightClick(name),
              (QStringList{"Insert record", "Delete record", "Edit record", "Refresh data",
                           "Clone record"}));

    QStringList log;
    // Checks that the menu is the sender and that Allow arrives set, then clears it to refuse
    // every command.
    table->OnAction = [&](TObject* Sender, TDataSet* DataSet, TVynDBAction Action, bool& Allow) {
        EXPECT_EQ(Sender, menu);
        EXPECT_EQ(DataSet, table);
        EXPECT_TRUE(Allow);
        log << QStringLiteral("action %1").arg(int(Action));
        Allow = false;
    };
    TScriptedModalDriver boxes;
    Choose(name, QStringLiteral("Delete record"));
    Choose(name, QStringLiteral("Insert record"));
    Press(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    // As logged, delete is action 1 and insert action 0, once from the menu and once from each
    // keypad shortcut.
    EXPECT_EQ(log, (QStringList{"action 1", "action 0", "action 1", "action 0"}));
    EXPECT_TRUE(boxes.Shown().isEmpty()); // a cleared Allow skips the confirmation too
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(RecordCount(), 3);

    // Allowed: the shortcut of the now visible item inserts.
    table->OnAction = [&](TObject*, TDataSet*, TVynDBAction Action, bool&) {
        log << QStringLiteral("allowed %1").arg(int(Action));
    };
    log.clear();
    Press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(table->State(), dsInsert);
    table->Cancel();

    // The confirmation, with and without a title, raises the message counter while it is up.
    QStringList messages;
    // Queues one answer for the next box: it records the message, checks the counter, and presses
    // the named button.
    auto answer = [&](const QString& Button) {
        boxes.Then([&, Button](TCustomForm* box) {
            messages << static_cast<TMessageForm*>(box)->Message->Caption();
            EXPECT_EQ(VynApp()->MessageCount(), 1);
            ClickControl(static_cast<TControl*>(box->FindComponent(Button)));
            return mrNone;
        });
    };
    // A published Caption is put above the question.
    table->SetCaption(QStringLiteral("People"));
    answer(QStringLiteral("Cancel"));
    Choose(name, QStringLiteral("Delete record"));
    // The next box is closed without a button, which counts as a refusal, so nothing is deleted
    // and the table stays on Ann.
    boxes.CloseBox();
    Press(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(RecordCount(), 3);
    EXPECT_EQ(Name(table), QStringLiteral("Ann"));

    // Without a title only the question shows; OK deletes Ann and the edit moves on to Bob.
    table->SetCaption(QString());
    answer(QStringLiteral("OK"));
    Choose(name, QStringLiteral("Delete record"));
    EXPECT_EQ(RecordCount(), 2);
    EXPECT_EQ(name->Text(), QStringLiteral("Bob"));

    // A class that publishes no Caption: the question alone.
    auto plainTable = OpenTable();
    // The plain TTable has no OnAction either, so this deletion adds nothing to the log.
    source->SetDataSet(plainTable.get());
    answer(QStringLiteral("OK"));
    Press(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(RecordCount(), 1);

    EXPECT_EQ(messages,
              (QStringList{"People\nDelete record?", "Delete record?", "Delete record?"}));
    EXPECT_EQ(log, (QStringList{"allowed 0", "allowed 1", "allowed 1", "allowed 1"}));
    // Four boxes were shown, but only three recorded a message; the one closed by CloseBox
    // recorded none.
    EXPECT_EQ(boxes.Shown().size(), 4);
    EXPECT_TRUE(boxes.Unexpected().isEmpty());
    EXPECT_EQ(VynApp()->MessageCount(), 0);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(PopupTest, TheMessageCounterFallsAgainWhenTheConfirmationOrTheDeletionFails)
{
    name->SetPopupMenu(new TRecordMenu(form));
    TScriptedModalDriver boxes;
    // The box itself fails to show; the error goes to the handler, the counter drops back and
    // nothing is deleted.
    boxes.Then([](TCustomForm*) -> TModalResult {
        throw EInvalidOperation(QStringLiteral("No box today"));
    });
    Press(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(VynApp()->MessageCount(), 0);
    EXPECT_EQ(RecordCount(), 3);

    auto emptyTable = MakePeople({}, QStringLiteral("Empty"));
    source->SetDataSet(emptyTable.get());
    // The box is confirmed, but deleting from the empty table raises, and the counter still falls
    // back to 0.
    boxes.Press(QStringLiteral("OK"));
    Press(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(VynApp()->MessageCount(), 0);
    ASSERT_EQ(Errors.size(), 2);
    EXPECT_EQ(Errors[0], QStringLiteral("No box today"));
    EXPECT_TRUE(Errors[1].contains(QStringLiteral("empty dataset")));
    EXPECT_EQ(boxes.Pending(), 0);
}

TEST_F(PopupTest, EachLevelPlacesItsItemsAboveTheInheritedOnesAndEnablesThem)
{
    auto* menu = new TMarkedMenu(form);
    name->SetPopupMenu(menu);
    QStringList captions;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        captions << menu->Items()->Items(i)->Caption();
    // Mark and its separator lead, then the inherited navigation items, a separator and the record
    // items.
    EXPECT_EQ(captions,
              (QStringList{"Mark", "-", "First record", "Prior record", "Next record",
                           "Last record", "-", "Insert record", "Delete record", "Edit record",
                           "Post edit", "Cancel edit", "Refresh data", "Clone record"}));
    table->Next();
    table->Edit();
    EXPECT_EQ(EnabledOnRightClick(name),
              (QStringList{"Mark", "First record", "Prior record", "Next record", "Last record",
                           "Post edit", "Cancel edit", "Refresh data", "Clone record"}));
    // Mark runs its handler, and Ctrl+S still posts, so the inherited items' shortcuts work with
    // the moved offset.
    Choose(name, QStringLiteral("Mark"));
    Press(Qt::Key_S);
    EXPECT_EQ(menu->Marks, 1);
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(PopupTest, TheRealMenuShowsTheVisibleItemsWithTheirShortcuts)
{
    name->SetPopupMenu(FieldControlsPopupMenu());
    QStringList seen;
    // Queued so that it runs inside the popup's own event loop once the real menu is up; it reads
    // each action's text and enabled state, then closes the menu.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(shown, nullptr);
            for (QAction* a : shown->actions())
                seen << (a->isSeparator() ? QStringLiteral("-") : a->text()) +
                            (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
            shown->close();
        },
        Qt::QueuedConnection);
    QWidget* w = name->Widget();
    QTest::mouseClick(form->Widget()->windowHandle(), Qt::RightButton, {},
                      w->mapTo(form->Widget(), w->rect().center()));
    // The hidden Insert and Delete items do not appear, and each shortcut follows a tab in the
    // item text.
    EXPECT_EQ(seen, (QStringList{"First record\tCtrl+Home (off)", "Prior record\tCtrl+PgUp (off)",
                                 "Next record\tCtrl+PgDn", "Last record\tCtrl+End", "-",
                                 "Edit record", "Post edit\tCtrl+S (off)", "Cancel edit (off)",
                                 "Refresh data\tF5", "Clone record"}));
    // Closing the menu leaves the focus in the edit.
    EXPECT_EQ(Screen->ActiveControl(), name);
}

TEST_F(PopupTest, TheMemoMenuOffersCopyInsertAndSelectAllAsTheControlAndClipboardAllow)
{
    auto* menu = new TPopupMenuVynDBMemo(form);
    name->SetPopupMenu(menu);
    const QStringList records{"Edit record", "Refresh data", "Clone record"};
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QStringList enabled;
    };
    // Select All is always on; Insert needs clipboard text and Copy a selection; a read-only field
    // drops Insert, and a read-only table also drops Edit and Clone.
    const std::vector<Case> cases = {
        {"no selection, empty clipboard", [] {}, QStringList{"Select All"} + records},
        {"text on the clipboard", [] { Clipboard()->SetAsText(QStringLiteral("Zoe")); },
         QStringList{"Insert", "Select All"} + records},
        {"a selection", [&] { name->SelectAll(); }, QStringList{"Copy", "Select All"} + records},
        {"a read-only field",
         [&] {
             Clipboard()->SetAsText(QStringLiteral("Zoe"));
             table->FieldByName(QStringLiteral("Name"))->SetReadOnly(true);
         },
         QStringList{"Select All"} + records},
        {"a read-only table",
         [&] {
             Clipboard()->SetAsText(QStringLiteral("Zoe"));
             table->Close();
             table->SetReadOnly(true);
             table->Open();
         },
         QStringList{"Select All", "Refresh data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty clipboard, a writable table and no selection.
        Clipboard()->Clear();
        table->Close();
        table->SetReadOnly(false);
        table->Open();
        name->SetSelLength(0);
        c.arrange();
        EXPECT_EQ(EnabledOnRightClick(name), c.enabled);
    }
}

TEST_F(PopupTest, TheMemoCommandsCopyPasteAndSelectAllInTheFocusedControl)
{
    auto* menu = new TPopupMenuVynDBMemo(form);
    name->SetPopupMenu(menu);
    memo->SetPopupMenu(menu);
    // Pasting into a browsing edit is the control's business; here the record is in edit.
    table->Edit();
    table->FieldByName(QStringLiteral("Rich"))->SetAsString(QStringLiteral("notes"));

    name->SelectAll();
    // Copy puts the edit's selected text on the clipboard; Insert then replaces the selection with
    // the clipboard text.
    Choose(name, QStringLiteral("Copy"));
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("Ann"));
    Clipboard()->SetAsText(QStringLiteral("Zoe"));
    Choose(name, QStringLiteral("Insert"));
    EXPECT_EQ(name->Text(), QStringLiteral("Zoe"));
    table->Post();
    EXPECT_EQ(Name(OpenTable().get()), QStringLiteral("Zoe"));

    // A right click on the memo while the focus is in the edit: both carry the menu, so the
    // commands serve the focused edit.
    name->SetSelLength(0);
    Choose(memo, QStringLiteral("Select All"));
    EXPECT_EQ(name->SelLength(), 3);
    EXPECT_EQ(memo->SelLength(), 0);

    // With the focus in the memo, the same item selects the memo's text.
    memo->SetFocus();
    Choose(memo, QStringLiteral("Select All"));
    EXPECT_EQ(memo->SelText(), QStringLiteral("notes"));
    name->SetFocus();

    // The target lost the focus between the menu's opening and the click: nothing is selected.
    name->SetSelLength(0);
    RightClick(name, [&](TPopupMenu* m) {
        plain->SetFocus();
        return m->Items()->Find(QStringLiteral("Select All"));
    });
    EXPECT_EQ(name->SelLength(), 0);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(PopupTest, ACommandAfterItsDataSetWasFreedDoesNothing)
{
    auto* menu = new TPopupMenuVynDBFieldControls(form);
    name->SetPopupMenu(menu);
    auto other = OpenTable();
    source->SetDataSet(other.get());
    // The other table is on its first record, so five items are enabled.
    EXPECT_EQ(EnabledOnRightClick(name).size(), 5);
    // The table is freed while the menu still refers to it; clicking items afterwards neither
    // moves the form's table nor raises.
    other.reset();
    menu->Items()->Find(QStringLiteral("Next record"))->Click();
    menu->Items()->Find(QStringLiteral("Refresh data"))->Click();
    EXPECT_EQ(Name(table), QStringLiteral("Ann"));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(PopupTest, InsertIntoABrowsingRichEditStartsTheEdit)
{
    auto* rich = Add<TDBRichEdit>(QStringLiteral("Rich"), 130);
    rich->SetPopupMenu(new TPopupMenuVynDBMemo(form));
    rich->SetFocus();
    Clipboard()->SetAsText(QStringLiteral("pasted"));
    // Insert on the browsing rich edit starts the edit itself before pasting.
    RightClick(rich, [](TPopupMenu* m) { return m->Items()->Find(QStringLiteral("Insert")); });
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_TRUE(rich->Text().contains(QStringLiteral("pasted")));
    EXPECT_TRUE(Errors.isEmpty());
}

// Waits for the shared editing path, whose paste into a browsing edit or memo starts the edit.
TEST_F(PopupTest, InsertIntoABrowsingEditOrMemoStartsTheEdit)
{
    auto* menu = new TPopupMenuVynDBMemo(form);
    name->SetPopupMenu(menu);
    Clipboard()->SetAsText(QStringLiteral("Zoe"));
    name->SelectAll();
    // The edit is still browsing; Insert puts the table into edit and replaces the selected text.
    Choose(name, QStringLiteral("Insert"));
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(name->Text(), QStringLiteral("Zoe"));
    table->Cancel();

    // The same check for the memo, after the edit has been cancelled.
    memo->SetPopupMenu(menu);
    memo->SetFocus();
    Choose(memo, QStringLiteral("Insert"));
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(memo->Text(), QStringLiteral("Zoe"));
}

TEST_F(PopupTest, TheSharedFieldControlMenuIsMadeOnceAndGoesWithTheUnit)
{
    TPopupMenuVynDBFieldControls* shared = FieldControlsPopupMenu();
    EXPECT_EQ(FieldControlsPopupMenu(), shared);
    // The shared menu has no owner; the unit's finalisation removes it.
    EXPECT_EQ(shared->Owner(), nullptr);
    name->SetPopupMenu(shared);
    memo->SetPopupMenu(shared);
    auto loose = std::make_unique<TEdit>(nullptr);
    // An ownerless edit that is not on the form shares the menu as well.
    loose->SetPopupMenu(shared);
    EXPECT_EQ(EnabledOnRightClick(name), (QStringList{"Next record", "Last record", "Edit record",
                                                      "Refresh data", "Clone record"}));
    // Finalised before the coordinator's unit, which it uses.
    const QStringList units = InitializedUnits();
    EXPECT_LT(units.indexOf(QStringLiteral("VynDB")), units.indexOf(QStringLiteral("VynPopup")));

    // Finalising detaches the menu from every control that used it, on the form or not.
    FinalizeUnits();
    EXPECT_EQ(name->PopupMenu(), nullptr);
    EXPECT_EQ(memo->PopupMenu(), nullptr);
    EXPECT_EQ(loose->PopupMenu(), nullptr);

    // Started again (the session's end closed the table): a new menu, which the application's
    // end takes away.
    InitializeUnits();
    table->Open();
    loose->SetPopupMenu(FieldControlsPopupMenu());
    name->SetPopupMenu(FieldControlsPopupMenu());
    EXPECT_EQ(EnabledOnRightClick(name).size(), 5);
    // Releasing the application takes the new shared menu away from the loose edit as well.
    app.reset();
    EXPECT_EQ(loose->PopupMenu(), nullptr);
}
