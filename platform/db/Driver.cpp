// The driver registry and the engine-wide lock timeout: how datasets find the driver that an
// alias or database names.

#include "platform/db/Driver.h"

#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/sqlite/ParadoxDriver.h"

#include <algorithm>
#include <map>

namespace vyn {

namespace {

int g_lockTimeoutMs = 5000;

std::map<QString, std::unique_ptr<TDriver>>& Drivers()
{
    static std::map<QString, std::unique_ptr<TDriver>> drivers = [] {
        std::map<QString, std::unique_ptr<TDriver>> d;
        d.emplace(QStringLiteral("PARADOX"), sqlite::MakeParadoxDriver());
        d.emplace(QStringLiteral("POSTGRESQL"), postgres::MakePostgresDriver());
        return d;
    }();
    return drivers;
}

} // namespace

TDriver& FindDriver(const QString& Name)
{
    const QString key = Name.isEmpty() ? QStringLiteral("PARADOX") : Name.toUpper();
    auto it = Drivers().find(key);
    if (it == Drivers().end())
        throw EDatabaseError(QStringLiteral("Driver '%1' not found").arg(Name), dekNotFound);
    return *it->second;
}

void RegisterDriver(std::unique_ptr<TDriver> Driver)
{
    const QString key = Driver->Name().toUpper();
    Drivers()[key] = std::move(Driver);
}

int LockTimeoutMs()
{
    return g_lockTimeoutMs;
}

void SetLockTimeoutMs(int Milliseconds)
{
    g_lockTimeoutMs = std::max(0, Milliseconds);
}

} // namespace vyn
