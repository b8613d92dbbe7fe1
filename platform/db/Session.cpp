// The session: its aliases (session, process, alias file) and the databases it keeps open.

#include "platform/db/DBTables.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/db/Driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <map>

namespace vyn {

namespace {

QString Upper(const QString& s)
{
    // Alias keys are trimmed and upper-cased, so " main " and "MAIN" name the same alias.
    return s.trimmed().toUpper();
}

// Aliases known to the whole process but not written anywhere.
std::map<QString, std::pair<QString, QStringList>>& VirtualAliases()
{
    // Function-local static, created on first use and shared by every session in the process;
    // keyed by upper-cased name, holding the driver and the parameter lines.
    static std::map<QString, std::pair<QString, QStringList>> aliases;
    return aliases;
}

// The persistent alias file: "[NAME]" sections of "KEY=value" lines, DRIVER among them.
using AliasMap = std::map<QString, std::pair<QString, QStringList>>;

// A missing or unreadable file gives an empty map. Blank lines and lines starting with ';' or '#'
// are skipped. A header starts an alias with the default driver, a DRIVER= line replaces that
// driver, and other lines with '=' are kept verbatim as parameters. Lines before any header, or
// without '=', are dropped. Example: "[Main]", "PATH=/data", "Driver=x" gives MAIN with driver "x"
// and parameters ["PATH=/data"].
AliasMap ReadAliasFile()
{
    AliasMap result;
    QFile f(TSession::AliasFileName());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QString section;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            // A repeated section reuses the same map entry, so its lines merge, but its driver is
            // reset to the default at each header.
            result[Upper(section)].first = DefaultDriverName();
            continue;
        }
        if (section.isEmpty() || !line.contains(QLatin1Char('=')))
            continue;
        auto& alias = result[Upper(section)];
        // section(…,0,0) is the key before the first '='; section(…,1) is everything after it, so
        // an '=' inside a value is kept.
        if (line.section(QLatin1Char('='), 0, 0)
                .trimmed()
                .compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            alias.first = line.section(QLatin1Char('='), 1).trimmed();
        else
            alias.second << line;
    }
    return result;
}

void WriteAliasFile(const AliasMap& aliases)
{
    const QString name = TSession::AliasFileName();
    // The folder is created first, because QSaveFile cannot open a file in a directory that does
    // not exist.
    QDir().mkpath(QFileInfo(name).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Cannot write the alias configuration '%1'")
                .arg(name),
            dekReadOnly);
    QTextStream out(&f);
    // std::map iterates in key order, so sections come out sorted by name, each with its DRIVER
    // line first.
    for (const auto& [key, alias] : aliases) {
        out << '[' << key << "]\n"
            << "DRIVER=" << alias.first << '\n';
        for (const QString& p : alias.second)
            out << p << '\n';
        out << '\n';
    }
    out.flush();
    if (!f.commit())
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Cannot write the alias configuration '%1'")
                .arg(name),
            dekReadOnly);
}

// Created lazily by TSessionRef::Get and deleted by TSessionRef::Free.
TSession* g_session = nullptr;

// Registers the DBTables unit with a callback that frees the global session.
const TUnitRegistration dbUnit("DBTables", {}, nullptr, [] { TSessionRef::Free(); });

} // namespace

// --- TSession --------------------------------------------------------------------------------

const TClassInfo& TSession::StaticClassInfo()
{
    using C = TSession;
    static const TClassInfo info = TClassBuilder<C>("TSession")
                                       .Property("ConfigMode", &C::ConfigMode, &C::SetConfigMode)
                                       .Build();
    return info;
}

TSession::TSession(TComponent* AOwner) : TComponent(AOwner) {}

TSession::~TSession()
{
    // Temporary databases are the session's own; named ones belong to their forms.
    for (TDatabase* db : std::vector<TDatabase*>(m_databases))
        if (db->m_temporary)
            delete db;
        else
            db->Close();
    m_databases.clear();
}

QString TSession::AliasFileName()
{
    // A non-empty VYN_ALIAS_FILE overrides the default path of vyn/aliases.ini under the generic
    // config location.
    const QString env = qEnvironmentVariable("VYN_ALIAS_FILE");
    if (!env.isEmpty())
        return env;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vyn/aliases.ini"));
}

// Stores are searched in the order session, virtual, persistent, and the first match wins, so a
// session alias hides one of the same name in the file. The file is read again on every call. A
// blank name is never found.
bool TSession::FindAlias(const QString& Name, Alias& Out) const
{
    const QString key = Upper(Name);
    if (key.isEmpty())
        return false;
    if (m_configMode.Contains(cfmSession)) {
        auto it = m_sessionAliases.find(key);
        if (it != m_sessionAliases.end()) {
            Out = it->second;
            return true;
        }
    }
    if (m_configMode.Contains(cfmVirtual)) {
        auto it = VirtualAliases().find(key);
        if (it != VirtualAliases().end()) {
            Out = Alias{it->second.first, it->second.second};
            return true;
        }
    }
    if (m_configMode.Contains(cfmPersistent)) {
        const AliasMap file = ReadAliasFile();
        auto it = file.find(key);
        if (it != file.end()) {
            Out = Alias{it->second.first, it->second.second};
            return true;
        }
    }
    return false;
}

bool TSession::IsAlias(const QString& Name) const
{
    Alias a;
    return FindAlias(Name, a);
}

void TSession::GetAliasNames(TStrings* List) const
{
    QStringList names;
    if (m_configMode.Contains(cfmSession))
        for (const auto& [k, a] : m_sessionAliases)
            names << k;
    if (m_configMode.Contains(cfmVirtual))
        for (const auto& [k, a] : VirtualAliases())
            names << k;
    if (m_configMode.Contains(cfmPersistent))
        for (const auto& [k, a] : ReadAliasFile())
            names << k;
    // Names present in several stores appear once. The list is refilled between BeginUpdate and
    // EndUpdate, and Finally makes sure EndUpdate runs even if a later step throws.
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    List->BeginUpdate();
    auto done = Finally([List] { List->EndUpdate(); });
    List->Clear();
    List->AddStrings(names);
}

void TSession::GetAliasParams(const QString& Name, TStrings* List) const
{
    Alias a;
    if (!FindAlias(Name, a))
        DatabaseError(dekNotFound,
                      QCoreApplication::translate("vyn::DB", "Alias '%1' not found").arg(Name));
    List->Clear();
    List->AddStrings(a.params);
}

QString TSession::GetAliasDriverName(const QString& Name) const
{
    Alias a;
    if (!FindAlias(Name, a))
        DatabaseError(dekNotFound,
                      QCoreApplication::translate("vyn::DB", "Alias '%1' not found").arg(Name));
    return a.driver;
}

// The name must be non-blank and free of brackets and newlines, which would break the file's
// section format. It must not already exist in any enabled store.
void TSession::AddAlias(const QString& Name, const QString& Driver, TStrings* List)
{
    const QString key = Upper(Name);
    if (key.isEmpty())
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "Invalid alias name '%1'").arg(Name));
    if (key.contains(QLatin1Char('[')) || key.contains(QLatin1Char(']')) ||
        key.contains(QLatin1Char('\n')))
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "Invalid alias name '%1'").arg(Name));
    if (IsAlias(Name))
        DatabaseError(
            dekKeyViolation,
            QCoreApplication::translate("vyn::DB", "Alias '%1' already exists").arg(Name));
    // An empty Driver becomes the default driver name; any other is upper-cased.
    FindDriver(Driver); // an unknown driver fails before anything is stored
    const QString driver = Driver.isEmpty() ? DefaultDriverName() : Driver.toUpper();
    const QStringList params = List ? List->ToStringList() : QStringList();
    // A parameter containing a line break would split into extra lines in the alias file, so it is
    // refused.
    for (const QString& p : params)
        if (p.contains(QLatin1Char('\n')) || p.contains(QLatin1Char('\r')))
            DatabaseError(dekInvalidValue,
                          QCoreApplication::translate("vyn::DB", "Invalid parameter for alias '%1'")
                              .arg(Name));
    // The alias is stored in one place only, chosen in the order persistent, virtual, session,
    // which is the reverse of lookup order. With no mode set, it is an error.
    if (m_configMode.Contains(cfmPersistent)) {
        AliasMap file = ReadAliasFile();
        file[key] = {driver, params};
        WriteAliasFile(file);
    } else if (m_configMode.Contains(cfmVirtual)) {
        VirtualAliases()[key] = {driver, params};
    } else if (m_configMode.Contains(cfmSession)) {
        m_sessionAliases[key] = Alias{driver, params};
    } else {
        DatabaseError(dekState, QCoreApplication::translate(
                                    "vyn::DB", "No configuration mode to add alias '%1' to")
                                    .arg(Name));
    }
}

void TSession::AddStandardAlias(const QString& Name, const QString& Path,
                                const QString& DefaultDriver)
{
    TStringList params;
    // A standard alias is just one PATH= parameter under the given driver.
    params.Add(QStringLiteral("PATH=") + Path);
    AddAlias(Name, DefaultDriver, &params);
}

void TSession::DeleteAlias(const QString& Name)
{
    // The alias is removed from every enabled store, not just the first. It is an error only when
    // none of them held it, and the file is rewritten only if it changed.
    const QString key = Upper(Name);
    bool found = false;
    if (m_configMode.Contains(cfmSession))
        found |= m_sessionAliases.erase(key) > 0;
    if (m_configMode.Contains(cfmVirtual))
        found |= VirtualAliases().erase(key) > 0;
    if (m_configMode.Contains(cfmPersistent)) {
        AliasMap file = ReadAliasFile();
        if (file.erase(key) > 0) {
            WriteAliasFile(file);
            found = true;
        }
    }
    if (!found)
        DatabaseError(dekNotFound,
                      QCoreApplication::translate("vyn::DB", "Alias '%1' not found").arg(Name));
}

TDatabase* TSession::Databases(int Index) const
{
    // Index must lie in [0, DatabaseCount()).
    if (Index < 0 || Index >= DatabaseCount())
        DatabaseError(dekNotFound,
                      QCoreApplication::translate("vyn::DB", "Database index out of range"), this);
    return m_databases[size_t(Index)];
}

TDatabase* TSession::FindDatabase(const QString& DatabaseName) const
{
    // A database with an empty name is never matched; names compare ignoring case.
    for (TDatabase* db : m_databases)
        if (!db->DatabaseName().isEmpty() &&
            db->DatabaseName().compare(DatabaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

TDatabase* TSession::OpenDatabase(const QString& DatabaseName)
{
    // A database already known by that name is reused. Otherwise the name must be an alias or an
    // existing folder. Example: "/data/shop", which is not an alias, gives a temporary database
    // with PATH=/data/shop.
    TDatabase* db = FindDatabase(DatabaseName);
    if (!db) {
        // A temporary database for the alias, or for a folder named directly.
        Alias alias;
        const bool isAlias = FindAlias(DatabaseName, alias);
        if (!isAlias && !QFileInfo(DatabaseName).isDir())
            DatabaseError(dekNotFound,
                          DatabaseName.isEmpty()
                              ? QCoreApplication::translate("vyn::DB", "No database name given")
                              : QCoreApplication::translate("vyn::DB", "Alias '%1' not found")
                                    .arg(DatabaseName));
        auto made = std::make_unique<TDatabase>(this);
        made->m_temporary = true;
        made->SetDatabaseName(DatabaseName);
        if (isAlias)
            made->SetAliasName(DatabaseName);
        else
            made->Params()->Add(QStringLiteral("PATH=") + DatabaseName);
        made->Open();
        // The unique_ptr is released only after Open succeeds, so a database that fails to open is
        // deleted. Temporary databases are deleted by the session destructor.
        db = made.release();
    }
    db->Open();
    return db;
}

void TSession::AddDatabase(TDatabase* Db)
{
    m_databases.push_back(Db);
}

void TSession::RemoveDatabase(TDatabase* Db)
{
    // Erase-remove drops every occurrence of Db; a pointer that is not listed leaves the list
    // unchanged.
    m_databases.erase(std::remove(m_databases.begin(), m_databases.end(), Db), m_databases.end());
}

TSession* TSessionRef::Get()
{
    // The session is created on first use with no owner.
    if (!g_session)
        g_session = new TSession(nullptr);
    return g_session;
}

TSession* TSessionRef::Existing()
{
    return g_session;
}

void TSessionRef::Free()
{
    TSession* s = g_session;
    // The pointer is reset after deletion, so a later Get builds a new session.
    delete s;
    g_session = nullptr;
}

} // namespace vyn
