#include "demo/RichEdit.h"
#include "demo/fRich.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Modal.h"
#include "richedit/VynRich.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vyn;
using namespace vyn::test;

namespace {

// The program started in process, from a copy of its folder, with its own alias file.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VYN_ALIAS_FILE", dir.File(QStringLiteral("aliases.ini")).toUtf8());
        QDir().mkpath(programDir());
        SetProgramPath(QDir(programDir()).filePath(QStringLiteral("RichEdit")));
        SetLockTimeoutMs(200);
        launched.clear();
        previousLauncher = SetDesktopLauncher([this](const QString& address, const QString&) {
            launched << address;
            return true;
        });
        app = std::make_unique<TApplication>();
    }
    void TearDown() override
    {
        app.reset();
        TSessionRef::Free();
        SetDesktopLauncher(previousLauncher);
        SetProgramPath(QString());
        qunsetenv("VYN_ALIAS_FILE");
    }
    QString programDir() const { return dir.File(QStringLiteral("program")); }
    void CopyTable()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VYN_DEMO_DIR "/People.DB"),
                                QDir(programDir()).filePath(QStringLiteral("People.DB"))));
    }
    TForm1* Start()
    {
        TForm1* form = StartRichEdit();
        form->Show();
        form->Widget()->activateWindow();
        QCoreApplication::processEvents();
        return form;
    }
    static QString FirstPlainText()
    {
        TTable t(nullptr);
        t.SetDatabaseName(QStringLiteral(VYN_DEMO_DIR));
        t.SetTableName(QStringLiteral("People.DB"));
        t.Open();
        return RtfPlainText(t.FieldByName(QStringLiteral("Rich"))->AsBytes());
    }

    TempDir dir;
    std::unique_ptr<TApplication> app;
    QStringList launched;
    TDesktopLauncher previousLauncher;
};

} // namespace

TEST_F(StartupTest, StartsOnTheFirstRecordWithTheEditorGridAndNavigator)
{
    CopyTable();
    TScriptedModalDriver noBoxes;
    TForm1* form = Start();
    EXPECT_TRUE(noBoxes.Shown().isEmpty());

    // The main form, as the user sees it at start (the README's picture).
    const QImage image = form->Widget()->grab().toImage();
    ASSERT_TRUE(image.save(
        QDir(QStringLiteral(VYN_DEMO_TEST_OUTPUT_DIR)).filePath(QStringLiteral("MainForm.png"))));

    // The alias: for the program's folder, in the session only; all three modes afterwards.
    ASSERT_TRUE(Session->IsAlias(QStringLiteral("VynExample")));
    TStringList params;
    Session->GetAliasParams(QStringLiteral("VynExample"), &params);
    EXPECT_EQ(params.Strings(0), QStringLiteral("PATH=") + programDir() + QLatin1Char('/'));
    EXPECT_EQ(GetOrdProp(Session, QStringLiteral("ConfigMode")), 7);
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("aliases.ini"))));

    ASSERT_TRUE(form->Table1->Active());
    EXPECT_EQ(form->Table1->RecNo(), 1);
    EXPECT_EQ(form->VynDBRichEdit1->Text(), FirstPlainText());
    EXPECT_TRUE(form->VynDBRichEdit1->SearchGlobal());
    EXPECT_EQ(form->DBGrid1->ColumnCount(), 2); // Id and Name; Rich is not visible
    EXPECT_EQ(form->DBGrid1->Columns(1)->FieldName(), QStringLiteral("Name"));
    EXPECT_TRUE(form->DBGrid1->ReadOnly());
    EXPECT_EQ(form->Label2->Caption().split(QStringLiteral("\r\n")).size(), 8);

    // The navigator moves; the editor follows.
    form->DBNavigator1->Button(nbNext)->click();
    EXPECT_EQ(form->Table1->RecNo(), 2);
    EXPECT_TRUE(form->VynDBRichEdit1->Text().startsWith(form->Table1Name->AsString()));

    // The grid, low on the form, keeps the current record in a whole row inside the form as the
    // navigator moves on (a sliver of a row above it once showed).
    QTableView* view = form->DBGrid1->View();
    for (int recNo = 3; recNo <= 5; ++recNo) {
        form->DBNavigator1->Button(nbNext)->click();
        QCoreApplication::processEvents();
        const int row = form->DBGrid1->CurrentRow();
        const int top = view->viewport()->mapTo(form->Widget(), QPoint(0, 0)).y() +
                        view->rowViewportPosition(row);
        EXPECT_EQ(view->rowViewportPosition(0), 0) << recNo;
        EXPECT_LE(top + view->rowHeight(row), form->ClientHeight()) << recNo;
        EXPECT_LE(view->rowViewportPosition(row) + view->rowHeight(row), view->viewport()->height())
            << recNo;
        EXPECT_EQ(form->DBGrid1->CellText(row, 1), form->Table1Name->AsString()) << recNo;
    }
    form->Table1->MoveBy(2 - form->Table1->RecNo());

    // Typing: the record is being edited before the control's OnKeyPress; a post stores RTF.
    TDataSetState atKeyPress = dsInactive;
    form->VynDBRichEdit1->OnKeyPress = [&](TObject*, QChar&) {
        atKeyPress = form->Table1->State();
    };
    form->VynDBRichEdit1->SetFocus();
    form->VynDBRichEdit1->SetSelStart(0);
    QTest::keyClicks(form->VynDBRichEdit1->Editor(), "X");
    EXPECT_EQ(atKeyPress, dsEdit);
    form->DBNavigator1->Button(nbPost)->click();
    const QByteArray stored = form->Table1Rich->AsBytes();
    EXPECT_TRUE(stored.startsWith("{\\rtf"));
    EXPECT_TRUE(RtfPlainText(stored).startsWith(QStringLiteral("X")));

    // Activating the main form again leaves the table alone (the form's Tag is 0).
    int refreshes = 0;
    form->Table1->AfterScroll = [&](TDataSet*) { ++refreshes; };
    Screen->OnActiveFormChange(Screen);
    EXPECT_EQ(refreshes, 0);

    // The address labels.
    ClickControl(form->LabelMail);
    ClickControl(form->LabelHomePage);
    form->LabelMail->SetCaption(QStringLiteral("someone@else.example"));
    ClickControl(form->LabelMail);
    EXPECT_EQ(launched, (QStringList{"mailto:info@vyn.example", "https://vyn.example/",
                                     "mailto:someone@else.example"}));
}

// The demo's grid shows two of its records: a scroll bar says there are more and where the
// current one stands; a click on a row gives the grid the keys.
TEST_F(StartupTest, TheGridsScrollBarShowsWhereTheRecordStands)
{
    CopyTable();
    TScriptedModalDriver noBoxes;
    TForm1* form = Start();
    TDBGrid* grid = form->DBGrid1;
    QScrollBar* bar = grid->RecordScrollBar();
    const int count = form->Table1->RecordCount();
    ASSERT_GT(count, grid->RowCount());
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), count - 1);
    for (int recNo = 1; recNo < 4; ++recNo) {
        EXPECT_EQ(bar->value(), recNo - 1);
        form->DBNavigator1->Button(nbNext)->click();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->Widget()->grab().save(
        QDir(QStringLiteral(VYN_DEMO_TEST_OUTPUT_DIR)).filePath(QStringLiteral("DemoGrid.png"))));
    EXPECT_TRUE(form->Widget()->grab().save(QDir(QStringLiteral(VYN_DEMO_TEST_OUTPUT_DIR))
                                                .filePath(QStringLiteral("MainFormScrolled.png"))));
    form->DBNavigator1->Button(nbLast)->click();
    EXPECT_EQ(bar->value(), bar->maximum());

    form->VynDBRichEdit1->SetFocus();
    QTableView* view = grid->View();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 1)).center());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(form->Table1->RecNo(), count - 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(form->Table1->RecNo(), count - 2);
    EXPECT_EQ(bar->value(), count - 3);
    EXPECT_TRUE(noBoxes.Shown().isEmpty());
}

TEST_F(StartupTest, WithoutPeopleDbTheFormOpensWithTheTableClosedAndTheLogSaysWhy)
{
    TScriptedModalDriver noBoxes;
    LogCapture log;
    TForm1* form = Start();
    EXPECT_TRUE(noBoxes.Shown().isEmpty());
    // No box, but the terminal hears which dataset, which table and why.
    const QStringList warnings = log.Texts(QStringLiteral("vyn.dataset"));
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(
        QStringLiteral("Table1 (table \"People.DB\" in \"VynExample\", folder \"%1/\"): not "
                       "opened: ")
            .arg(programDir())))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("People"))) << warnings[0].toStdString();
    EXPECT_FALSE(form->Table1->Active());
    EXPECT_EQ(form->DBGrid1->RowCount(), 0);
    EXPECT_EQ(form->VynDBRichEdit1->Text(), QString());
    for (int i = 0; i <= int(nbRefresh); ++i)
        EXPECT_FALSE(form->DBNavigator1->Button(TNavigateBtn(i))->isEnabled());
}

TEST_F(StartupTest, AnAliasInThePersistentConfigurationIsUsedUnchanged)
{
    // The alias points at another folder that holds the table; the program's own has none.
    const QString elsewhere = dir.File(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VYN_DEMO_DIR "/People.DB"),
                            QDir(elsewhere).filePath(QStringLiteral("People.DB"))));
    Session->AddStandardAlias(QStringLiteral("VynExample"), elsewhere, QStringLiteral("PARADOX"));
    TSessionRef::Free();
    Session->SetConfigMode({cfmPersistent}); // must stay as it is
    TForm1* form = Start();
    EXPECT_EQ(GetOrdProp(Session, QStringLiteral("ConfigMode")), 2);
    EXPECT_TRUE(form->Table1->Active());
    TStringList params;
    Session->GetAliasParams(QStringLiteral("VynExample"), &params);
    EXPECT_EQ(params.Strings(0), QStringLiteral("PATH=") + elsewhere);
}

TEST_F(StartupTest, EveryCaptionFitsItsStoredBounds)
{
    CopyTable();
    TScriptedModalDriver noBoxes;
    TForm1* form = Start();
    // The widths the layout stores, by label name.
    QHash<QString, int> stored;
    const QString layout = QString::fromLatin1(Form1Layout());
    static const QRegularExpression labelWidth(
        QStringLiteral(R"(object (\w+): TLabel\s+Left = -?\d+\s+Top = -?\d+\s+Width = (\d+))"));
    for (auto m = labelWidth.globalMatch(layout); m.hasNext();) {
        const auto match = m.next();
        stored.insert(match.captured(1), match.captured(2).toInt());
    }
    int labels = 0;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* label = dynamic_cast<TLabel*>(form->Components(i));
        if (!label)
            continue;
        ++labels;
        ASSERT_TRUE(stored.contains(label->Name())) << label->Name().toStdString();
        // Measured with the font the label is drawn in: inside its stored width and not cut
        // by its parent's edge.
        const QFontMetrics metrics(label->Widget()->font());
        for (const QString& line : label->Caption().split(QStringLiteral("\r\n"))) {
            const int width = metrics.horizontalAdvance(line);
            // The address labels show this project's own, longer addresses; they size
            // themselves to them.
            if (label != form->LabelMail && label != form->LabelHomePage) {
                EXPECT_LE(width, stored.value(label->Name()))
                    << label->Name().toStdString() << ": " << line.toStdString();
            }
            EXPECT_LE(label->Left() + width, label->Parent()->ClientWidth())
                << label->Name().toStdString() << ": " << line.toStdString();
        }
    }
    EXPECT_EQ(labels, stored.size());
}

namespace {

// The window as the user sees it, with a popup or dialog window drawn over it where it stands.
QImage WithWindowOver(QWidget* Form, QWidget* Over)
{
    QImage image = Form->grab().toImage();
    QPainter painter(&image);
    painter.drawImage(Form->mapFromGlobal(Over->mapToGlobal(QPoint(0, 0))), Over->grab().toImage());
    return image;
}

QString OutputFile(const char* Name)
{
    return QDir(QStringLiteral(VYN_DEMO_TEST_OUTPUT_DIR)).filePath(QString::fromLatin1(Name));
}

} // namespace

TEST_F(StartupTest, TheEditorsMenuSearchesAcrossRecords)
{
    CopyTable();
    TForm1* form = Start();
    TVynDBRichEdit* editor = form->VynDBRichEdit1;
    ASSERT_EQ(editor->PopupMenu(), RichEditPopupMenu());
    editor->SetFocus();

    // The real menu on a right click in the editor, looked at and closed.
    QStringList seen;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(shown, nullptr);
            for (QAction* a : shown->actions())
                if (!a->isSeparator())
                    seen << a->text();
            EXPECT_TRUE(WithWindowOver(form->Widget(), shown).save(OutputFile("MenuOpen.png")));
            shown->close();
        },
        Qt::QueuedConnection);
    QWidget* viewport = editor->Editor()->viewport();
    QTest::mouseClick(form->Widget()->windowHandle(), Qt::RightButton, {},
                      viewport->mapTo(form->Widget(), QPoint(40, 30)));
    EXPECT_TRUE(seen.contains(QStringLiteral("Search / replace\tCtrl+F")))
        << seen.join(u',').toStdString();
    EXPECT_EQ(Screen->ActiveControl(), editor);

    // Ctrl+F: a global search finds the text in a later record.
    TScriptedModalDriver driver;
    driver.Then([&](TCustomForm* f) {
        auto* search = dynamic_cast<TRichEditSearch*>(f);
        EXPECT_NE(search, nullptr);
        search->ComboBoxFind->SetText(QStringLiteral("Kenji"));
        search->RadioButtonGlobal->SetChecked(true);
        EXPECT_TRUE(WithWindowOver(form->Widget(), f->Widget()).save(OutputFile("Search.png")));
        ClickControl(search->BtnFind);
        return mrNone;
    });
    QTest::keyClick(editor->Editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(form->Table1Name->AsString(), QStringLiteral("Kenji Sato"));
    EXPECT_EQ(editor->SelText(), QStringLiteral("Kenji"));
}

TEST_F(StartupTest, ClosingTheWindowStoresThePendingEdit)
{
    CopyTable();
    TScriptedModalDriver noBoxes;
    TForm1* form = Start();
    form->VynDBRichEdit1->SetFocus();
    form->VynDBRichEdit1->SetSelStart(0);
    QTest::keyClicks(form->VynDBRichEdit1->Editor(), "Closing ");
    ASSERT_EQ(form->Table1->State(), dsEdit);
    // The close box (Alt+F4 comes the same way).
    form->Widget()->close();
    EXPECT_TRUE(noBoxes.Shown().isEmpty());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(form->Table1->State(), dsBrowse);
    TTable stored(nullptr);
    stored.SetDatabaseName(programDir());
    stored.SetTableName(QStringLiteral("People.DB"));
    stored.Open();
    EXPECT_TRUE(RtfPlainText(stored.FieldByName(QStringLiteral("Rich"))->AsBytes())
                    .startsWith(QStringLiteral("Closing ")));
}
