/*
 * Runs the contacts example in process against a copy of its table, one fresh copy per test. SetUp
 * points the alias file into the test's temporary folder and copies Contacts.DB into a "program"
 * folder there. It then sets the program path and a 200 ms lock timeout, and creates the
 * application; TearDown undoes these steps in reverse order. The helpers start and show the form,
 * read a message box's text, open a second connection on the copied file, and type into line
 * edits. The scripted modal driver answers every message box, and the tests count the boxes it was
 * shown.
 */
#include "examples/contacts/Contacts.h"
#include "examples/contacts/fContacts.h"
#include "platform/core/Unit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Modal.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vyn;
using namespace vyn::test;

namespace {

// The example started in process from a copy of its folder, with its own alias file.
class ContactsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the application exists, so any alias the example registers lands in this
        // test's file and not in the user's.
        qputenv("VYN_ALIAS_FILE", dir.File(QStringLiteral("aliases.ini")).toUtf8());
        QDir().mkpath(programDir());
        // The tests write to this copy, so the example's own table is never changed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VYN_CONTACTS_DIR "/Contacts.DB"),
                                QDir(programDir()).filePath(QStringLiteral("Contacts.DB"))));
        // The program path names a file inside the copy's folder, and the third test's warning
        // expects that folder as the table's folder.
        SetProgramPath(QDir(programDir()).filePath(QStringLiteral("Contacts")));
        // A short lock timeout of 200 ms, so a post that meets another connection's change does
        // not hold the test up for long.
        SetLockTimeoutMs(200);
        app = std::make_unique<TApplication>();
    }
    void TearDown() override
    {
        // The application and its forms go first, then the units' shutdown steps and the session,
        // so the next test starts from nothing.
        app.reset();
        FinalizeUnits();
        TSessionRef::Free();
        SetProgramPath(QString());
        qunsetenv("VYN_ALIAS_FILE");
    }
    QString programDir() const { return dir.File(QStringLiteral("program")); }
    QString tableFile() const { return QDir(programDir()).filePath(QStringLiteral("Contacts.DB")); }
    // Processing events after activating lets the window show and take focus before any keys are
    // typed into it.
    TContactsForm* StartShown()
    {
        TContactsForm* form = StartContacts();
        form->Show();
        form->Widget()->activateWindow();
        QCoreApplication::processEvents();
        return form;
    }
    // The text of a message box: its labels' captions.
    static QString BoxText(TCustomForm* Box)
    {
        QString text;
        // Only TLabel components add text, in component order, so the buttons' captions are not
        // part of the result.
        for (int i = 0; i < Box->ComponentCount(); ++i)
            if (auto* label = dynamic_cast<TLabel*>(Box->Components(i)))
                text += label->Caption();
        return text;
    }
    // The table as another connection reads it.
    std::unique_ptr<TTable> Stored() const
    {
        // An owner-less table on the same folder and file sees only what has been posted to disk,
        // never the form's pending edit.
        auto t = std::make_unique<TTable>(nullptr);
        t->SetDatabaseName(programDir());
        t->SetTableName(QStringLiteral("Contacts.DB"));
        t->Open();
        return t;
    }
    static void Type(TWinControl* Edit, const char* Text)
    {
        // Focus comes first so the keys reach the control, and selectAll makes the typed text
        // replace the old text instead of adding to it. The helper works only on controls whose
        // widget is a QLineEdit.
        Edit->SetFocus();
        auto* line = static_cast<QLineEdit*>(Edit->Widget());
        line->selectAll();
        QTest::keyClicks(line, Text);
    }

    // Each fixture owns its own temporary folder, which holds the alias file and the program
    // folder.
    TempDir dir;
    std::unique_ptr<TApplication> app;
};

} // namespace

TEST_F(ContactsTest, TheFormLoadsEditsAndPostsARecordAndIsPictured)
{
    // No answers are queued, so the empty Shown list proves that startup raised no message box.
    TScriptedModalDriver noBoxes;
    TContactsForm* form = StartContacts();
    form->Show();
    form->Widget()->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(noBoxes.Shown().isEmpty());

    ASSERT_TRUE(form->Table1->Active());
    // The copied table holds 5 contacts, and the form opens on the first of them.
    EXPECT_EQ(form->Table1->RecordCount(), 5);
    EXPECT_EQ(form->DBEditName->Text(), QStringLiteral("Ada Lovelace"));
    TVynDBCombo* status = form->VynDBComboStatus;
    // The item order fixes the stored numbers: Active is 0, Paused is 1 and Left is 2, which is
    // why the Status check below reads 2.
    EXPECT_EQ(status->Items()->ToStringList(), (QStringList{"Active", "Paused", "Left"}));
    EXPECT_EQ(status->Text(), QStringLiteral("Active"));
    EXPECT_EQ(status->Style(), csOwnerDrawFixed);
    EXPECT_TRUE(form->DBMemoNotes->Text().startsWith(QStringLiteral("Met at")))
        << form->DBMemoNotes->Text().toStdString();
    EXPECT_EQ(form->DBGrid1->ColumnCount(), 4); // Id, Name, E-mail, Status

    // The menus: the shared one on the edits and the combo, the form's own on the memo.
    for (TControl* c : std::initializer_list<TControl*>{form->DBEditName, form->DBEditEmail,
                                                        form->DBEditPhone, status})
        EXPECT_EQ(c->PopupMenu(), FieldControlsPopupMenu()) << c->Name().toStdString();
    EXPECT_EQ(form->DBMemoNotes->PopupMenu(), form->PopupMenuNotes);

    // Edit the second contact: a new phone, status "Left" by its digit; the navigator posts.
    form->DBNavigator1->Button(nbNext)->click();
    EXPECT_EQ(status->Text(), QStringLiteral("Paused"));
    form->DBEditPhone->SetFocus();
    auto* phone = static_cast<QLineEdit*>(form->DBEditPhone->Widget());
    phone->selectAll();
    QTest::keyClicks(phone, "+33 9 87 65 43 21");
    status->SetFocus();
    // Typing the digit 2 picks item 2, "Left", in the combo.
    QTest::keyClick(status->Widget(), '2');
    EXPECT_EQ(status->Text(), QStringLiteral("Left"));
    // A successful post leaves the table in dsBrowse, and only then can the separate connection
    // read the new values.
    form->DBNavigator1->Button(nbPost)->click();
    EXPECT_EQ(form->Table1->State(), dsBrowse);

    TTable check(nullptr);
    check.SetDatabaseName(programDir());
    check.SetTableName(QStringLiteral("Contacts.DB"));
    check.Open();
    check.Next();
    EXPECT_EQ(check.FieldByName(QStringLiteral("Phone"))->AsString(),
              QStringLiteral("+33 9 87 65 43 21"));
    EXPECT_EQ(check.FieldByName(QStringLiteral("Status"))->AsInteger(), 2);

    // grab renders the shown window into an image, and the save must succeed in the examples'
    // output folder.
    const QImage shot = form->Widget()->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(VYN_EXAMPLES_TEST_OUTPUT_DIR "/contacts.png")));
}

TEST_F(ContactsTest, ClosingTheWindowPostsThePendingEditOrStaysOpenWhenThePostFails)
{
    TScriptedModalDriver driver;
    TContactsForm* form = StartShown();
    // Ada's phone typed here while another program changes her record: the post must fail.
    Type(form->DBEditPhone, "+44 1");
    ASSERT_EQ(form->Table1->State(), dsEdit);
    {
        // A second connection changes and posts the same record, so the form's post of its own
        // edit must fail.
        auto other = Stored();
        other->Edit();
        other->FieldByName(QStringLiteral("Phone"))->SetAsString(QStringLiteral("+44 2"));
        other->Post();
    }
    QString error;
    // The queued answer records the error box's text and dismisses it with mrOk.
    driver.Then([&](TCustomForm* box) {
        error = BoxText(box);
        return mrOk;
    });
    // Closing tries to post. When the post fails, one box is shown and the application is not
    // terminated. The window also stays visible with the edit and the typed text kept.
    form->Widget()->close();
    EXPECT_EQ(driver.Shown().size(), 1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(form->Widget()->isVisible());
    EXPECT_EQ(form->Table1->State(), dsEdit);
    EXPECT_EQ(form->DBEditPhone->Text(), QStringLiteral("+44 1"));

    // The user gives that edit up and changes the next contact; closing now stores it.
    form->DBNavigator1->Button(nbCancel)->click();
    form->DBNavigator1->Button(nbNext)->click();
    Type(form->DBEditName, "Closed with the window");
    form->Close();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(driver.Shown().size(), 1);
    auto check = Stored();
    // The first record keeps the other connection's "+44 2", which shows that the cancelled edit
    // never reached the file.
    EXPECT_EQ(check->FieldByName(QStringLiteral("Phone"))->AsString(), QStringLiteral("+44 2"));
    check->Next();
    EXPECT_EQ(check->FieldByName(QStringLiteral("Name"))->AsString(),
              QStringLiteral("Closed with the window"));
}

TEST_F(ContactsTest, WithoutItsTableABoxNamesTheFileAndTheProgramFails)
{
    const struct
    {
        const char* what;
        // An empty content means the file is removed and not written again, which gives the
        // "missing" case.
        QByteArray content; // empty: no file at all
        const char* says;
    } cases[] = {{"missing", {}, "is missing"},
                 {"not a table", "not a table at all, just text\n", "cannot be opened"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing first lets each case start without the table, whatever the case before it left
        // behind.
        QFile::remove(tableFile());
        if (!c.content.isEmpty()) {
            QFile f(tableFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        QString text;
        TScriptedModalDriver driver;
        driver.Then([&](TCustomForm* box) {
            text = BoxText(box);
            return mrOk;
        });
        LogCapture log;
        // RunContacts returns 1 when the table cannot be opened, after exactly one box.
        EXPECT_EQ(RunContacts(), 1);
        EXPECT_EQ(driver.Shown().size(), 1);
        // The box names the file with the platform's own separators.
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(tableFile()))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
        // The terminal hears it as well, from the coordinator.
        const QStringList warnings = log.Texts(QStringLiteral("vyn.dataset"));
        // The dataset category logs exactly one warning. It starts with the component, the table,
        // the alias and the folder with a trailing slash.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(
            QStringLiteral("Table1 (table \"Contacts.DB\" in \"VynContacts\", folder \"%1/\"): "
                           "not opened: ")
                .arg(programDir())))
            << warnings[0].toStdString();
        // The next start begins afresh.
        app.reset();
        // The same shutdown as TearDown, then a new application, so the second case does not
        // inherit the first one's units or session.
        FinalizeUnits();
        TSessionRef::Free();
        app = std::make_unique<TApplication>();
    }
}
