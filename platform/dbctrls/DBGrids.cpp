#include "platform/dbctrls/DBGrids.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWheelEvent>

namespace vyn {

// Tells the grid what its dataset does.
class TGridDataLink : public TDataLink
{
public:
    explicit TGridDataLink(TDBGrid* grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override { m_grid->LayoutChanged(); }
    void DataSetChanged() override { m_grid->DataChanged(); }
    void DataSetScrolled(int) override { m_grid->DataChanged(); }
    void RecordChanged(TField*) override { m_grid->DataChanged(); }
    void LayoutChanged() override { m_grid->LayoutChanged(); }
    void EditingChanged() override { m_grid->DataChanged(); }

private:
    TDBGrid* m_grid;
};

// The rows are the records of the link's window; reading a cell makes its record current for
// a moment, as the dataset's fields read the current record.
class TGridModel : public QAbstractTableModel
{
public:
    explicit TGridModel(TDBGrid* grid) : m_grid(grid) {}

    void Reset()
    {
        beginResetModel();
        endResetModel();
        m_rows = rowCount({});
        m_columns = columnCount({});
    }

    // The same rows and columns with other values (a move through the table): the view only
    // repaints, where a reset would lay it out anew.
    void Refresh()
    {
        if (rowCount({}) != m_rows || columnCount({}) != m_columns || m_rows == 0 ||
            m_columns == 0) {
            Reset();
            return;
        }
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
        // The indicator is the vertical header's: it repaints only when told.
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_grid->RowCount();
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_grid->ColumnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        TField* f = m_grid->Columns(index.column());
        if (!f)
            return {};
        if (role == Qt::TextAlignmentRole) {
            const Qt::Alignment h = f->Alignment() == taRightJustify ? Qt::AlignRight
                                    : f->Alignment() == taCenter     ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_grid->CellText(index.row(), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal) {
            TField* f = m_grid->Columns(section);
            return f ? f->DisplayName() : QString();
        }
        // The indicator: the current record, and whether it is being edited or inserted.
        if (section != m_grid->CurrentRow())
            return QString();
        TDataSet* ds = m_grid->m_link->DataSet();
        if (ds && ds->State() == dsInsert)
            return QStringLiteral("*");
        if (ds && ds->State() == dsEdit)
            return QStringLiteral("I");
        return QStringLiteral("\u25B6");
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        TField* field = m_grid->Columns(index.column());
        if (!m_grid->m_readOnly && m_grid->m_options.Contains(dgEditing) && field &&
            field->CanModify())
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        return GuardEvent(m_grid, [&] {
            m_grid->MoveToRow(index.row());
            TField* f = m_grid->Columns(index.column());
            if (!f || !m_grid->m_link->Edit())
                return;
            f->SetText(value.toString());
        });
    }

private:
    TDBGrid* m_grid;
    int m_rows = -1;
    int m_columns = -1;
};

// The table view with a vertical scroll bar of the records beside the rows. The view's own
// vertical bar would scroll the rows, which never move; this one stands in the right margin of
// the viewport (the left one right to left), beside the titles and the rows.
class TGridView : public QTableView
{
public:
    TGridView() : m_bar(new QScrollBar(Qt::Vertical, this))
    {
        m_bar->hide();
        m_bar->setFocusPolicy(Qt::NoFocus);
        m_bar->installEventFilter(this);
    }

    // The wheel over the bar moves the records as over the rows (the bar's own would jump to
    // an end of a bar of three positions).
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == m_bar && Event->type() == QEvent::Wheel) {
            QCoreApplication::sendEvent(viewport(), Event);
            return true;
        }
        return QTableView::eventFilter(Watched, Event);
    }

    QScrollBar* Bar() const { return m_bar; }

    void ShowBar(bool Value)
    {
        if (m_wanted == Value)
            return;
        m_wanted = Value;
        PlaceBar();
    }

protected:
    // The view sets its margins for its headers each time; the bar's is added again.
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        PlaceBar();
    }

private:
    void PlaceBar()
    {
        const int width =
            m_wanted ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_bar) : 0;
        QMargins margins = viewportMargins();
        const bool rtl = isRightToLeft();
        if ((rtl ? margins.left() : margins.right()) != width) {
            if (rtl)
                margins.setLeft(width);
            else
                margins.setRight(width);
            setViewportMargins(margins);
        }
        m_bar->setVisible(m_wanted);
        if (!m_wanted)
            return;
        const QRect area = viewport()->geometry();
        const int top = frameWidth();
        m_bar->setGeometry(rtl ? area.left() - width : area.right() + 1, top, width,
                           std::max(0, area.bottom() + 1 - top));
    }

    QScrollBar* m_bar;
    bool m_wanted = false;
};

// Tells the grid when a widget it sits in is resized, moved or placed elsewhere: how much of
// the grid those widgets leave visible changes with them.
class TGridParentWatch : public QObject
{
public:
    explicit TGridParentWatch(TDBGrid* grid) : m_grid(grid) {}

    void Watch()
    {
        for (const QPointer<QWidget>& w : m_watched)
            if (w)
                w->removeEventFilter(this);
        m_watched.clear();
        for (QWidget* w = m_grid->View()->parentWidget(); w;
             w = w->isWindow() ? nullptr : w->parentWidget()) {
            w->installEventFilter(this);
            m_watched.emplace_back(w);
        }
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Resize && type != QEvent::Move && type != QEvent::ParentChange)
            return false;
        if (m_grid->ComponentState().Contains(csDestroying))
            return false;
        GuardEvent(m_grid, [&] {
            if (type == QEvent::ParentChange)
                Watch();
            m_grid->UpdateRowCount();
        });
        return false;
    }

private:
    TDBGrid* m_grid;
    std::vector<QPointer<QWidget>> m_watched;
};

const TClassInfo& TDBGrid::StaticClassInfo()
{
    using C = TDBGrid;
    static const TClassInfo info = TClassBuilder<C>("TDBGrid")
                                       .Property("DataSource", &C::DataSource, &C::SetDataSource)
                                       .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
                                       .Property("Options", &C::Options, &C::SetOptions)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TDBGrid)

TDBGrid::TDBGrid(TComponent* AOwner)
    : TWinControl(AOwner, new TGridView), m_link(std::make_unique<TGridDataLink>(this)),
      m_model(std::make_unique<TGridModel>(this)),
      m_parentWatch(std::make_unique<TGridParentWatch>(this)),
      m_options{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit}
{
    QTableView* view = View();
    view->setModel(m_model.get());
    // The records move through the rows; the rows themselves never scroll.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows as high as a line of text, as grids of such forms have them.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setMinimumSectionSize(view->fontMetrics().height() + 2);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    WatchWidget(view->viewport());
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (!m_syncing && current.isValid())
                             GuardEvent(this, [&] { MoveToRow(current.row()); });
                     });
    QObject::connect(RecordScrollBar(), &QAbstractSlider::actionTriggered, view,
                     [this](int action) { GuardEvent(this, [&] { ScrollBarAction(action); }); });
    SetTabStop(true);
    // A click on a row focuses the grid, so that the keys move through the records.
    SetClickFocus(true);
    SetBounds(0, 0, 320, 120);
    ApplyOptions();
}

TDBGrid::~TDBGrid()
{
    // No event of the grid's from here on, whatever letting go of the data brings.
    Destroying();
    m_link->SetDataSource(nullptr);
    View()->setModel(nullptr);
}

QTableView* TDBGrid::View() const
{
    return static_cast<QTableView*>(Widget());
}

TGridView* TDBGrid::GridView() const
{
    return static_cast<TGridView*>(Widget());
}

QScrollBar* TDBGrid::RecordScrollBar() const
{
    return GridView()->Bar();
}

TDataSource* TDBGrid::DataSource() const
{
    return m_link->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* Value)
{
    ChangeReference(DataSource(), Value);
    m_link->SetDataSource(Value);
    LayoutChanged();
}

void TDBGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == DataSource())
        SetDataSource(nullptr);
    if (Operation == opRemove)
        for (TField* f : m_columns)
            if (f == AComponent) {
                LayoutChanged();
                break;
            }
}

void TDBGrid::SetReadOnly(bool Value)
{
    m_readOnly = Value;
    m_model->Reset();
    MarkCurrent();
}

void TDBGrid::SetOptions(TDBGridOptions Value)
{
    m_options = Value;
    ApplyOptions();
}

void TDBGrid::ApplyOptions()
{
    QTableView* view = View();
    view->horizontalHeader()->setVisible(m_options.Contains(dgTitles));
    view->verticalHeader()->setVisible(m_options.Contains(dgIndicator));
    view->setShowGrid(m_options.Contains(dgColLines) || m_options.Contains(dgRowLines));
    view->setSelectionBehavior(m_options.Contains(dgRowSelect) ? QAbstractItemView::SelectRows
                                                               : QAbstractItemView::SelectItems);
    view->horizontalHeader()->setSectionResizeMode(
        m_options.Contains(dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
}

int TDBGrid::ColumnCount() const
{
    return int(m_columns.size());
}

TField* TDBGrid::Columns(int Index) const
{
    return Index >= 0 && Index < ColumnCount() ? m_columns[size_t(Index)] : nullptr;
}

int TDBGrid::RowCount() const
{
    return m_link->Active() ? m_link->RecordCount() : 0;
}

int TDBGrid::CurrentRow() const
{
    return m_link->Active() && RowCount() > 0 ? m_link->ActiveRecord() : -1;
}

QString TDBGrid::CellText(int Row, int Column) const
{
    TField* f = Columns(Column);
    if (!f || Row < 0 || Row >= RowCount())
        return QString();
    const int saved = m_link->ActiveRecord();
    m_link->SetActiveRecord(Row);
    auto restore = Finally([&] { m_link->SetActiveRecord(saved); });
    // Painting must never raise: a value the field cannot format is shown as stored.
    try {
        return f->DisplayText();
    } catch (const std::exception&) {
        return f->AsVariant().ToString();
    }
}

void TDBGrid::MoveToRow(int Row)
{
    TDataSet* ds = m_link->DataSet();
    if (!ds || !m_link->Active() || Row < 0 || Row >= RowCount())
        return;
    const int distance = Row - m_link->ActiveRecord();
    const TPostOrigin user(poUser);
    if (distance != 0)
        ds->MoveBy(distance);
}

void TDBGrid::LayoutChanged()
{
    m_columns.clear();
    if (TDataSet* ds = m_link->DataSet(); ds && m_link->Active())
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible())
                m_columns.push_back(ds->Fields(i));
    m_model->Reset();
    QTableView* view = View();
    const int charWidth = view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < ColumnCount(); ++c) {
        const int chars = std::max(m_columns[size_t(c)]->DisplayWidth(),
                                   int(m_columns[size_t(c)]->DisplayName().size()));
        view->setColumnWidth(c, chars * charWidth + 8);
    }
    UpdateRowCount();
    MarkCurrent();
    UpdateScrollBar();
}

void TDBGrid::DataChanged()
{
    m_model->Refresh();
    MarkCurrent();
    UpdateScrollBar();
}

// Shown while there are more records than rows. A sequenced dataset puts the thumb at RecNo
// among RecordCount (an inserted record, which has no number yet, leaves it where it was);
// another one has three positions: its start, its end, and the middle between.
void TDBGrid::UpdateScrollBar()
{
    QScrollBar* bar = RecordScrollBar();
    TDataSet* ds = m_link->DataSet();
    const int rows = std::max(1, m_link->BufferCount());
    bool show = false;
    if (ds && m_link->Active() && !ds->IsEmpty()) {
        const QSignalBlocker block(bar);
        if (ds->IsSequenced()) {
            // Counting may fail (a connection gone): the bar is no reason to fail a move.
            int count = 0;
            int recNo = -1;
            try {
                count = ds->RecordCount();
                recNo = ds->RecNo();
            } catch (const std::exception&) {
                count = 0;
            }
            show = count > rows;
            bar->setRange(0, std::max(0, count - 1));
            bar->setPageStep(rows);
            if (recNo > 0)
                bar->setValue(recNo - 1);
        } else {
            // The window full of records: there may be more than the rows show.
            show = m_link->RecordCount() >= rows;
            bar->setRange(0, 2);
            bar->setPageStep(1);
            bar->setValue(ds->Bof() ? 0 : ds->Eof() ? 2 : 1);
        }
        bar->setSingleStep(1);
    }
    GridView()->ShowBar(show);
}

// The bar's arrows move one record, its trough a page of rows, its ends and a drag of the thumb
// to the first or last record; a drag elsewhere goes to that record number (a dataset without
// numbers stays).
void TDBGrid::ScrollBarAction(int Action)
{
    TDataSet* ds = m_link->DataSet();
    if (!ds || !m_link->Active())
        return;
    QScrollBar* bar = RecordScrollBar();
    const int page = std::max(1, m_link->BufferCount());
    const TPostOrigin user(poUser);
    switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
        ds->Next();
        break;
    case QAbstractSlider::SliderSingleStepSub:
        ds->Prior();
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ds->MoveBy(page);
        break;
    case QAbstractSlider::SliderPageStepSub:
        ds->MoveBy(-page);
        break;
    case QAbstractSlider::SliderToMinimum:
        ds->First();
        break;
    case QAbstractSlider::SliderToMaximum:
        ds->Last();
        break;
    case QAbstractSlider::SliderMove: {
        const int position = bar->sliderPosition();
        if (position <= bar->minimum())
            ds->First();
        else if (position >= bar->maximum())
            ds->Last();
        else if (const int recNo = ds->IsSequenced() ? ds->RecNo() : -1; recNo > 0)
            ds->MoveBy(position + 1 - recNo);
        break;
    }
    default:
        break;
    }
    // What the bar shows is the dataset's place, not where the mouse left the thumb.
    UpdateScrollBar();
}

void TDBGrid::MarkCurrent()
{
    QTableView* view = View();
    m_syncing = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_syncing};
    const int row = CurrentRow();
    if (row < 0) {
        view->clearSelection();
        return;
    }
    const int column = std::max(0, view->currentIndex().column());
    const QModelIndex index = m_model->index(row, std::min(column, std::max(0, ColumnCount() - 1)));
    // Walking on at the edge of the window keeps the current row where it is.
    if (index == view->currentIndex() &&
        (!m_options.Contains(dgRowSelect) || view->selectionModel()->isSelected(index)))
        return;
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       (m_options.Contains(dgRowSelect)
                                                            ? QItemSelectionModel::Rows
                                                            : QItemSelectionModel::NoUpdate));
    // Making a row current may have scrolled the view to it (a grid lower than one row).
    view->verticalScrollBar()->setValue(0);
}

// The height of the part of the rows' area that can be seen: below the titles, above a
// horizontal scroll bar, and above the bottom edge of every widget the grid sits in (a grid
// placed partly beyond its form's edge).
int TDBGrid::VisibleRowsHeight() const
{
    QTableView* view = View();
    int top = 0;
    int bottom = 0;
    if (view->isVisible()) {
        const QRect area = view->viewport()->geometry();
        top = area.top();
        bottom = area.top() + area.height();
    } else {
        // A hidden view lays itself out only when shown; this is where its titles will end.
        const QHeaderView* titles = view->horizontalHeader();
        const int titlesHeight =
            titles->isHidden()
                ? 0
                : std::min(std::max(titles->sizeHint().height(), titles->minimumHeight()),
                           titles->maximumHeight());
        top = view->frameWidth() + titlesHeight;
        bottom = view->height() - view->frameWidth();
    }
    int offset = 0; // the view's top in the coordinates of the widget it sits in
    for (const QWidget* w = view; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->y();
        bottom = std::min(bottom, w->parentWidget()->height() - offset);
    }
    return std::max(0, bottom - top);
}

// Only whole rows that can be seen hold records, and at least one.
void TDBGrid::UpdateRowCount()
{
    const int rowHeight = std::max(1, View()->verticalHeader()->defaultSectionSize());
    const int rows = std::max(1, VisibleRowsHeight() / rowHeight);
    if (rows == m_link->BufferCount())
        return;
    m_link->SetBufferCount(rows);
    m_model->Reset();
    MarkCurrent();
    UpdateScrollBar();
}

void TDBGrid::ApplyBounds()
{
    TWinControl::ApplyBounds();
    UpdateRowCount();
}

void TDBGrid::KeyDown(Word& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    TDataSet* ds = m_link->DataSet();
    if (!ds || !m_link->Active() || Key == 0)
        return;
    const int page = std::max(1, m_link->BufferCount());
    // Leaving a record the user edited posts it: a conflict is theirs to resolve.
    const TPostOrigin user(poUser);
    switch (Key) {
    case VK_UP:
        ds->Prior();
        break;
    case VK_DOWN:
        ds->Next();
        break;
    case VK_PRIOR:
        ds->MoveBy(-page);
        break;
    case VK_NEXT:
        ds->MoveBy(page);
        break;
    case VK_HOME:
        if (!Shift.Contains(ssCtrl))
            return;
        ds->First();
        break;
    case VK_END:
        if (!Shift.Contains(ssCtrl))
            return;
        ds->Last();
        break;
    case VK_INSERT:
        if (m_readOnly || !m_options.Contains(dgEditing))
            return;
        ds->Insert();
        break;
    case VK_ESCAPE:
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            return;
        ds->Cancel();
        break;
    default:
        return;
    }
    Key = 0;
}

bool TDBGrid::WidgetEvent(QWidget* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(Event);
        const int steps = wheel->angleDelta().y() / 120;
        if (TDataSet* ds = m_link->DataSet(); ds && m_link->Active() && steps != 0)
            GuardEvent(this, [&] {
                const TPostOrigin user(poUser);
                ds->MoveBy(-steps);
            });
        return true;
    }
    switch (Event->type()) {
    case QEvent::ParentChange:
        if (Watched == View())
            m_parentWatch->Watch();
        UpdateRowCount();
        break;
    case QEvent::Show:
    case QEvent::Resize:
        UpdateRowCount();
        break;
    default:
        break;
    }
    return TWinControl::WidgetEvent(Watched, Event);
}

} // namespace vyn
