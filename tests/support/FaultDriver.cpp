/*
 * Wraps a database driver and every cursor it opens so that a test can make the n-th operation
 * throw. Each wrapped operation first calls TFaultPlan::Step, which logs the operation's name,
 * counts the call and throws an EDatabaseError once the count reaches FailAt; only after that is
 * the call forwarded to the inner driver or cursor. Cursors share the driver's plan, so one count
 * runs across connecting, opening and every cursor call. Reset begins a new run.
 */
#include "tests/support/FaultDriver.h"

namespace vyn::test {

// Clears what a previous run left, so Log, Calls and FailedIndex describe only the calls made
// after this point.
void TFaultPlan::Reset(int failAt, TDatabaseErrorKind kind)
{
    FailAt = failAt;
    Kind = kind;
    Calls = 0;
    Log.clear();
    FailedIndex = -1;
}

void TFaultPlan::Step(const char* Operation)
{
    // The name is logged before the count is checked, so the call that throws is the last entry of
    // Log when it throws.
    Log << QString::fromLatin1(Operation);
    // Calls is incremented first, so FailAt counts from 1; with FailAt 0 no call matches, and
    // calls after FailAt go through to the inner operation.
    if (++Calls != FailAt)
        return;
    // Example: FailAt 3 with Connect, OpenTable, GetFieldDefs leaves three entries in Log and
    // FailedIndex 2.
    FailedIndex = int(Log.size()) - 1;
    throw EDatabaseError(QStringLiteral("Planned fault in %1 (call %2)")
                             .arg(QString::fromLatin1(Operation))
                             .arg(Calls),
                         Kind, nullptr, QStringLiteral("FAULT"),
                         QStringLiteral("planned by the test"));
}

bool TFaultPlan::Done(const QString& Operation) const
{
    // Only entries before the failing one count: with FailedIndex 2 this searches Connect and
    // OpenTable, so neither the operation that threw nor any call after it is done.
    return Log.mid(0, Failed() ? FailedIndex : Log.size()).contains(Operation);
}

namespace {

// Each operation takes a Step on the shared plan before the inner cursor is touched, so a planned
// failure leaves the inner cursor as it was.
class TFaultCursor : public TTableCursor
{
public:
    TFaultCursor(std::unique_ptr<TTableCursor> inner, std::shared_ptr<TFaultPlan> plan)
        : m_inner(std::move(inner)), m_plan(std::move(plan))
    {}

    void GetFieldDefs(TFieldDefs& Defs) override
    {
        m_plan->Step("GetFieldDefs");
        m_inner->GetFieldDefs(Defs);
    }
    // Forwarded without a Step, so these two neither count nor fail.
    bool ReadOnly() const override { return m_inner->ReadOnly(); }
    bool Sequenced() const override { return m_inner->Sequenced(); }
    void SetOrder(const TOrder& Fields) override
    {
        m_plan->Step("SetOrder");
        m_inner->SetOrder(Fields);
    }
    void GetIndexDefs(TIndexDefs& Defs) override
    {
        m_plan->Step("GetIndexDefs");
        m_inner->GetIndexDefs(Defs);
    }
    void AddIndex(const TIndexDef& Def) override
    {
        m_plan->Step("AddIndex");
        m_inner->AddIndex(Def);
    }
    void DeleteIndex(const QString& Name) override
    {
        m_plan->Step("DeleteIndex");
        m_inner->DeleteIndex(Name);
    }
    bool FetchNext(const TBookmark& From, TCursorRecord& Out) override
    {
        m_plan->Step("FetchNext");
        return m_inner->FetchNext(From, Out);
    }
    bool FetchPrior(const TBookmark& From, TCursorRecord& Out) override
    {
        m_plan->Step("FetchPrior");
        return m_inner->FetchPrior(From, Out);
    }
    bool FetchKey(const TBookmark& Key, TCursorRecord& Out) override
    {
        m_plan->Step("FetchKey");
        return m_inner->FetchKey(Key, Out);
    }
    bool KeyExists(const TBookmark& Key) override
    {
        m_plan->Step("KeyExists");
        return m_inner->KeyExists(Key);
    }
    int CompareKeys(const TBookmark& A, const TBookmark& B) override
    {
        m_plan->Step("CompareKeys");
        return m_inner->CompareKeys(A, B);
    }
    int RecordCount() override
    {
        m_plan->Step("RecordCount");
        return m_inner->RecordCount();
    }
    int RecNo(const TBookmark& Key) override
    {
        m_plan->Step("RecNo");
        return m_inner->RecNo(Key);
    }
    TBookmark Insert(std::vector<Variant>& Values) override
    {
        m_plan->Step("Insert");
        return m_inner->Insert(Values);
    }
    TBookmark Update(const TBookmark& Key, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override
    {
        m_plan->Step("Update");
        return m_inner->Update(Key, Original, Values);
    }
    void Delete(const TBookmark& Key, const std::vector<Variant>& Original) override
    {
        m_plan->Step("Delete");
        m_inner->Delete(Key, Original);
    }
    void Refresh() override
    {
        m_plan->Step("Refresh");
        m_inner->Refresh();
    }
    void SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values) override
    {
        m_plan->Step("SetRange");
        m_inner->SetRange(FieldNames, Values);
    }
    bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                TCursorRecord& Out) override
    {
        m_plan->Step("Locate");
        return m_inner->Locate(FieldNames, Values, Out);
    }

private:
    // Owned: destroying this cursor destroys the inner one.
    std::unique_ptr<TTableCursor> m_inner;
    // Shared with the driver, so the driver's calls and every cursor's calls are counted in one
    // sequence.
    std::shared_ptr<TFaultPlan> m_plan;
};

} // namespace

// Inner is held by reference and must outlive this driver.
TFaultDriver::TFaultDriver(QString Name, TDriver& Inner, std::shared_ptr<TFaultPlan> Plan)
    : m_name(std::move(Name)), m_inner(Inner), m_plan(std::move(Plan))
{}

QString TFaultDriver::Connect(const QStringList& Params)
{
    m_plan->Step("Connect");
    return m_inner.Connect(Params);
}

std::unique_ptr<TTableCursor> TFaultDriver::OpenTable(const QString& Folder,
                                                      const QString& TableName, bool ReadOnly)
{
    // A failure here opens no table; otherwise the inner cursor is wrapped with the same plan.
    m_plan->Step("OpenTable");
    return std::make_unique<TFaultCursor>(m_inner.OpenTable(Folder, TableName, ReadOnly), m_plan);
}

void TFaultDriver::CreateTable(const QString& Folder, const QString& TableName,
                               const TFieldDefs& Defs, const TIndexDefs& Indexes)
{
    m_plan->Step("CreateTable");
    m_inner.CreateTable(Folder, TableName, Defs, Indexes);
}

void TFaultDriver::DeleteTable(const QString& Folder, const QString& TableName)
{
    m_plan->Step("DeleteTable");
    m_inner.DeleteTable(Folder, TableName);
}

void TFaultDriver::EmptyTable(const QString& Folder, const QString& TableName)
{
    m_plan->Step("EmptyTable");
    m_inner.EmptyTable(Folder, TableName);
}

bool TFaultDriver::TableExists(const QString& Folder, const QString& TableName)
{
    m_plan->Step("TableExists");
    return m_inner.TableExists(Folder, TableName);
}

std::unique_ptr<TTableCursor> TFaultDriver::OpenQuery(const QString& Folder, const QString& Sql,
                                                      const std::vector<TQueryParam>& Params,
                                                      bool Live)
{
    m_plan->Step("OpenQuery");
    return std::make_unique<TFaultCursor>(m_inner.OpenQuery(Folder, Sql, Params, Live), m_plan);
}

int TFaultDriver::ExecSQL(const QString& Folder, const QString& Sql,
                          const std::vector<TQueryParam>& Params)
{
    m_plan->Step("ExecSQL");
    return m_inner.ExecSQL(Folder, Sql, Params);
}

} // namespace vyn::test
