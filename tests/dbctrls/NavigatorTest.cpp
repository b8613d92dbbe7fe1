/*
 * Checks the data navigator against a fixture whose table holds three records. It checks which
 * buttons are enabled as the dataset moves, edits, inserts, closes, turns read-only or loses its
 * source. It checks that Delete asks through a modal form before it removes a record, and that a
 * form with a read-only grid and a navigator draws the current record highlighted. Button states
 * are read both through ButtonEnabled and through each button widget, so the two must agree.
 */
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/ui/Modal.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QDir>
#include <QImage>
#include <QTableView>
#include <QToolButton>

using namespace vyn;
using namespace vyn::test;

namespace {

// Returns one character per button, '1' if enabled and '0' if not, in TNavigateBtn order from 0 to
// nbRefresh, so a state reads as a string such as "0011111001" on the first record.
QString Enabled(const TDBNavigator* nav)
{
    QString s;
    for (int i = 0; i <= int(nbRefresh); ++i)
        s += nav->ButtonEnabled(TNavigateBtn(i)) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

} // namespace

using NavigatorTest = DBCtrlsOnBothTest;
VYN_ON_EVERY_ENGINE(NavigatorTest);

TEST_P(NavigatorTest, ButtonsFollowStateAndPosition)
{
    auto* nav = new TDBNavigator(form);
    nav->SetParent(form);
    nav->SetDataSource(source);
    // Buttons: First Prior Next Last Insert Delete Edit Post Cancel Refresh
    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* enabled;
    } cases[] = {
        {"first record", [&] { table->First(); }, "0011111001"},
        {"middle", [&] { table->Next(); }, "1111111001"},
        {"last", [&] { table->Last(); }, "1100111001"},
        {"editing", [&] { table->Edit(); }, "1100110110"},
        {"inserting",
         [&] {
             table->Cancel();
             table->Insert();
         },
         "1111110110"},
        {"read-only",
         [&] {
             table->Cancel();
             table->Close();
             table->SetReadOnly(true);
             table->Open();
         },
         "0011000001"},
        {"closed", [&] { table->Close(); }, "0000000000"},
        {"empty",
         [&] {
             table->SetReadOnly(false);
             table->Open();
             table->EmptyTable();
         },
         "0000100001"},
        {"no source", [&] { nav->SetDataSource(nullptr); }, "0000000000"},
    };
    // The cases run in order, and each acts on the state the previous one left: "middle" is one
    // Next after First, "read-only" cancels the insert before reopening, and "empty" reopens the
    // table that "closed" shut, so reordering them changes what every later string must be.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(Enabled(nav), QString::fromLatin1(c.enabled));
        // The same string is checked again per button widget, character i against button i.
        for (int i = 0; i <= int(nbRefresh); ++i)
            EXPECT_EQ(nav->Button(TNavigateBtn(i))->isEnabled(), c.enabled[i] == '1');
    }
    EXPECT_EQ(nav->Button(nbPost)->toolTip(), QStringLiteral("Post edit"));
    EXPECT_FALSE(nav->Button(nbFirst)->icon().isNull());
}

TEST_P(NavigatorTest, DeleteAsksFirst)
{
    auto* nav = new TDBNavigator(form);
    nav->SetParent(form);
    nav->SetDataSource(source);
    Show();
    {
        // The scripted driver answers the confirmation form with Cancel, so the record stays and
        // exactly one form was shown.
        TScriptedModalDriver driver;
        QString text;
        driver.Then([&](TCustomForm* f) {
            text = f->ClassName();
            return mrCancel;
        });
        nav->Button(nbDelete)->click();
        EXPECT_EQ(driver.Shown().size(), 1);
        EXPECT_EQ(table->RecordCount(), 3);
    }
    {
        TScriptedModalDriver driver;
        // Answering Ok lets the delete go through, which leaves two records.
        driver.Then([](TCustomForm*) { return mrOk; });
        nav->Button(nbDelete)->click();
        EXPECT_EQ(table->RecordCount(), 2);
    }
    nav->Button(nbLast)->click();
    EXPECT_EQ(Name(table), QStringLiteral("Cid"));
    nav->Button(nbInsert)->click();
    EXPECT_EQ(table->State(), dsInsert);
    nav->Button(nbCancel)->click();
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_P(NavigatorTest, AFormWithAGridAndANavigatorRenders)
{
    form->SetCaption(QStringLiteral("People"));
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(8, 8, 400, 150);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    auto* nav = new TDBNavigator(form);
    nav->SetParent(form);
    nav->SetBounds(8, 170, 240, 25);
    nav->SetDataSource(source);
    Show();
    table->Next();
    QCoreApplication::processEvents();
    const QImage image = form->Widget()->grab().toImage();
    const QString file =
        QDir(QStringLiteral(VYN_DBCTRLS_TEST_OUTPUT_DIR)).filePath(QStringLiteral("GridForm.png"));
    ASSERT_TRUE(image.save(file));
    // The current record's cell is drawn in the highlight colour.
    const QRect cell = grid->View()->visualRect(grid->View()->model()->index(1, 0));
    // Three pixels in from the cell's top-left corner keeps the sample off the grid lines, and the
    // point is mapped into the form because the image is a grab of the whole form.
    const QPoint inRow =
        grid->View()->viewport()->mapTo(form->Widget(), cell.topLeft() + QPoint(3, 3));
    // The style may shade it a little when the grid has the focus.
    const QColor drawn = image.pixelColor(inRow);
    const QColor highlight = grid->View()->palette().color(QPalette::Highlight);
    // The summed channel difference may be at most 24; for example, a drawn colour off by 8 in
    // each of red, green and blue just passes.
    EXPECT_LE(std::abs(drawn.red() - highlight.red()) +
                  std::abs(drawn.green() - highlight.green()) +
                  std::abs(drawn.blue() - highlight.blue()),
              24)
        << drawn.name().toStdString() << " " << highlight.name().toStdString();
}
