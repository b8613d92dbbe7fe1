// The database: the connection to an alias's or folder's tables, and the datasets in it.

#include "platform/db/DBTables.h"

#include "platform/core/TypInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace vyn {

namespace {

// Returns the trimmed value of the first "name=value" line whose trimmed name matches
// case-insensitively, or an empty string. Lines without '=' or starting with '=' are skipped.
// Example: " path = data" gives "data".
QString ParamValue(const QStringList& params, const QString& name)
{
    for (const QString& line : params) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

// --- TDatabase -------------------------------------------------------------------------------

const TClassInfo& TDatabase::StaticClassInfo()
{
    using C = TDatabase;
    // Built once, on the first call, with six published properties.
    static const TClassInfo info =
        TClassBuilder<C>("TDatabase")
            .Property("DatabaseName", &C::DatabaseName, &C::SetDatabaseName)
            .Property("AliasName", &C::AliasName, &C::SetAliasName)
            .Property("DriverName", &C::DriverName, &C::SetDriverName)
            .Property("Params", &C::Params, &C::SetParams)
            .Property("Connected", &C::Connected, &C::SetConnected)
            .Property("KeepConnection", &C::KeepConnection, &C::SetKeepConnection)
            .Build();
    return info;
}
VYN_REGISTER_CLASS(TDatabase)

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner)
{
    // Every database registers with the session on construction.
    Session->AddDatabase(this);
}

TDatabase::~TDatabase()
{
    // The session may already be gone when this runs, so it is fetched with Existing().
    Close();
    if (TSession* session = TSessionRef::Existing())
        session->RemoveDatabase(this);
}

void TDatabase::SetDatabaseName(const QString& Value)
{
    // Renaming is reported as a dekState error while connected.
    if (m_connected)
        DatabaseError(dekState,
                      QCoreApplication::translate("vyn::DB", "Cannot rename a connected database"),
                      this);
    m_databaseName = Value;
}

void TDatabase::SetAliasName(const QString& Value)
{
    if (m_connected)
        DatabaseError(dekState,
                      QCoreApplication::translate(
                          "vyn::DB", "Cannot change the alias of a connected database"),
                      this);
    m_aliasName = Value;
    // Alias and driver exclude each other: a non-empty alias clears the driver, and SetDriverName
    // does the reverse.
    if (!Value.isEmpty())
        m_driverName.clear();
}

void TDatabase::SetDriverName(const QString& Value)
{
    if (m_connected)
        DatabaseError(dekState,
                      QCoreApplication::translate(
                          "vyn::DB", "Cannot change the driver of a connected database"),
                      this);
    m_driverName = Value;
    if (!Value.isEmpty())
        m_aliasName.clear();
}

void TDatabase::SetConnected(bool Value)
{
    if (ComponentState().Contains(csLoading) && Value)
        return; // connected on first use
    if (Value == m_connected) {
        return;
    }
    if (!Value) {
        Close();
        return;
    }
    // The database's own driver and PATH parameter come first; an alias replaces the driver, but
    // its PATH is used only when the database gives none.
    QString driver = m_driverName;
    QString path = ParamValue(m_params->ToStringList(), QStringLiteral("PATH"));
    QStringList params;
    if (!m_aliasName.isEmpty()) {
        TSession::Alias alias;
        if (!Session->FindAlias(m_aliasName, alias))
            DatabaseError(
                dekNotFound,
                QCoreApplication::translate("vyn::DB", "Alias '%1' not found").arg(m_aliasName),
                this);
        driver = alias.driver;
        params = alias.params;
        const QString aliasPath = ParamValue(alias.params, QStringLiteral("PATH"));
        if (path.isEmpty())
            path = aliasPath;
    }
    // A driver that does not use a folder gets merged parameters, and the handle that Connect
    // returns is kept in m_directory for Disconnect.
    if (TDriver& server = FindDriver(driver); !server.UsesFolder()) {
        // The database's own parameters (its login) over the alias's.
        for (const QString& line : m_params->ToStringList()) {
            // Any inherited line with the same name, compared case-insensitively, is removed
            // before the own line is appended. For example, alias "USER=a" and own "user=b" leave
            // only "user=b".
            const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
            params.erase(std::remove_if(params.begin(), params.end(),
                                        [&name](const QString& p) {
                                            return p.section(QLatin1Char('='), 0, 0)
                                                       .trimmed()
                                                       .compare(name, Qt::CaseInsensitive) == 0;
                                        }),
                         params.end());
            params << line;
        }
        m_directory = server.Connect(params);
        m_driver = &server;
        m_connected = true;
        return;
    }
    // A folder-based database defaults to the current directory, which must exist as a directory.
    if (path.isEmpty())
        path = QDir::currentPath();
    if (!QFileInfo(path).isDir())
        DatabaseError(dekNotFound,
                      QCoreApplication::translate("vyn::DB", "Path '%1' of database '%2' not found")
                          .arg(path, m_databaseName));
    m_driver = &FindDriver(driver);
    // Stored as an absolute path.
    m_directory = QFileInfo(path).absoluteFilePath();
    m_connected = true;
}

void TDatabase::Close()
{
    if (!m_connected)
        return;
    // The dataset list is copied, so changes to m_dataSets while datasets close do not disturb the
    // loop.
    m_inTransaction = false;
    for (TDataSet* d : std::vector<TDataSet*>(m_dataSets))
        d->Close();
    m_connected = false;
    // Only drivers that do not use a folder are disconnected, with the handle from Connect.
    if (m_driver && !m_driver->UsesFolder())
        m_driver->Disconnect(m_directory);
    m_driver = nullptr;
}

void TDatabase::StartTransaction()
{
    if (m_inTransaction)
        DatabaseError(dekState,
                      QCoreApplication::translate("vyn::DB", "A transaction is already active"),
                      this);
    // Step 0 starts, 1 commits and 2 rolls back. The flag is set only after step 0 returns, so a
    // failed start leaves no transaction.
    TransactionStep(0);
    m_inTransaction = true;
}

void TDatabase::Commit()
{
    if (!m_inTransaction)
        return;
    // Cleared before the step, so a failing commit still ends the transaction.
    m_inTransaction = false;
    TransactionStep(1);
}

void TDatabase::Rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    TransactionStep(2);
}

void TDatabase::TransactionStep(int Step)
{
    // Every table gets its step even when one fails; the first failure is raised after.
    std::optional<EDatabaseError> failed;
    for (TDataSet* d : std::vector<TDataSet*>(m_dataSets))
        if (auto* db = dynamic_cast<TDBDataSet*>(d)) {
            try {
                db->TransactionStep(Step);
            } catch (const EDatabaseError& e) {
                if (!failed)
                    failed = e;
            }
        }
    if (failed)
        throw *failed;
}

TDataSet* TDatabase::DataSets(int Index) const
{
    if (Index < 0 || Index >= DataSetCount())
        DatabaseError(dekNotFound,
                      QCoreApplication::translate("vyn::DB", "Dataset index out of range"), this);
    return m_dataSets[size_t(Index)];
}

TDriver& TDatabase::Driver() const
{
    if (!m_driver)
        DatabaseError(dekConnection,
                      QCoreApplication::translate("vyn::DB", "Database '%1' is not connected")
                          .arg(m_databaseName));
    return *m_driver;
}

void TDatabase::RegisterClient(TDataSet* DataSet)
{
    // A dataset already registered is not added twice.
    if (std::find(m_dataSets.begin(), m_dataSets.end(), DataSet) == m_dataSets.end())
        m_dataSets.push_back(DataSet);
}

void TDatabase::UnregisterClient(TDataSet* DataSet)
{
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), DataSet), m_dataSets.end());
}

// --- TDBDataSet ------------------------------------------------------------------------------

const TClassInfo& TDBDataSet::StaticClassInfo()
{
    using C = TDBDataSet;
    static const TClassInfo info =
        TClassBuilder<C>("TDBDataSet")
            .Property("DatabaseName", &C::DatabaseName, &C::SetDatabaseName)
            .Build();
    return info;
}

TDBDataSet::~TDBDataSet()
{
    CloseDatabase();
}

void TDBDataSet::SetDatabaseName(const QString& Value)
{
    // The database name can't change while the dataset is open.
    CheckInactive();
    m_databaseName = Value;
}

TDatabase* TDBDataSet::OpenDatabase()
{
    if (!m_database) {
        // Opened lazily through the session and registered once, when first needed.
        m_database = Session->OpenDatabase(m_databaseName);
        m_database->RegisterClient(this);
    }
    return m_database;
}

void TDBDataSet::CloseDatabase()
{
    TSession* session = TSessionRef::Existing();
    if (m_database && session) {
        // Unregisters only while the session still lists the database, so a database already
        // removed from the session is not called.
        for (int i = 0; i < session->DatabaseCount(); ++i)
            if (session->Databases(i) == m_database)
                m_database->UnregisterClient(this);
    }
    m_database = nullptr;
}

} // namespace vyn
