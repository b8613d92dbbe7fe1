/*
 * A button bar that moves through and edits the records of the dataset behind a data source. A
 * private data link turns each change of the dataset's activity, state, position or record into a
 * call to UpdateButtons, which asks ButtonEnabled about every button. A click runs BtnClick under
 * GuardEvent: BeforeAction, then the dataset operation, then OnClick. The buttons are made once,
 * in enum order from nbFirst to nbRefresh, and m_buttons, Hints and Picture are all indexed by
 * that enum value, so the three must keep that order.
 */
#include "platform/dbctrls/DBNavigator.h"

#include "platform/core/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Consts.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWidget>

namespace vyn {

// Hears the dataset's state and position.
class TNavDataLink : public TDataLink
{
public:
    explicit TNavDataLink(TDBNavigator* nav) : m_nav(nav) {}

protected:
    // Every notification re-evaluates all ten buttons, not just the ones the change touches.
    void ActiveChanged() override { m_nav->UpdateButtons(); }
    void DataSetChanged() override { m_nav->UpdateButtons(); }
    void DataSetScrolled(int) override { m_nav->UpdateButtons(); }
    void EditingChanged() override { m_nav->UpdateButtons(); }
    void RecordChanged(TField*) override { m_nav->UpdateButtons(); }

private:
    // Not owned: the navigator owns this link through m_link, so the pointer stays valid as long
    // as the link exists.
    TDBNavigator* m_nav;
};

namespace {

// The buttons' hints; the platform's own texts.
const char* const Hints[] = {
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "First record"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Prior record"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Next record"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Last record"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Insert record"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Delete record"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Edit record"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Post edit"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Cancel edit"),
    QT_TRANSLATE_NOOP("vyn::TDBNavigator", "Refresh data"),
};

// Small drawn pictures, so the bar needs no image files.
QIcon Picture(TNavigateBtn b)
{
    // A 16x16 transparent picture; shapes are filled black with no outline unless a case below
    // sets its own pen or brush.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    // A triangle 6 px wide spanning y 3 to 13 with its tip at y 8; pointing left, the tip is at x
    // and the base at x+6. For nbFirst the bar fills x 3..5 and the triangle runs from 6 to 12.
    auto triangle = [&](bool left, int x) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 6, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 6, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + 6, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (b) {
    case nbFirst:
        p.drawRect(3, 3, 2, 10);
        triangle(true, 6);
        break;
    case nbPrior:
        triangle(true, 5);
        break;
    case nbNext:
        triangle(false, 5);
        break;
    case nbLast:
        // Mirrors nbFirst: the triangle runs from 4 to 10 and the bar fills x 11..13.
        triangle(false, 4);
        p.drawRect(11, 3, 2, 10);
        break;
    case nbInsert:
        p.drawRect(7, 3, 2, 10);
        p.drawRect(3, 7, 10, 2);
        break;
    case nbDelete:
        p.drawRect(3, 7, 10, 2);
        break;
    case nbEdit:
        p.setBrush(QColor(0, 0, 0));
        p.drawPolygon(QPolygonF(
            {QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5), QPointF(6, 12)}));
        break;
    case nbPost:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6, 12), QPointF(13, 4)}));
        break;
    case nbCancel:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(160, 0, 0), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    case nbRefresh:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0), 2));
        // Qt measures arc angles in sixteenths of a degree, counterclockwise from three o'clock;
        // starting at 90 and sweeping 270 leaves the top-right quarter open for the arrowhead
        // drawn next.
        p.drawArc(3, 3, 10, 10, 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0));
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(12, 3), QPointF(8, 6)}));
        break;
    }
    return QIcon(pm);
}

} // namespace

const TClassInfo& TDBNavigator::StaticClassInfo()
{
    using C = TDBNavigator;
    // Built once, on the first call, and shared by every later call.
    static const TClassInfo info =
        TClassBuilder<C>("TDBNavigator")
            .Property("DataSource", &C::DataSource, &C::SetDataSource)
            .Property("VisibleButtons", &C::VisibleButtons, &C::SetVisibleButtons)
            .Property("ConfirmDelete", &C::ConfirmDelete, &C::SetConfirmDelete)
            .Member("BeforeAction", &C::BeforeAction)
            .Member("OnClick", &C::OnClick)
            .Build();
    return info;
}
VYN_REGISTER_CLASS(TDBNavigator)

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TWinControl(AOwner, new QWidget),
      m_link(std::make_unique<TNavDataLink>(this)), m_visible{nbFirst,  nbPrior,  nbNext, nbLast,
                                                              nbInsert, nbDelete, nbEdit, nbPost,
                                                              nbCancel, nbRefresh}
{
    // Zero margins and spacing let the buttons touch and fill the whole control.
    auto* layout = new QHBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i <= int(nbRefresh); ++i) {
        auto* b = new QToolButton(Widget());
        const auto which = TNavigateBtn(i);
        b->setIcon(Picture(which));
        // Hints[i] needs one entry per enum value up to nbRefresh.
        b->setToolTip(QCoreApplication::translate("vyn::TDBNavigator", Hints[i]));
        b->setAccessibleName(b->toolTip());
        b->setObjectName(EnumInfo<TNavigateBtn>().Name(i));
        // Clicking a button leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The button is captured by value, so each lambda keeps its own enum value.
        QObject::connect(b, &QToolButton::clicked, b,
                         [this, which] { GuardEvent(this, [&] { BtnClick(which); }); });
        layout->addWidget(b);
        m_buttons.push_back(b);
    }
    // Arrange applies the default all-visible set; with no data source yet, UpdateButtons disables
    // every button.
    SetBounds(0, 0, 240, 25);
    Arrange();
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    Destroying();
    // Detaches from the data source while m_link still exists.
    m_link->SetDataSource(nullptr);
}

TDataSource* TDBNavigator::DataSource() const
{
    return m_link->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource* Value)
{
    // ChangeReference is handed the old and new source before the link switches; Notification
    // below relies on the reference to clear DataSource when that component is removed.
    ChangeReference(DataSource(), Value);
    m_link->SetDataSource(Value);
    // Refreshes the buttons directly, so their state matches the new source at once.
    UpdateButtons();
}

void TDBNavigator::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == DataSource())
        SetDataSource(nullptr);
}

void TDBNavigator::SetVisibleButtons(TButtonSet Value)
{
    // Changes visibility only; enabled state stays with UpdateButtons.
    m_visible = Value;
    Arrange();
}

void TDBNavigator::Arrange()
{
    for (int i = 0; i <= int(nbRefresh); ++i)
        m_buttons[size_t(i)]->setVisible(m_visible.Contains(TNavigateBtn(i)));
}

void TDBNavigator::ApplyBounds()
{
    TWinControl::ApplyBounds();
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn Index) const
{
    // Everything is disabled while the control itself is disabled, unbound or bound to an inactive
    // dataset.
    TDataSet* ds = m_link->DataSet();
    if (!Enabled() || !ds || !m_link->Active())
        return false;
    // Example: an empty dataset in browse state has Bof and Eof both true, so navigation, Delete
    // and Edit are off, Insert follows CanModify and Refresh is on; in dsEdit or dsInsert only
    // Post and Cancel (if modifiable) and the moves stay available.
    const bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
    const bool canModify = ds->CanModify();
    switch (Index) {
    case nbFirst:
    case nbPrior:
        return !ds->Bof();
    case nbNext:
    case nbLast:
        return !ds->Eof();
    case nbInsert:
        return canModify;
    case nbDelete:
        return canModify && !(ds->Bof() && ds->Eof());
    case nbEdit:
        return canModify && !editing && !ds->IsEmpty();
    case nbPost:
    case nbCancel:
        return canModify && editing;
    case nbRefresh:
        return !editing;
    }
    // Reached only by a value outside the enum.
    return false;
}

void TDBNavigator::UpdateButtons()
{
    for (int i = 0; i <= int(nbRefresh); ++i)
        m_buttons[size_t(i)]->setEnabled(ButtonEnabled(TNavigateBtn(i)));
}

void TDBNavigator::BtnClick(TNavigateBtn Index)
{
    TDataSet* ds = m_link->DataSet();
    // When events are silenced the click is dropped entirely: neither BeforeAction nor OnClick
    // runs.
    if (!ds || !m_link->Active() || EventsSilenced())
        return;
    // The user's own post, and moves that post: another user's change is a choice for them.
    const TPostOrigin user(poUser);
    // BeforeAction runs before the dataset call and OnClick after it; if the dataset call throws,
    // OnClick is skipped.
    BeforeAction(this, Index);
    switch (Index) {
    case nbFirst:
        ds->First();
        break;
    case nbPrior:
        ds->Prior();
        break;
    case nbNext:
        ds->Next();
        break;
    case nbLast:
        ds->Last();
        break;
    case nbInsert:
        ds->Insert();
        break;
    case nbDelete:
        // With ConfirmDelete on, only mrOk deletes; Cancel or closing the box skips Delete, yet
        // OnClick still fires.
        if (!m_confirmDelete || MessageDlg(PlatformText(TPlatformText::DeleteRecordQuestion),
                                           mtConfirmation, {mbOK, mbCancel}, 0) == mrOk)
            ds->Delete();
        break;
    case nbEdit:
        ds->Edit();
        break;
    case nbPost:
        ds->Post();
        break;
    case nbCancel:
        ds->Cancel();
        break;
    case nbRefresh:
        ds->Refresh();
        break;
    }
    OnClick(this, Index);
}

} // namespace vyn
