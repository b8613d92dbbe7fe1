// The guide's notes form tested headless, as the guide shows an application testing its own
// forms: message boxes answered by the scripted modal driver, menus by the popup driver.

// guide-begin test
#include "dataset/VynDB.h"
#include "examples/guide/Aliases.h"
#include "examples/guide/NotesForm.h"
#include "examples/guide/NotesStoredForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vyn;

class NotesFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the test away from the user's own alias file.
        qputenv("VYN_ALIAS_FILE", dir.filePath(QStringLiteral("aliases.ini")).toUtf8());
        app = std::make_unique<TApplication>();
        app->Initialize();
        MakeNotes(dir.path() + QLatin1Char('/'));
        RegisterNotesAlias(dir.path() + QLatin1Char('/'));
        app->CreateForm(form);
        form->Show();
        QCoreApplication::processEvents();
    }
    // Forms first, then the units' shutdown steps: the next test starts afresh.
    void TearDown() override { app.reset(); }

    QTemporaryDir dir;
    std::unique_ptr<TApplication> app;
    TNotesForm* form = nullptr;
};

TEST_F(NotesFormTest, ANoteWithoutTitleIsRefusedAndKept)
{
    TScriptedModalDriver boxes;
    QString message;
    boxes.Then([&](TCustomForm* box) {
        message = static_cast<TMessageForm*>(box)->Message->Caption();
        return mrOk;
    });

    form->Navigator->Button(nbEdit)->click();
    form->TitleEdit->SetText(QString());
    form->Navigator->Button(nbPost)->click(); // BeforePost refuses: a message box

    EXPECT_EQ(message, QStringLiteral("A note needs a title."));
    EXPECT_TRUE(boxes.Unexpected().isEmpty());
    EXPECT_EQ(form->Table->State(), dsEdit); // the edit is still there to be finished
}

TEST_F(NotesFormTest, TheTitleMenuMovesToTheNextNote)
{
    TScriptedPopupDriver menus;
    menus.Choose(QStringLiteral("Next record"));
    form->TitleEdit->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);

    EXPECT_EQ(menus.Pending(), 0);
    EXPECT_EQ(form->Caption(), QStringLiteral("Notes - Ideas"));
    EXPECT_EQ(form->BodyEdit->GetText().trimmed(), QStringLiteral("A data-aware garden planner"));
}
// guide-end test

TEST_F(NotesFormTest, TheNewButtonStartsANoteWithADefaultTitle)
{
    ClickControl(form->NewButton);
    EXPECT_EQ(form->Table->State(), dsInsert);
    EXPECT_EQ(form->TitleEdit->Text(), QStringLiteral("New note"));
    form->Navigator->Button(nbPost)->click();
    EXPECT_EQ(form->Table->State(), dsBrowse);
    EXPECT_EQ(form->Table->RecordCount(), 3);
}

// The same form from its stored layout: controls, menus, the event bound by name, and the
// table opened by the coordinator through its Tag.
TEST_F(NotesFormTest, TheStoredFormIsReadWithItsMenusAndEvent)
{
    TNotesStoredForm* stored = nullptr;
    app->CreateForm(stored);
    InitVynApplication(true);
    stored->Show();
    stored->Widget()->activateWindow();
    QCoreApplication::processEvents();

    ASSERT_TRUE(stored->Table1->Active());
    EXPECT_EQ(stored->DBEditTitle->Text(), QStringLiteral("Shopping"));
    EXPECT_EQ(stored->DBGrid1->ColumnCount(), 2); // Id and Title; Body is not visible
    EXPECT_EQ(stored->VynDBRichEditBody->PopupMenu(), RichEditPopupMenu());
    EXPECT_EQ(stored->DBEditTitle->PopupMenu(), FieldControlsPopupMenu());
    EXPECT_TRUE(stored->VynDBRichEditBody->SearchGlobal());

    TScriptedModalDriver boxes;
    boxes.Then([](TCustomForm*) { return mrOk; });
    stored->DBNavigator1->Button(nbEdit)->click();
    stored->DBEditTitle->SetText(QString());
    stored->DBNavigator1->Button(nbPost)->click();
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(stored->Table1->State(), dsEdit);
}
