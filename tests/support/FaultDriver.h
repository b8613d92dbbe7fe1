#pragma once

// A driver that wraps a real one and fails the n-th call of any driver operation, for tests of
// what a dataset does when its engine fails at any point.

#include "platform/db/Driver.h"

#include <QStringList>
#include <memory>

namespace vyn::test {

// Which call fails and how; shared by the driver and every cursor it opens.
struct TFaultPlan
{
    int FailAt = 0; // the call that fails, counting from 1; 0: none
    TDatabaseErrorKind Kind = dekGeneral;
    int Calls = 0;
    QStringList Log;      // every operation called, in order
    int FailedIndex = -1; // where in Log the planned failure is; -1 before it

    // Starts counting again; FailAt 0 fails nothing.
    void Reset(int failAt, TDatabaseErrorKind kind = dekGeneral);
    // Counts a call of Operation, and raises the planned error when it is the one to fail.
    void Step(const char* Operation);
    bool Failed() const { return FailedIndex >= 0; }
    // Whether Operation was called successfully before the failure (or at all, without one).
    bool Done(const QString& Operation) const;
};

// Registers as Name, forwarding everything to Inner after Plan had its say. Disconnecting and
// closing never fail (they run from destructors), nor do a cursor's ReadOnly and Sequenced.
class TFaultDriver : public TDriver
{
public:
    TFaultDriver(QString Name, TDriver& Inner, std::shared_ptr<TFaultPlan> Plan);

    QString Name() const override { return m_name; }
    bool UsesFolder() const override { return m_inner.UsesFolder(); }
    QString Connect(const QStringList& Params) override;
    void Disconnect(const QString& Location) override { m_inner.Disconnect(Location); }
    std::unique_ptr<TTableCursor> OpenTable(const QString& Folder, const QString& TableName,
                                            bool ReadOnly) override;
    void CreateTable(const QString& Folder, const QString& TableName, const TFieldDefs& Defs,
                     const TIndexDefs& Indexes) override;
    void DeleteTable(const QString& Folder, const QString& TableName) override;
    void EmptyTable(const QString& Folder, const QString& TableName) override;
    bool TableExists(const QString& Folder, const QString& TableName) override;
    std::unique_ptr<TTableCursor> OpenQuery(const QString& Folder, const QString& Sql,
                                            const std::vector<TQueryParam>& Params,
                                            bool Live) override;
    int ExecSQL(const QString& Folder, const QString& Sql,
                const std::vector<TQueryParam>& Params) override;

private:
    QString m_name;
    TDriver& m_inner;
    std::shared_ptr<TFaultPlan> m_plan;
};

} // namespace vyn::test
