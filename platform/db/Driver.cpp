// The driver registry and the engine-wide lock timeout: how datasets find the driver that an
// alias or database names.

#include "platform/db/Driver.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>

namespace vyn {

namespace {

// Engine-wide lock timeout in milliseconds; SetLockTimeoutMs stores negative values as 0.
int g_lockTimeoutMs = 5000;

// Keys are upper-case driver names. The function-local static exists before any registration that
// reaches it.
std::map<QString, std::unique_ptr<TDriver>>& Drivers()
{
    // Filled by the drivers' static initialisers, whatever their order.
    static std::map<QString, std::unique_ptr<TDriver>> drivers;
    return drivers;
}

} // namespace

void TTableCursor::SetSearchIndex(const QString& Field, bool /*On*/)
{
    // The base cursor refuses every request, whether On is true or false.
    throw EDatabaseError(
        QCoreApplication::translate("vyn::DB", "This table cannot keep a search index of '%1'")
            .arg(Field),
        dekState);
}

// A primary index is stored with an empty name. Nothing is added if there are no fields or the
// name already exists. Desc and NoCase lists become index-wide options when their size equals the
// field count. Example: fields A;B with Desc A;B gives ixDescending and an empty list, while Desc
// B keeps "B" per field.
void AddListedIndex(TIndexDefs& Defs, const QString& Name, const QStringList& Fields,
                    QStringList Desc, QStringList NoCase, bool Unique, bool Primary)
{
    const QString name = Primary ? QString() : Name;
    if (Fields.isEmpty() || Defs.IndexOf(name) >= 0)
        return;
    TIndexOptions options;
    if (Primary)
        options.Include(ixPrimary);
    if (Unique)
        options.Include(ixUnique);
    if (Desc.size() == Fields.size()) {
        options.Include(ixDescending);
        Desc.clear();
    }
    if (NoCase.size() == Fields.size()) {
        options.Include(ixCaseInsensitive);
        NoCase.clear();
    }
    Defs.Add(name, Fields.join(QLatin1Char(';')), options, Desc.join(QLatin1Char(';')),
             NoCase.join(QLatin1Char(';')));
}

void CheckNewIndex(const TIndexDef& Def, const TIndexDefs& Existing, const QString& Label)
{
    // Primary keys are refused here, before the name and duplicate checks.
    if (Def.Options.Contains(ixPrimary))
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Table '%1': a primary key is made with the table, not added to it")
                .arg(Label),
            dekState);
    if (Def.Name.trimmed().isEmpty())
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1': an index needs a name").arg(Label),
            dekInvalidValue);
    if (Existing.IndexOf(Def.Name) >= 0)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1' already has an index '%2'")
                .arg(Label, Def.Name),
            dekInvalidValue);
}

const TIndexDef& IndexToDelete(const TIndexDefs& Existing, const QString& Name,
                               const QString& Label)
{
    // A blank name never matches, so it is reported as not found.
    const TIndexDef* def = Name.trimmed().isEmpty() ? nullptr : Existing.Find(Name);
    if (!def)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1' has no index '%2'").arg(Label, Name),
            dekNotFound);
    return *def;
}

EDatabaseError KeyViolationOf(const TIndexDef& Index, const QString& Label)
{
    const QString fields = Index.FieldList().join(QStringLiteral(", "));
    return EDatabaseError(
        Index.Options.Contains(ixPrimary)
            ? QCoreApplication::translate("vyn::DB", "Key violation: table '%1' already has a "
                                                     "record with this primary key (%2)")
                  .arg(Label, fields)
            : QCoreApplication::translate("vyn::DB", "Key violation: table '%1' already has a "
                                                     "record with this key of index '%2' (%3)")
                  .arg(Label, Index.Name, fields),
        dekKeyViolation);
}

const TFieldDef& IndexedField(const TIndexDef& Index, const TFieldDefs& Fields, const QString& Name,
                              const QString& Label)
{
    const TFieldDef* f = Fields.Find(Name);
    if (!f)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Index '%1' of '%2' names no field '%3'")
                .arg(Index.Name, Label, Name),
            dekNotFound);
    return *f;
}

QString DefaultDriverName()
{
    return QStringLiteral("PARADOX");
}

TDriver& FindDriver(const QString& Name)
{
    // An empty name means the default driver. Upper-casing matches the keys stored by
    // RegisterDriver, so lookup ignores case.
    const QString key = Name.isEmpty() ? DefaultDriverName() : Name.toUpper();
    auto it = Drivers().find(key);
    if (it != Drivers().end())
        return *it->second;
#ifdef VYN_DRIVERS_LEFT_OUT
    // "NAME: how to get it" for each driver the build left out.
    for (const QString& line : QStringLiteral(VYN_DRIVERS_LEFT_OUT).split(QLatin1Char('\n')))
        if (line.section(QLatin1Char(':'), 0, 0).trimmed() == key)
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB",
                                            "Driver '%1' is not built into this copy of Vyn: %2")
                    .arg(key, line.section(QLatin1Char(':'), 1).trimmed()),
                dekNotFound);
#endif
    // The message lists the registered names, for example "PARADOX" when only that driver
    // registered.
    throw EDatabaseError(
        QCoreApplication::translate(
            "vyn::DB", "Driver '%1' not found; the drivers in this program: %2. A driver built "
                       "with Vyn is in a program that links its CMake target "
                       "(Vyn::db_<engine>, or Vyn::Vyn for all)")
            .arg(Name, DriverNames().join(QStringLiteral(", "))),
        dekNotFound);
}

QStringList DriverNames()
{
    QStringList names;
    // Names come out in the map's sorted key order.
    for (const auto& entry : Drivers())
        names << entry.first;
    return names;
}

void RegisterDriver(std::unique_ptr<TDriver> Driver)
{
    const QString key = Driver->Name().toUpper();
    // A second driver with the same name replaces the first.
    Drivers()[key] = std::move(Driver);
}

bool TTableCursor::WatchChanges(bool On, QString& Why)
{
    // The base cursor never watches; Why gives the reason only when On is requested.
    Why = On ? QCoreApplication::translate("vyn::DB", "its engine sends no change notices")
             : QString();
    return false;
}

namespace {

std::function<void()>& NoticeArrivedHandler()
{
    // One handler for the whole program; setting a new one replaces the old.
    static std::function<void()> handler;
    return handler;
}

} // namespace

void ChangeNoticeArrived()
{
    // Does nothing when no handler is set.
    if (NoticeArrivedHandler())
        NoticeArrivedHandler()();
}

void SetChangeNoticeArrived(std::function<void()> Handler)
{
    NoticeArrivedHandler() = std::move(Handler);
}

int LockTimeoutMs()
{
    return g_lockTimeoutMs;
}

void SetLockTimeoutMs(int Milliseconds)
{
    // Negative values are stored as 0.
    g_lockTimeoutMs = std::max(0, Milliseconds);
}

} // namespace vyn
