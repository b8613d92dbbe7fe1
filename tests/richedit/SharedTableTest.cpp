// A form on a table that another user changes at the same time, on both engines: what the other
// side commits shows in the grid and the edits at the next idle turns, without a refresh; an
// edit in progress is left alone and meets the change as a choice when the user posts it;
// nothing is read again while a message box or the search dialog is open; and a storm of
// changes costs at most one re-read per idle turn.

#include "dataset/VynDB.h"
#include "menus/VynPopup.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/AutoRefresh.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/dbctrls/DBShared.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "richedit/VynRich.h"
#include "tests/dbctrls/DbFormFixture.h"

#ifdef VYN_TEST_SERVER
#include "platform/db/postgres/Connection.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QToolButton>

using namespace vyn;
using namespace vyn::test;

namespace {

// The other user: a connection of this program's own, or a program of its own
// (vyn_change_writer), told what to change by the writer's commands ("update 2 Bert").
class OtherSide
{
public:
    virtual ~OtherSide() = default;
    virtual void Do(const QString& command) = 0;
};

// A second connection of this process: statements of a query on a database of its own.
class OtherConnection : public OtherSide
{
public:
    OtherConnection(const QString& database) : m_database(database) {}
    void Do(const QString& command) override
    {
        const QStringList w = command.split(QLatin1Char(' '));
        TQuery q(nullptr);
        q.SetDatabaseName(m_database);
        if (w[0] == QLatin1String("update") || w[0] == QLatin1String("rich")) {
            q.SQL()->SetText(QStringLiteral("UPDATE People SET %1 = :v WHERE Id = :i")
                                 .arg(w[0] == QLatin1String("rich") ? "Rich" : "Name"));
            q.ParamByName(QStringLiteral("v")).SetAsString(w.mid(2).join(QLatin1Char(' ')));
            q.ParamByName(QStringLiteral("i")).SetAsInteger(w[1].toInt());
        } else if (w[0] == QLatin1String("insert")) {
            q.SQL()->SetText(QStringLiteral("INSERT INTO People (Name, Age) VALUES (:v, 50)"));
            q.ParamByName(QStringLiteral("v")).SetAsString(w[1]);
        } else {
            q.SQL()->SetText(QStringLiteral("DELETE FROM People WHERE Id = :i"));
            q.ParamByName(QStringLiteral("i")).SetAsInteger(w[1].toInt());
        }
        q.ExecSQL();
    }

private:
    QString m_database;
};

class OtherProcess : public OtherSide
{
public:
    explicit OtherProcess(const QString& target)
    {
        m_process.setProgram(QStringLiteral(VYN_CHANGE_WRITER));
        m_process.setArguments({target});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~OtherProcess() override
    {
        m_process.write("quit\n");
        m_process.waitForFinished();
    }
    // Returns once the change is committed.
    void Do(const QString& command) override
    {
        m_process.write(command.toUtf8() + '\n');
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000))
                break;
        EXPECT_EQ(m_process.readLine().trimmed(), QByteArray("ok")) << command.toStdString();
    }

private:
    QProcess m_process;
};

// The people of the form's table in name order, and another user's database.
class SharedTable : public DBCtrlsFixture<BothEngines>
{
protected:
    void SetUp() override
    {
        DBCtrlsFixture::SetUp();
        if (IsSkipped())
            return;
        app->Initialize(); // the units: idle turns, the conflict dialog, the coordinator
        for (const char* name : {"Dan", "Eve"}) {
            table->Append();
            table->FieldByName(QStringLiteral("Name"))->SetAsString(QLatin1String(name));
            table->Post();
        }
        table->First();
        table->Edit();
        table->FieldByName(QStringLiteral("Rich"))
            ->SetAsString(QStringLiteral("{\\rtf1 Ann writes long letters\\par}"));
        table->Post();
        table->SetIndexFieldNames(QStringLiteral("Name"));

        // The grid shows names, not the memo (as the demonstration's does).
        table->FieldByName(QStringLiteral("Rich"))->SetVisible(false);
        grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetBounds(8, 8, 400, 110);
        grid->SetDataSource(source);
        grid->SetReadOnly(true);
        nameEdit = Add<TDBEdit>(QStringLiteral("Name"), 124);
        rich = new TVynDBRichEdit(form);
        rich->SetParent(form);
        rich->SetBounds(8, 152, 400, 80);
        rich->SetDataSource(source);
        rich->SetDataField(QStringLiteral("Rich"));
        navigator = new TDBNavigator(form);
        navigator->SetParent(form);
        navigator->SetBounds(8, 240, 240, 25);
        navigator->SetDataSource(source);
        table->SetAutoRefresh(true);
        Show();
    }
    void TearDown() override
    {
        other.reset();
        DBCtrlsFixture::TearDown();
    }

    void WithAnotherConnection()
    {
        auto db = new TDatabase(form);
        db->SetDatabaseName(QStringLiteral("OtherUser"));
        if (OnServer()) {
            db->SetDriverName(QStringLiteral("POSTGRESQL"));
            db->SetParams(ServerParams(schema).get());
        } else {
            db->Params()->Add(QStringLiteral("PATH=") + dir.Path());
        }
        other = std::make_unique<OtherConnection>(QStringLiteral("OtherUser"));
    }
    // What the writer program is given: the folder, or the server and the test's schema.
    QString WriterTarget() const
    {
        return OnServer() ? QStringLiteral("pg:%1:%2")
                                .arg(QString::fromLocal8Bit(qgetenv("VYN_PG_SOCKET")), schema)
                          : dir.Path();
    }
    void WithAnotherProcess() { other = std::make_unique<OtherProcess>(WriterTarget()); }

    // The names in the grid's rows, top down.
    QStringList Rows() const
    {
        int column = 0;
        while (column < grid->ColumnCount() &&
               grid->Columns(column)->FieldName() != QLatin1String("Name"))
            ++column;
        QStringList names;
        for (int r = 0; r < grid->RowCount(); ++r)
            names << grid->CellText(r, column);
        return names;
    }
    // Runs the event loop (and so the idle turns) until the condition holds, for at most half
    // a second after the other side's commit.
    static bool Within500ms(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 500);
    }
    QString Stored(int id)
    {
        TQuery q(nullptr);
        q.SetDatabaseName(Db());
        q.SQL()->SetText(QStringLiteral("SELECT Name FROM People WHERE Id = %1").arg(id));
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<gone>") : Name(&q);
    }

    // An update, an insert and a delete of the other side show in the grid and the edit.
    void UpdateInsertDelete()
    {
        ASSERT_GE(grid->RowCount(), 4);
        EXPECT_EQ(Rows().mid(0, 4), (QStringList{"Ann", "Bob", "Cid", "Dan"}));
        other->Do(QStringLiteral("update 2 Bert"));
        EXPECT_TRUE(Within500ms([&] { return Rows().value(1) == QLatin1String("Bert"); }))
            << Rows().join(',').toStdString();
        other->Do(QStringLiteral("update 1 Anna"));
        EXPECT_TRUE(Within500ms([&] { return nameEdit->Text() == QLatin1String("Anna"); }));
        other->Do(QStringLiteral("insert Bea"));
        EXPECT_TRUE(Within500ms([&] { return Rows().value(1) == QLatin1String("Bea"); }))
            << Rows().join(',').toStdString();
        EXPECT_EQ(Rows().mid(0, 4), (QStringList{"Anna", "Bea", "Bert", "Cid"}));
        // The current record goes: its neighbour takes its place.
        other->Do(QStringLiteral("delete 1"));
        EXPECT_TRUE(Within500ms([&] { return nameEdit->Text() == QLatin1String("Bea"); }));
        EXPECT_EQ(Rows().mid(0, 4), (QStringList{"Bea", "Bert", "Cid", "Dan"}));
        EXPECT_EQ(grid->CurrentRow(), 0);
        EXPECT_EQ(table->State(), dsBrowse);
    }

    TDBGrid* grid = nullptr;
    TDBEdit* nameEdit = nullptr;
    TVynDBRichEdit* rich = nullptr;
    TDBNavigator* navigator = nullptr;
    std::unique_ptr<OtherSide> other;
};
VYN_ON_BOTH_ENGINES(SharedTable);

} // namespace

TEST_P(SharedTable, AnotherConnectionsChangesShowWithoutARefresh)
{
    WithAnotherConnection();
    UpdateInsertDelete();
}

TEST_P(SharedTable, AnotherProgramsChangesShowWithoutARefresh)
{
    WithAnotherProcess();
    UpdateInsertDelete();
}

// The record the user is editing is left as they typed it; posting it (the navigator's button)
// brings the choice, with the other user's value beside theirs, counted by the coordinator as
// one of its messages; each answer stores what it says.
TEST_P(SharedTable, AnEditInProgressStaysAndPostingItOffersTheChoice)
{
    WithAnotherProcess();
    const struct
    {
        const char* press;
        bool deleted;
        const char* stored; // Ann's record afterwards
        TDataSetState state;
        const char* shown; // the name edit afterwards
    } cases[] = {
        {"KeepMine", false, "Annie", dsBrowse, "Annie"},
        {"TakeTheirs", false, "Anne", dsBrowse, "Anne"},
        {"Edit", false, "Anne", dsEdit, "Annie"},
        {"InsertMine", true, "<gone>", dsBrowse, "Annie"},
        {"DropMine", true, "<gone>", dsBrowse, "Bob"},
        {"Edit", true, "<gone>", dsEdit, "Annie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.press) + (c.deleted ? " (deleted)" : " (changed)"));
        // The record of the case is Ann's: a new one after the first case.
        if (&c != &cases[0]) {
            other->Do(QStringLiteral("insert Ann"));
            // Bob stays in the top row, where the user left him: Ann is above.
            ASSERT_TRUE(Within500ms([&] {
                table->First();
                return Name(table) == QLatin1String("Ann");
            }));
        }
        const int id = table->FieldByName(QStringLiteral("Id"))->AsInteger();
        nameEdit->SetFocus();
        QTest::keyClick(nameEdit->Widget(), Qt::Key_End);
        QTest::keyClicks(nameEdit->Widget(), QStringLiteral("ie"));
        ASSERT_EQ(table->State(), dsEdit);
        other->Do(c.deleted ? QStringLiteral("delete %1").arg(id)
                            : QStringLiteral("update %1 Anne").arg(id));
        QTest::qWait(600); // idle turns pass: the edit stays
        EXPECT_EQ(nameEdit->Text(), QStringLiteral("Annie"));
        EXPECT_EQ(table->State(), dsEdit);

        TScriptedModalDriver driver;
        QList<QStringList> rows;
        int counted = -1;
        driver
            .Then([&](TCustomForm* form) {
                auto* dialog = dynamic_cast<TPostConflictForm*>(form);
                EXPECT_NE(dialog, nullptr);
                for (int r = 0; dialog && r < dialog->RowCount(); ++r)
                    rows << dialog->Row(r);
                counted = VynApp()->MessageCount();
                // What the user sees, kept for a look.
                form->Widget()->grab().save(
                    QDir(QStringLiteral(VYN_RICHEDIT_TEST_OUTPUT_DIR))
                        .filePath(QStringLiteral("PostConflict%1.png")
                                      .arg(c.deleted ? "Deleted" : "Changed")));
                return mrNone;
            })
            .Press(QLatin1String(c.press));
        navigator->Button(nbPost)->click();
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_TRUE(driver.Unexpected().isEmpty()) << driver.Unexpected().join(',').toStdString();
        EXPECT_EQ(counted, 1);
        EXPECT_EQ(VynApp()->MessageCount(), 0);
        const QList<QStringList> expected = c.deleted
                                                ? QList<QStringList>{{"Name", "Annie"}}
                                                : QList<QStringList>{{"Name", "Anne", "Annie"}};
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(Stored(id), QLatin1String(c.stored));
        EXPECT_EQ(table->State(), c.state);
        EXPECT_EQ(nameEdit->Text(), QLatin1String(c.shown));
        if (table->State() == dsEdit)
            table->Cancel();
        // Back to Bob first: the case's record goes, and a copy stored again.
        if (QLatin1String(c.press) == QLatin1String("InsertMine")) {
            const int again = table->FieldByName(QStringLiteral("Id"))->AsInteger();
            EXPECT_NE(again, id);
            EXPECT_EQ(Stored(again), QStringLiteral("Annie"));
            other->Do(QStringLiteral("delete %1").arg(again));
        }
        if (!c.deleted)
            other->Do(QStringLiteral("delete %1").arg(id));
        ASSERT_TRUE(Within500ms([&] { return Rows().value(0) == QLatin1String("Bob"); }))
            << Rows().join(',').toStdString();
    }
}

// Every way the user asks for a post offers the choice: the navigator's button, Ctrl+S of the
// edit's menu, a move in the grid, closing the form. The library's own walk (a search through
// the records from the one being edited) raises the conflict instead.
TEST_P(SharedTable, EveryWayTheUserPostsOffersTheChoiceAndTheLibrarysWalksRaise)
{
    WithAnotherConnection();
    InitVynApplication(false); // the coordinator: posts pending edits of a form asked to close
    nameEdit->SetPopupMenu(FieldControlsPopupMenu());
    const struct
    {
        const char* how;
        std::function<void()> post;
        bool choice; // else an error message
    } ways[] = {
        {"navigator", [&] { navigator->Button(nbPost)->click(); }, true},
        {"Ctrl+S", [&] { QTest::keyClick(nameEdit->Widget(), Qt::Key_S, Qt::ControlModifier); },
         true},
        {"grid",
         [&] {
             grid->SetFocus();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
         },
         true},
        {"closing the form", [&] { form->Close(); }, true},
        {"search walk",
         [&] {
             try {
                 FindInRecords(rich, QStringLiteral("nowhere"), {}, ssGlobal, false, false, true);
                 ADD_FAILURE() << "the walk went on";
             } catch (const EDatabaseError& e) {
                 EXPECT_EQ(e.Kind(), dekConflict);
             }
         },
         false},
    };
    int n = 0;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        if (!form->Visible())
            Show();
        table->First();
        nameEdit->SetFocus();
        QTest::keyClick(nameEdit->Widget(), Qt::Key_End);
        QTest::keyClicks(nameEdit->Widget(), QStringLiteral("ie"));
        ASSERT_EQ(table->State(), dsEdit);
        const QString theirs = QStringLiteral("Ann%1").arg(++n);
        other->Do(QStringLiteral("update 1 ") + theirs);

        QString shown;
        TScriptedModalDriver driver;
        driver.Then([&](TCustomForm* f) {
            if (auto* box = dynamic_cast<TMessageForm*>(f))
                shown = f->ClassName() + QLatin1Char(':') + box->Message->Caption();
            return mrNone;
        });
        driver.Press(QStringLiteral("TakeTheirs"));
        w.post();
        EXPECT_TRUE(driver.Unexpected().isEmpty()) << driver.Unexpected().join(',').toStdString();
        if (w.choice) {
            EXPECT_EQ(driver.Pending(), 0);
            EXPECT_TRUE(shown.startsWith(QLatin1String("TPostConflictForm:")))
                << shown.toStdString();
            EXPECT_EQ(Stored(1), theirs);
        } else {
            EXPECT_EQ(driver.Pending(), 2); // no dialog
            EXPECT_EQ(table->State(), dsEdit);
            table->Cancel();
        }
        ASSERT_TRUE(Within500ms([&] { return Rows().value(0) == theirs; }));
    }
}

// While a library message, another modal message box or the search dialog is open, the form
// stays as it was; the change shows once it has closed.
TEST_P(SharedTable, NothingIsReadWhileAMessageOrTheSearchDialogIsOpen)
{
    WithAnotherConnection();
    const struct
    {
        const char* what;
        std::function<void()> open;
    } windows[] = {
        {"library message", [] { VynApp()->ShowMessage(QStringLiteral("Hello")); }},
        {"message dialog",
         [] {
             MessageDlg(QStringLiteral("Sure?"), mtConfirmation, {mbYes, mbNo}, 0);
         }},
        {"search dialog", [&] { RichEditSearchDialog()->Execute(false, rich); }},
    };
    int n = 0;
    for (const auto& w : windows) {
        SCOPED_TRACE(w.what);
        const QString name = QStringLiteral("Bob%1").arg(++n);
        QStringList whileOpen;
        TScriptedModalDriver driver;
        driver.Then([&](TCustomForm*) {
            other->Do(QStringLiteral("update 2 ") + name);
            QTest::qWait(600);
            whileOpen = Rows();
            return mrCancel;
        });
        w.open();
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_NE(whileOpen.value(1), name);
        EXPECT_TRUE(Within500ms([&] { return Rows().value(1) == name; }))
            << Rows().join(',').toStdString();
    }
}

// The rich edit keeps its caret and selection (what the search's "next" goes on from) while
// only other fields change; its own field changing reloads it.
TEST_P(SharedTable, TheRichEditKeepsItsSelectionUnlessItsFieldChanged)
{
    WithAnotherProcess();
    rich->SetFocus();
    rich->SetSelStart(4);
    rich->SetSelLength(6);
    other->Do(QStringLiteral("update 1 Anna"));
    ASSERT_TRUE(Within500ms([&] { return nameEdit->Text() == QLatin1String("Anna"); }));
    EXPECT_EQ(rich->SelStart(), 4);
    EXPECT_EQ(rich->SelLength(), 6);
    EXPECT_EQ(rich->GetText().trimmed(), QStringLiteral("Ann writes long letters"));

    other->Do(QStringLiteral("rich 1 {\\rtf1 Anna writes short notes\\par}"));
    EXPECT_TRUE(Within500ms(
        [&] { return rich->GetText().trimmed() == QLatin1String("Anna writes short notes"); }));
}

// A thousand changes by another program as fast as it commits them: the form reads again at
// most once per idle turn, and shows the last state at the end. A re-read is counted by the
// statement that reads the current record by its key (the grid's rows come in batches, and it
// shows no memo that would be read record by record).
TEST_P(SharedTable, AStormOfChangesCostsAtMostOneReadPerIdleTurn)
{
    int fetches = 0;
    const auto isRecordRead = [](const QString& sql) {
        return sql.startsWith(QLatin1String("SELECT")) && sql.contains(QLatin1String(" WHERE ")) &&
               !sql.contains(QLatin1String("ORDER BY")) && !sql.contains(QLatin1String("count(")) &&
               !sql.contains(QLatin1String("FOR UPDATE")) &&
               !sql.contains(QLatin1String("regclass"));
    };
    sqlite::Connection::SetPrepareHook(
        [&](sqlite3*, const QString& sql) { fetches += isRecordRead(sql) ? 1 : 0; });
#ifdef VYN_TEST_SERVER
    postgres::Connection::SetStatementHook(
        [&](const QString& sql) { fetches += isRecordRead(sql) ? 1 : 0; });
#endif
    auto unhook = Finally([] {
        sqlite::Connection::SetPrepareHook(nullptr);
#ifdef VYN_TEST_SERVER
        postgres::Connection::SetStatementHook(nullptr);
#endif
    });
    std::vector<int> perTurn;
    int counted = 0;
    const int watcher = app->AddIdleHandler([&] {
        perTurn.push_back(fetches - counted);
        counted = fetches;
        return true;
    });
    auto unwatch = Finally([&] { app->RemoveIdleHandler(watcher); });

    // The storm runs in the writer while the form goes on with its turns.
    QProcess storm;
    storm.setProgram(QStringLiteral(VYN_CHANGE_WRITER));
    storm.setArguments({WriterTarget()});
    storm.start();
    ASSERT_TRUE(storm.waitForStarted());
    // As fast as the engine commits, with a breath after each so that it lasts some turns.
    storm.write("storm 1000 1\nquit\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return storm.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(storm.readAll().trimmed(), QByteArray("ok"));
    // Ann (Id 1) was last given the age 995 % 90.
    EXPECT_TRUE(Within500ms(
        [&] { return table->FieldByName(QStringLiteral("Age"))->AsInteger() == 995 % 90; }));

    ASSERT_FALSE(perTurn.empty());
    EXPECT_LE(*std::max_element(perTurn.begin(), perTurn.end()), 1);
    // Read again during the storm, not only after it.
    EXPECT_GE(std::count(perTurn.begin(), perTurn.end(), 1), 2);
    EXPECT_GE(counted, 1);
    EXPECT_EQ(fetches, counted); // no read outside a turn
}

// No idle turn runs while no form is shown; they come back with the form.
TEST_P(SharedTable, NoTurnsWhileNoFormIsShown)
{
    WithAnotherConnection();
    form->Hide();
    QTest::qWait(100);
    const int turns = app->IdleTurns();
    other->Do(QStringLiteral("update 2 Bert"));
    QTest::qWait(600);
    EXPECT_EQ(app->IdleTurns(), turns);
    form->Show();
    EXPECT_TRUE(Within500ms([&] { return Rows().value(1) == QLatin1String("Bert"); }));
    EXPECT_GT(app->IdleTurns(), turns);
}
