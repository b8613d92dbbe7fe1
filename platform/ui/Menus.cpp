/*
 * Packs and unpacks menu shortcut words, turns them into display text, and keeps the tree of menu
 * items with parent links and rules about who frees an item. A key reaches TMenu::IsShortCut,
 * which searches the whole tree with FindShortCut, runs the root item's OnClick as a refresh, and
 * then clicks the item only if it is still in the tree and enabled. TPopupMenu::Popup runs OnPopup
 * and the refresh, then gets a choice from RunMenu, either from the application's popup driver or
 * from a QMenu that AddItems builds. It clicks the choice only if that item is a visible, enabled
 * command of this menu.
 */
#include "platform/ui/Menus.h"

#include "platform/core/TypInfo.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <algorithm>

namespace vyn {

// A key with any bit in its high byte would collide with the modifier bits, so it has no shortcut.
// Example: 'S' (0x53) with Ctrl gives 0x4053.
TShortCut ShortCut(Word Key, TShiftState Shift)
{
    if (Key & 0xFF00)
        return scNone;
    TShortCut result = Key;
    if (Shift.Contains(ssShift))
        result |= scShift;
    if (Shift.Contains(ssCtrl))
        result |= scCtrl;
    if (Shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

// The inverse of ShortCut: the key is only the low byte, and any high-byte bits other than
// scShift, scCtrl and scAlt are dropped.
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift)
{
    Key = ShortCut & 0xFF;
    Shift = TShiftState();
    if (ShortCut & scShift)
        Shift.Include(ssShift);
    if (ShortCut & scCtrl)
        Shift.Include(ssCtrl);
    if (ShortCut & scAlt)
        Shift.Include(ssAlt);
}

namespace {

// Letters and digits stand for themselves, F1..F12 become "F1".."F12" (VK_F1 + 4 gives "F5"), and
// numpad digits become "Num n". Anything else comes from the table, or is empty when it has no
// name.
QString KeyName(Word Key)
{
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
        return QString(QChar(Key));
    if (Key >= VK_F1 && Key <= VK_F12)
        return QStringLiteral("F%1").arg(Key - VK_F1 + 1);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9)
        return QCoreApplication::translate("vyn::Menus", "Num %1").arg(Key - VK_NUMPAD0);
    // Shown as the user's keyboard names them: translated in the context "vyn::Menus".
    static const QHash<Word, const char*> names = {
        {VK_BACK, QT_TRANSLATE_NOOP("vyn::Menus", "BkSp")},
        {VK_TAB, QT_TRANSLATE_NOOP("vyn::Menus", "Tab")},
        {VK_RETURN, QT_TRANSLATE_NOOP("vyn::Menus", "Enter")},
        {VK_ESCAPE, QT_TRANSLATE_NOOP("vyn::Menus", "Esc")},
        {VK_SPACE, QT_TRANSLATE_NOOP("vyn::Menus", "Space")},
        {VK_PRIOR, QT_TRANSLATE_NOOP("vyn::Menus", "PgUp")},
        {VK_NEXT, QT_TRANSLATE_NOOP("vyn::Menus", "PgDn")},
        {VK_END, QT_TRANSLATE_NOOP("vyn::Menus", "End")},
        {VK_HOME, QT_TRANSLATE_NOOP("vyn::Menus", "Home")},
        {VK_LEFT, QT_TRANSLATE_NOOP("vyn::Menus", "Left")},
        {VK_UP, QT_TRANSLATE_NOOP("vyn::Menus", "Up")},
        {VK_RIGHT, QT_TRANSLATE_NOOP("vyn::Menus", "Right")},
        {VK_DOWN, QT_TRANSLATE_NOOP("vyn::Menus", "Down")},
        {VK_INSERT, QT_TRANSLATE_NOOP("vyn::Menus", "Ins")},
        {VK_DELETE, QT_TRANSLATE_NOOP("vyn::Menus", "Del")},
        {VK_MULTIPLY, QT_TRANSLATE_NOOP("vyn::Menus", "Num *")},
        {VK_ADD, QT_TRANSLATE_NOOP("vyn::Menus", "Num +")},
        {VK_SUBTRACT, QT_TRANSLATE_NOOP("vyn::Menus", "Num -")},
        {VK_DECIMAL, QT_TRANSLATE_NOOP("vyn::Menus", "Num Del")},
        {VK_DIVIDE, QT_TRANSLATE_NOOP("vyn::Menus", "Num /")},
    };
    // QHash::value gives a null pointer for a key that is not in the table, which becomes an empty
    // name.
    const char* name = names.value(Key);
    return name ? QCoreApplication::translate("vyn::Menus", name) : QString();
}

// A doubled "&&" stands for a literal ampersand and any single '&' marks an accelerator. The
// doubles are parked as character 1 while the singles are removed, so "Save && &Exit" becomes
// "Save & Exit".
QString WithoutAccel(const QString& Caption)
{
    QString s = Caption;
    return s.replace(QLatin1String("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QChar(1), QLatin1Char('&'));
}

// Whether the item can be chosen: enabled, with every item above it enabled.
bool EffectivelyEnabled(const TMenuItem* Item)
{
    // The walk goes up to the menu's root item as well, so disabling the root disables every item.
    for (const TMenuItem* i = Item; i; i = i->Parent())
        if (!i->Enabled())
            return false;
    return true;
}

// Whether Item is Root or sits under it; Item is never dereferenced, so it may be gone.
bool Holds(const TMenuItem* Root, const TMenuItem* Item)
{
    // Only pointers are compared, so a stale Item is matched by address and never read.
    if (Root == Item)
        return true;
    for (int i = 0; i < Root->Count(); ++i)
        if (Holds(Root->Items(i), Item))
            return true;
    return false;
}

} // namespace

// Modifiers always come in the order Shift, Ctrl, Alt, so 0x4053 gives "Ctrl+S". A key with no
// name gives "" even when modifiers are set.
QString ShortCutToText(TShortCut ShortCut)
{
    const QString name = KeyName(ShortCut & 0xFF);
    if (name.isEmpty())
        return QString();
    QString prefix;
    if (ShortCut & scShift)
        prefix += QCoreApplication::translate("vyn::Menus", "Shift+");
    if (ShortCut & scCtrl)
        prefix += QCoreApplication::translate("vyn::Menus", "Ctrl+");
    if (ShortCut & scAlt)
        prefix += QCoreApplication::translate("vyn::Menus", "Alt+");
    return prefix + name;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

const TClassInfo& TMenuItem::StaticClassInfo()
{
    using C = TMenuItem;
    // Makes these six properties and OnClick reachable by name through the class registry.
    static const TClassInfo info = TClassBuilder<C>("TMenuItem")
                                       .Property("Caption", &C::Caption, &C::SetCaption)
                                       .Property("Checked", &C::Checked, &C::SetChecked)
                                       .Property("Enabled", &C::Enabled, &C::SetEnabled)
                                       .Property("Hint", &C::Hint, &C::SetHint)
                                       .Property("ShortCut", &C::ShortCut, &C::SetShortCut)
                                       .Property("Visible", &C::Visible, &C::SetVisible)
                                       .Member("OnClick", &C::OnClick)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TMenuItem)

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Destroying() runs before the item leaves its parent. Erasing this item from the parent's list
// keeps the parent from holding a dangling pointer. Insert guarantees the item is in that list
// whenever m_parent is set.
TMenuItem::~TMenuItem()
{
    Destroying();
    if (m_parent)
        m_parent->m_items.erase(
            std::find(m_parent->m_items.begin(), m_parent->m_items.end(), this));
    m_parent = nullptr;
    Clear();
}

// The bounds check throws EMenuError, and Delete relies on it before it erases anything.
TMenuItem* TMenuItem::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EMenuError(QStringLiteral("Menu index out of range (%1)").arg(Index));
    return m_items[size_t(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), Item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

// A null item is ignored. Every check runs before the list changes, so a throw leaves the tree
// untouched. Index may equal Count(), which appends.
void TMenuItem::Insert(int Index, TMenuItem* Item)
{
    if (!Item)
        return;
    if (Item->m_parent)
        throw EMenuError(QStringLiteral("Menu inserted twice"));
    // Walks from this item up through its parents: inserting an ancestor of this item, or the item
    // itself, would make a cycle.
    for (const TMenuItem* i = this; i; i = i->m_parent)
        if (i == Item)
            throw EMenuError(QStringLiteral("A menu item cannot hold itself"));
    if (Index < 0 || Index > Count())
        throw EMenuError(QStringLiteral("Menu index out of range (%1)").arg(Index));
    m_items.insert(m_items.begin() + Index, Item);
    Item->m_parent = this;
}

// The item is detached before it is deleted. Its destructor then sees no parent and does not
// search this list again. An item that has an owner stays alive, only detached.
void TMenuItem::Delete(int Index)
{
    TMenuItem* item = Items(Index);
    m_items.erase(m_items.begin() + Index);
    item->m_parent = nullptr;
    if (!item->Owner())
        delete item;
}

// Removing from the end means each erase takes the last element, with no shifting.
void TMenuItem::Clear()
{
    while (!m_items.empty())
        Delete(Count() - 1);
}

// Only direct children are searched, in index order, and the first match wins.
TMenuItem* TMenuItem::Find(const QString& ACaption) const
{
    const QString wanted = WithoutAccel(ACaption);
    for (TMenuItem* i : m_items)
        if (WithoutAccel(i->Caption()).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return nullptr;
}

// Only this item's own flag is checked here. Disabled parents are checked by the callers, through
// EffectivelyEnabled.
void TMenuItem::Click()
{
    if (m_enabled)
        OnClick(this);
}

// Children that are not menu items are ignored. Add throws for an item that already sits in a
// menu.
void TMenuItem::AdoptChild(TComponent* Child)
{
    if (auto* item = dynamic_cast<TMenuItem*>(Child))
        Add(item);
}

// ---------------------------------------------------------------------------------------------
// TMenu

const TClassInfo& TMenu::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TMenu>("TMenu").Build();
    return info;
}

// The root item has no owner, so the unique_ptr alone frees it.
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), m_items(std::make_unique<TMenuItem>(nullptr))
{}

TMenu::~TMenu()
{
    // Items owned by the form may outlive the menu; they are let go here.
    Destroying();
    // Deleting the root runs its Clear, which frees the items that have no owner and detaches the
    // rest.
    m_items.reset();
}

// Iterative depth-first search: each item's direct children are all checked before any of them is
// descended into, and the last child is checked first. So a root entry beats a deeper item with
// the same shortcut, and among siblings the higher index wins. scNone never matches.
TMenuItem* TMenu::FindShortCut(TShortCut Value) const
{
    if (Value == scNone)
        return nullptr;
    std::vector<const TMenuItem*> pending{m_items.get()};
    while (!pending.empty()) {
        const TMenuItem* item = pending.back();
        pending.pop_back();
        for (int i = item->Count() - 1; i >= 0; --i) {
            TMenuItem* child = item->Items(i);
            if (child->ShortCut() == Value)
                return child;
            pending.push_back(child);
        }
    }
    return nullptr;
}

bool TMenu::IsShortCut(Word Key, TShiftState Shift)
{
    // Only Shift, Ctrl and Alt reach the packed shortcut.
    TMenuItem* item = FindShortCut(ShortCut(Key, Shift - ssLeft - ssRight - ssMiddle - ssDouble));
    if (!item)
        return false;
    // The key counts as taken even when the item ends up disabled or gone. The refresh runs only
    // if the root itself is enabled.
    GuardEvent(item, [&] {
        m_items->Click();
        // The refresh may have rebuilt the menu: the item must still be in it.
        if (Holds(m_items.get(), item) && EffectivelyEnabled(item))
            item->Click();
    });
    return true;
}

void TMenu::AdoptChild(TComponent* Child)
{
    if (auto* item = dynamic_cast<TMenuItem*>(Child))
        m_items->Add(item);
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

const TClassInfo& TPopupMenu::StaticClassInfo()
{
    using C = TPopupMenu;
    static const TClassInfo info = TClassBuilder<C>("TPopupMenu")
                                       .Property("AutoPopup", &C::AutoPopup, &C::SetAutoPopup)
                                       .Member("OnPopup", &C::OnPopup)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TPopupMenu)

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

// Notification clears the stored pointer when that component is removed.
void TPopupMenu::SetPopupComponent(TComponent* Value)
{
    if (Value == m_popupComponent)
        return;
    ChangeReference(m_popupComponent, Value);
    m_popupComponent = Value;
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == m_popupComponent)
        m_popupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender)
{
    OnPopup(Sender);
}

// OnPopup and the refresh run outside GuardEvent, so their errors leave Popup before any menu is
// shown.
void TPopupMenu::Popup(int X, int Y)
{
    DoPopup(this);
    Items()->Click();
    // A driver can return any pointer, so the checks below reject anything that is not a leaf
    // command of this tree: the root, submenus, separators, and items that are disabled or have a
    // disabled parent.
    TMenuItem* chosen = RunMenu(X, Y);
    // As a real menu: only a shown, enabled command of this menu can be chosen.
    if (!chosen || !Holds(Items(), chosen) || chosen == Items() || chosen->Count() > 0 ||
        chosen->IsLine() || !EffectivelyEnabled(chosen))
        return;
    // Visibility is checked up to, but not including, the root.
    for (const TMenuItem* i = chosen; i != Items(); i = i->Parent())
        if (!i->Visible())
            return;
    GuardEvent(chosen, [chosen] { chosen->Click(); });
}

namespace {

// Hidden items are skipped together with their whole subtrees. Items with children become
// submenus, so they are never chosen themselves. Leaves become actions, and Actions maps each
// action back to its item.
void AddItems(QMenu* Menu, const TMenuItem* Parent, QHash<QAction*, TMenuItem*>& Actions)
{
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem* item = Parent->Items(i);
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            Menu->addSeparator();
            continue;
        }
        QString text = item->Caption();
        // Shown in the shortcut column only: registering it with Qt would make it a Qt shortcut.
        if (const QString keys = ShortCutToText(item->ShortCut()); !keys.isEmpty())
            text += QLatin1Char('\t') + keys;
        if (item->Count() > 0) {
            QMenu* sub = Menu->addMenu(text);
            sub->setEnabled(item->Enabled());
            AddItems(sub, item, Actions);
            continue;
        }
        QAction* action = Menu->addAction(text);
        action->setEnabled(item->Enabled());
        // Only a checked item is made checkable, so unchecked items show no check box.
        action->setCheckable(item->Checked());
        action->setChecked(item->Checked());
        action->setStatusTip(item->Hint());
        Actions.insert(action, item);
    }
}

} // namespace

// An installed driver replaces the real menu completely.
TMenuItem* TPopupMenu::RunMenu(int X, int Y)
{
    if (Application && Application->PopupDriver()) {
        // A copy: the driver may be replaced while it runs.
        const TPopupDriver driver = Application->PopupDriver();
        return driver(this, X, Y);
    }
    // No parent widget: the menu is no part of a control, so the screen's active control
    // stays the one that has the focus while it is open.
    QMenu menu;
    QHash<QAction*, TMenuItem*> actions;
    AddItems(&menu, Items(), actions);
    // An empty menu is not shown at all and gives no choice.
    if (menu.isEmpty())
        return nullptr;
    // When the menu is closed without a choice, exec gives null, and the lookup of null gives
    // null.
    return actions.value(menu.exec(QPoint(X, Y)));
}

} // namespace vyn
