// The grid as a user meets it: a click that focuses it, the scroll bar of the records, and the
// indicator as it is painted.

#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/dbctrls/DBRichEdit.h"
#include "tests/db/DbFixture.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace vyn;
using namespace vyn::test;

namespace {

// Where a part of a scroll bar (an arrow, the trough, the thumb) is drawn.
QRect BarPart(QScrollBar* Bar, QStyle::SubControl Part)
{
    QStyleOptionSlider opt;
    opt.initFrom(Bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = Bar->orientation();
    opt.minimum = Bar->minimum();
    opt.maximum = Bar->maximum();
    opt.sliderPosition = Bar->sliderPosition();
    opt.sliderValue = Bar->value();
    opt.singleStep = Bar->singleStep();
    opt.pageStep = Bar->pageStep();
    return Bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, Part, Bar);
}

// Drags the thumb with the left button to a point of the bar, as a hand would.
void DragThumb(QScrollBar* Bar, QPoint To)
{
    const QPoint from = BarPart(Bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(Bar, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) {
        const QPoint at = from + (To - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, at, Bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(Bar, &move);
    }
    QTest::mouseRelease(Bar, Qt::LeftButton, {}, To);
}

// Remembers the indicator the grid's row header paints for the current record: what the model
// gives for that row at the moment a paint of the row's section arrives.
class IndicatorWatch : public QObject
{
public:
    explicit IndicatorWatch(TDBGrid* Grid) : m_grid(Grid)
    {
        Grid->View()->verticalHeader()->viewport()->installEventFilter(this);
    }
    QString painted;

    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() != QEvent::Paint)
            return false;
        QHeaderView* header = m_grid->View()->verticalHeader();
        const int row = m_grid->CurrentRow();
        if (row < 0)
            return false;
        const QRect section(0, header->sectionViewportPosition(row), header->width(),
                            header->sectionSize(row));
        if (static_cast<QPaintEvent*>(Event)->region().intersects(section))
            painted = header->model()->headerData(row, Qt::Vertical).toString();
        return false;
    }

private:
    TDBGrid* m_grid;
};

QStringList Names(int Count)
{
    QStringList names;
    for (int i = 1; i <= Count; ++i)
        names << QStringLiteral("P%1").arg(i);
    return names;
}

} // namespace

// With an edit focused, a click on a row of the grid gives the grid the focus and makes the
// row's record current; Down then moves on from it.
TEST_P(DBCtrlsOnBothTest, AClickOnARowFocusesTheGridForTheKeys)
{
    auto* edit = Add<TDBEdit>(QStringLiteral("Name"), 8);
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(8, 40, 400, 150);
    grid->SetDataSource(source);
    Show();
    edit->SetFocus();
    ASSERT_TRUE(edit->Focused());

    QTableView* view = grid->View();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 1)).center());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(Screen->ActiveControl(), grid);
    EXPECT_EQ(Name(table), QStringLiteral("Bob"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(Name(table), QStringLiteral("Cid"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Cid"));
}

// A grid of three rows over nine records has a scroll bar whose thumb follows the current
// record, and whose arrows, trough and thumb move through the records; a grid with room for
// every record has none. A table on files and a query on the server know their record numbers;
// a query on files and a table on the server show the three positions.
TEST_P(DBCtrlsOnBothTest, TheGridsScrollBarFollowsAndMovesTheRecords)
{
    const QStringList names = Names(9);
    MakePeople(names, QStringLiteral("Many"))->Close();
    table->Close();
    struct Case
    {
        const char* what;
        bool query;
    } cases[] = {{"a table", false}, {"a query", true}};
    for (const Case& c : cases) {
        if (c.query && InMemory())
            continue; // the memory driver runs no SQL
        SCOPED_TRACE(c.what);
        TDataSet* ds = table;
        std::unique_ptr<TQuery> query;
        if (c.query) {
            query = std::make_unique<TQuery>(nullptr);
            query->SetDatabaseName(Db());
            query->SQL()->SetText(QStringLiteral("SELECT * FROM Many ORDER BY Id"));
            ds = query.get();
        } else {
            table->SetTableName(QStringLiteral("Many"));
        }
        source->SetDataSet(ds);
        ds->Open();
        const bool numbered = !c.query == !OnServer();
        EXPECT_EQ(ds->IsSequenced(), numbered);

        auto* grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetDataSource(source);
        grid->SetBounds(8, 8, 400, 280);
        Show();
        // Room for every record: no bar.
        ASSERT_EQ(grid->RowCount(), 9);
        EXPECT_FALSE(grid->RecordScrollBar()->isVisible())
            << grid->View()->verticalHeader()->defaultSectionSize() << " "
            << grid->View()->viewport()->height();
        grid->SetHeight(grid->View()->verticalHeader()->defaultSectionSize() * 3 +
                        grid->View()->horizontalHeader()->height() + 6);
        QCoreApplication::processEvents();
        ASSERT_LT(grid->RowCount(), 9);
        QScrollBar* bar = grid->RecordScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // The bar stands beside the rows, inside the grid, and leaves them whole.
        const QRect barRect(bar->mapTo(grid->View(), QPoint(0, 0)), bar->size());
        EXPECT_TRUE(grid->View()->rect().contains(barRect));
        EXPECT_LE(grid->View()->viewport()->geometry().right(), barRect.left());

        // Where the thumb stands for each record.
        const auto expected = [&](int recNo) {
            if (numbered)
                return recNo - 1;
            return ds->Bof() ? 0 : ds->Eof() ? 2 : 1;
        };
        ds->First();
        for (int recNo = 1; recNo <= 9; ++recNo, ds->Next())
            EXPECT_EQ(bar->value(), expected(recNo)) << recNo;
        ds->Last();
        EXPECT_EQ(bar->value(), bar->maximum());
        ds->First();
        EXPECT_EQ(bar->value(), 0);

        // The lower arrow moves one record on, the upper one back.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          BarPart(bar, QStyle::SC_ScrollBarAddLine).center());
        EXPECT_EQ(Name(ds), QStringLiteral("P2"));
        EXPECT_EQ(bar->value(), 1);
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          BarPart(bar, QStyle::SC_ScrollBarSubLine).center());
        EXPECT_EQ(Name(ds), QStringLiteral("P1"));

        // The trough below the thumb: a page of rows on (or, where the style jumps there, the
        // record under the mouse).
        const int page = grid->RowCount();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          BarPart(bar, QStyle::SC_ScrollBarAddPage).center());
        if (!bar->style()->styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition, nullptr,
                                     bar)) {
            EXPECT_EQ(Name(ds), names[page]);
        }
        EXPECT_EQ(bar->value(), numbered ? ds->RecNo() - 1 : 1);

        // The thumb dragged to the bottom is the last record, to the top the first.
        DragThumb(bar, QPoint(bar->width() / 2, bar->height() - 1));
        EXPECT_EQ(Name(ds), QStringLiteral("P9"));
        EXPECT_EQ(bar->value(), bar->maximum());
        DragThumb(bar, QPoint(bar->width() / 2, 0));
        EXPECT_EQ(Name(ds), QStringLiteral("P1"));
        EXPECT_EQ(bar->value(), 0);
        if (numbered) {
            // Dragged half way: the record at the thumb's place.
            const QRect groove = BarPart(bar, QStyle::SC_ScrollBarGroove);
            DragThumb(bar, QPoint(bar->width() / 2, groove.center().y()));
            EXPECT_GT(ds->RecNo(), 2);
            EXPECT_LT(ds->RecNo(), 8);
            EXPECT_EQ(bar->value(), ds->RecNo() - 1);
            EXPECT_EQ(Name(ds), names[ds->RecNo() - 1]);
        }
        // The bar never took the focus; the grid shows the current record.
        EXPECT_EQ(grid->CellText(grid->CurrentRow(), 1), Name(ds));
        delete grid;
        ds->Close();
    }
}

// The row indicator, as painted, follows the dataset's state through typing in a rich edit,
// a post, an insert in the grid and its cancel, and an edit cancelled.
TEST_P(DBCtrlsOnBothTest, TheIndicatorIsPaintedAfterEachStateChange)
{
    auto* rich = Add<TDBRichEdit>(QStringLiteral("Rich"), 8);
    rich->SetHeight(60);
    auto* navigator = new TDBNavigator(form);
    navigator->SetParent(form);
    navigator->SetBounds(8, 72, 240, 25);
    navigator->SetDataSource(source);
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(8, 100, 400, 150);
    grid->SetDataSource(source);
    Show();
    IndicatorWatch watch(grid);
    const QString browse = QStringLiteral("\u25B6");
    const QString edit = QStringLiteral("I");
    const QString insert = QStringLiteral("*");

    const auto paintedAfter = [&](const char* step, auto action) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        watch.painted.clear();
        action();
        QCoreApplication::processEvents();
        return watch.painted;
    };
    EXPECT_EQ(paintedAfter("typing in the rich edit",
                           [&] {
                               rich->SetFocus();
                               QTest::keyClicks(rich->Editor(), "x");
                           }),
              edit);
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(paintedAfter("posting", [&] { navigator->Button(nbPost)->click(); }), browse);
    EXPECT_EQ(paintedAfter("Insert in the grid",
                           [&] {
                               grid->SetFocus();
                               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
                           }),
              insert);
    EXPECT_EQ(table->State(), dsInsert);
    EXPECT_EQ(paintedAfter("Escape in the grid",
                           [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }),
              browse);
    EXPECT_EQ(paintedAfter("Edit on the navigator", [&] { navigator->Button(nbEdit)->click(); }),
              edit);
    EXPECT_EQ(
        paintedAfter("Cancel on the navigator", [&] { navigator->Button(nbCancel)->click(); }),
        browse);
}
