/*
 * Runs the demonstration program in process on its own People table, copied from the build's file
 * or loaded into the server, and checks that new records get their Id from the database. SetUp
 * prepares the program folder and data, then creates the application with an exception handler
 * that collects messages into errors, and TearDown undoes this in reverse order. Stored reads the
 * table through a separate TTable by alias rather than through the form's dataset. The test
 * inserts and clones records through the program's navigator and popup menu, then compares the
 * stored Ids and names with the nine loaded ones.
 */
#include "demo/PeopleTable.h"
#include "demo/RichEdit.h"
#include "demo/fRich.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Modal.h"
#include "tests/db/DbFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

using namespace vyn;
using namespace vyn::test;

namespace {

// The program on its own table, once on a copy of the file the build makes and once on the
// suite's PostgreSQL server loaded as scripts/run-demo.sh --server loads it.
class RecordIdsTest : public BothEngines
{
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skipped engine gets no program folder, table or application.
        if (IsSkipped())
            return;
        const QString program = dir.File(QStringLiteral("program"));
        QDir().mkpath(program);
        SetProgramPath(QDir(program).filePath(QStringLiteral("RichEdit")));
        if (OnServer()) {
            Session->AddAlias(QStringLiteral("VynExample"), QStringLiteral("POSTGRESQL"),
                              ServerParams(schema).get());
            // Loading must report nine rows, the count the test later expects from Stored.
            EXPECT_EQ(MakePeopleTable(QStringLiteral("VynExample"),
                                      QStringLiteral(VYN_DEMO_DATA_DIR "/people.txt"),
                                      QStringLiteral(VYN_DEMO_DATA_DIR "/rich")),
                      9);
        } else {
            ASSERT_TRUE(QFile::copy(QStringLiteral(VYN_DEMO_DIR "/People.DB"),
                                    QDir(program).filePath(QStringLiteral("People.DB"))));
        }
        app = std::make_unique<TApplication>();
        // Exceptions are collected instead of reported, and the test requires the list to be empty
        // at its end.
        app->OnException = [this](TObject*, const Exception& e) { errors << e.Message(); };
    }
    void TearDown() override
    {
        app.reset();
        SetProgramPath(QString());
        BothEngines::TearDown();
    }
    // The records as another connection reads them: Id and Name, by Id.
    QMap<int, QString> Stored()
    {
        TTable t(nullptr);
        t.SetDatabaseName(QStringLiteral("VynExample"));
        t.SetTableName(QStringLiteral("People.DB"));
        t.Open();
        QMap<int, QString> out;
        // Each record must carry a non-null Id, and keying the map by Id makes its order the Id
        // order whatever order the table reads in.
        for (; !t.Eof(); t.Next()) {
            EXPECT_FALSE(t.FieldByName(QStringLiteral("Id"))->IsNull());
            out.insert(t.FieldByName(QStringLiteral("Id"))->AsInteger(), Name(&t));
        }
        return out;
    }

    std::unique_ptr<TApplication> app;
    QStringList errors;
};

} // namespace

TEST_P(RecordIdsTest, InsertAndCloneLeaveTheIdToTheDatabase)
{
    TScriptedModalDriver noBoxes;
    TForm1* form = StartRichEdit();
    form->Show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->Table1->Active());
    ASSERT_TRUE(form->Table1Id->ReadOnly()); // nobody types an Id
    const QMap<int, QString> loaded = Stored();
    ASSERT_EQ(loaded.size(), 9);
    EXPECT_EQ(loaded.firstKey(), 1);
    EXPECT_EQ(loaded.lastKey(), 9);

    // Insert from the navigator and type: the database numbers the record when it is posted.
    form->DBNavigator1->Button(nbInsert)->click();
    // Until the post the new record has no Id; the database gives it 10, the next after the nine
    // loaded Ids 1 to 9.
    EXPECT_TRUE(form->Table1Id->IsNull());
    form->VynDBRichEdit1->SetFocus();
    QTest::keyClicks(form->VynDBRichEdit1->Editor(), "Newcomer");
    form->DBNavigator1->Button(nbPost)->click();
    EXPECT_EQ(form->Table1->State(), dsBrowse);
    EXPECT_EQ(form->Table1Id->AsInteger(), 10);

    // Clone Ada's record from the editor's menu: everything is copied but the Id.
    form->Table1->First();
    ASSERT_EQ(form->Table1Name->AsString(), QStringLiteral("Ada Lovelace"));
    const QByteArray adaRich = form->Table1Rich->AsBytes();
    {
        TScriptedPopupDriver menus;
        menus.Choose(QStringLiteral("Clone record"));
        QWidget* viewport = form->VynDBRichEdit1->Editor()->viewport();
        // The right click goes to the form's window at the centre of the editor's viewport, and
        // the popup driver picks the scripted item.
        QTest::mouseClick(form->Widget()->windowHandle(), Qt::RightButton, {},
                          viewport->mapTo(form->Widget(), viewport->rect().center()));
        // Zero pending means the menu was shown and the choice was taken.
        EXPECT_EQ(menus.Pending(), 0);
    }
    ASSERT_EQ(form->Table1->State(), dsInsert);
    EXPECT_TRUE(form->Table1Id->IsNull());
    EXPECT_EQ(form->Table1Name->AsString(), QStringLiteral("Ada Lovelace"));
    form->DBNavigator1->Button(nbPost)->click();
    EXPECT_EQ(form->Table1->State(), dsBrowse);
    EXPECT_EQ(form->Table1Id->AsInteger(), 11);
    EXPECT_EQ(form->Table1Rich->AsBytes(), adaRich);

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(noBoxes.Shown().isEmpty());
    QMap<int, QString> expected = loaded;
    // The newcomer got only rich text, so its stored Name is expected to be empty.
    expected.insert(10, QString());
    expected.insert(11, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(Stored(), expected);
}

VYN_ON_BOTH_ENGINES(RecordIdsTest);
