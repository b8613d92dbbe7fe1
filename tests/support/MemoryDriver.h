#pragma once

// Driver "MEMORY": tables kept in the program's memory, for tests of what datasets do whatever
// engine is behind them, and the worked example of an engine built on keyset/ without SQL.
//
// A memory database is named by its DATABASE NAME parameter, as a server's is; its tables live
// while a database is connected to it and go with the last one that disconnects. Every cursor
// reads the tables as they are now: a write through one is seen by the next fetch of all. Like
// the datasets over it, it is used from one thread.

#include "platform/db/Driver.h"

#include <map>
#include <memory>

namespace vyn::test {

// One table: its fields, its indexes (the primary key's among them) and its records by row
// number, the order they were added in.
struct TMemoryTable
{
    TFieldDefs Fields;
    TIndexDefs Indexes;
    std::map<std::int64_t, std::vector<Variant>> Rows;
    std::int64_t NextRow = 1;
    std::int64_t NextAutoInc = 1;
    int AutoInc = -1; // the auto-increment field, or -1
    // Counts the writes, so that cursors know when the order they keep is out of date.
    std::uint64_t Version = 0;
};

class TMemoryDriver : public TDriver
{
public:
    static QString DriverName() { return QStringLiteral("MEMORY"); }

    QString Name() const override { return DriverName(); }
    bool UsesFolder() const override { return false; }
    QString Connect(const QStringList& Params) override;
    void Disconnect(const QString& Location) override;
    std::unique_ptr<TTableCursor> OpenTable(const QString& Folder, const QString& TableName,
                                            bool ReadOnly) override;
    void CreateTable(const QString& Folder, const QString& TableName, const TFieldDefs& Defs,
                     const TIndexDefs& Indexes) override;
    void DeleteTable(const QString& Folder, const QString& TableName) override;
    void EmptyTable(const QString& Folder, const QString& TableName) override;
    bool TableExists(const QString& Folder, const QString& TableName) override;
    // The memory engine runs no SQL: both raise EDatabaseError (dekSql).
    std::unique_ptr<TTableCursor> OpenQuery(const QString& Folder, const QString& Sql,
                                            const std::vector<TQueryParam>& Params,
                                            bool Live) override;
    int ExecSQL(const QString& Folder, const QString& Sql,
                const std::vector<TQueryParam>& Params) override;

private:
    struct Store
    {
        std::map<QString, std::shared_ptr<TMemoryTable>> Tables; // by name without extension
        int Connections = 0;
    };
    Store& Find(const QString& Location);
    std::shared_ptr<TMemoryTable> FindTable(const QString& Location, const QString& TableName);

    std::map<QString, Store> m_stores; // by location
};

} // namespace vyn::test
