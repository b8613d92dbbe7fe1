#include "examples/contacts/Contacts.h"
#include "examples/contacts/fContacts.h"
#include "platform/core/Unit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Modal.h"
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
        qputenv("VYN_ALIAS_FILE", dir.File(QStringLiteral("aliases.ini")).toUtf8());
        QDir().mkpath(programDir());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VYN_CONTACTS_DIR "/Contacts.DB"),
                                QDir(programDir()).filePath(QStringLiteral("Contacts.DB"))));
        SetProgramPath(QDir(programDir()).filePath(QStringLiteral("Contacts")));
        SetLockTimeoutMs(200);
        app = std::make_unique<TApplication>();
    }
    void TearDown() override
    {
        app.reset();
        FinalizeUnits();
        TSessionRef::Free();
        SetProgramPath(QString());
        qunsetenv("VYN_ALIAS_FILE");
    }
    QString programDir() const { return dir.File(QStringLiteral("program")); }

    TempDir dir;
    std::unique_ptr<TApplication> app;
};

} // namespace

TEST_F(ContactsTest, TheFormLoadsEditsAndPostsARecordAndIsPictured)
{
    TScriptedModalDriver noBoxes;
    TContactsForm* form = StartContacts();
    form->Show();
    form->Widget()->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(noBoxes.Shown().isEmpty());

    ASSERT_TRUE(form->Table1->Active());
    EXPECT_EQ(form->Table1->RecordCount(), 5);
    EXPECT_EQ(form->DBEditName->Text(), QStringLiteral("Ada Lovelace"));
    TVynDBCombo* status = form->VynDBComboStatus;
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
    QTest::keyClick(status->Widget(), '2');
    EXPECT_EQ(status->Text(), QStringLiteral("Left"));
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

    const QImage shot = form->Widget()->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(VYN_EXAMPLES_TEST_OUTPUT_DIR "/contacts.png")));
}
