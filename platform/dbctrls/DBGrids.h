#pragma once

// The data-aware grid: a window of records as rows, the visible fields as columns.

#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"

#include <memory>

class QScrollBar;
class QTableView;

namespace vyn {

class TField;
class TGridDataLink;
class TGridModel;
class TGridParentWatch;
class TGridView;

VYN_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize,
         dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete,
         dgCancelOnExit, dgMultiSelect)
using TDBGridOptions = Set<TDBGridOption>;

// Shows the records around the current one, as many whole rows as can be seen; never the whole
// table. The rows stay put and the records move through them, so the current record is always
// in a row that is wholly visible. A click on a row (which also focuses the grid) or the wheel
// moves the dataset; the current record is marked, its indicator showing the dataset's state.
// Cells edit in place unless the grid is read-only.
//
// A vertical scroll bar shows while the dataset holds more records than the rows: its thumb
// stands at the current record's RecNo among RecordCount, both as the dataset keeps them. A
// dataset that is not sequenced (a query's result on SQLite files, whose count reads the
// whole result; a table on the server, where each jump costs a count) gets a bar of three
// positions instead: top on the first record, bottom on the last, the middle between. Clicks
// and drags on the bar move through the records.
class TDBGrid : public TWinControl
{
    VYN_CLASS(TDBGrid, TWinControl)
public:
    explicit TDBGrid(TComponent* AOwner);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value);
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions Value);

    // What the grid shows: its columns (the visible fields), its rows (the records in its
    // window) and the row of the current record.
    int ColumnCount() const;
    TField* Columns(int Index) const;
    int RowCount() const;
    int CurrentRow() const;
    QString CellText(int Row, int Column) const;
    QTableView* View() const;
    // The vertical scroll bar of the records (hidden while every record has its row).
    QScrollBar* RecordScrollBar() const;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool WidgetEvent(QWidget* Watched, QEvent* Event) override;
    void ApplyBounds() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TGridDataLink;
    friend class TGridModel;
    friend class TGridParentWatch;
    void DataChanged();
    void LayoutChanged();
    void UpdateRowCount();
    int VisibleRowsHeight() const;
    void MarkCurrent();
    void MoveToRow(int Row);
    void ApplyOptions();
    void UpdateScrollBar();
    void ScrollBarAction(int Action);
    TGridView* GridView() const;

    std::unique_ptr<TGridDataLink> m_link;
    std::unique_ptr<TGridModel> m_model;
    std::unique_ptr<TGridParentWatch> m_parentWatch;
    std::vector<TField*> m_columns;
    TDBGridOptions m_options;
    bool m_readOnly = false;
    bool m_syncing = false;
};

} // namespace vyn
