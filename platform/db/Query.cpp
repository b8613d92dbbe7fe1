// The query: its statement, parameters and the dataset that feeds them.

#include "platform/db/DBTables.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/db/DataSource.h"

#include <QCoreApplication>

namespace vyn {

// --- TQuery ----------------------------------------------------------------------------------

// Runs the query again when its parameter source moves to another record.
class TParamSourceLink : public TDataLink
{
public:
    explicit TParamSourceLink(TQuery* query) : m_query(query) {}

protected:
    // Any change of the source data set reruns the query; SourceChanged skips the rerun unless the
    // query is open and browsing.
    void DataSetChanged() override { m_query->SourceChanged(); }
    void DataSetScrolled(int) override { m_query->SourceChanged(); }
    // Only a change that names a field reruns the query; a record-wide notification with a null
    // Field is ignored.
    void RecordChanged(TField* Field) override
    {
        if (Field)
            m_query->SourceChanged();
    }

private:
    TQuery* m_query;
};

const TClassInfo& TQuery::StaticClassInfo()
{
    using C = TQuery;
    // The static local is built once, on the first call, and exposes SQL, DataSource and
    // RequestLive as named properties through their getter and setter pairs.
    static const TClassInfo info = TClassBuilder<C>("TQuery")
                                       .Property("SQL", &C::SQL, &C::SetSQL)
                                       .Property("DataSource", &C::DataSource, &C::SetDataSource)
                                       .Property("RequestLive", &C::RequestLive, &C::SetRequestLive)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TQuery)

TQuery::TQuery(TComponent* AOwner)
    : TCursorDataSet(AOwner), m_sourceLink(std::make_unique<TParamSourceLink>(this))
{
    // Every edit of the SQL text reparses the parameter list through SqlChanged.
    m_sql->OnChange = [this](TObject*) { SqlChanged(); };
}

TQuery::~TQuery()
{
    // The query is closed before the link is detached, so the source no longer reaches it. The
    // OnChange lambda that captures this is cleared last.
    CloseQuietly();
    m_sourceLink->SetDataSource(nullptr);
    m_sql->OnChange = nullptr;
}

// An open query is closed, and the list is rebuilt from the names in the new text. An old
// parameter whose name matches, ignoring case, is copied whole, keeping its value and its
// spelling. Example: old ID=5 and NAME='x', new text with :id and :city gives ID=5 and an
// unassigned city, and NAME is dropped.
void TQuery::SqlChanged()
{
    if (Active())
        Close();
    std::vector<TParam> old;
    old.swap(m_params);
    for (const QString& name : ParseParamNames(m_sql->Text())) {
        TParam p;
        p.Name = name;
        for (const TParam& o : old)
            if (o.Name.compare(name, Qt::CaseInsensitive) == 0)
                p = o;
        m_params.push_back(p);
    }
}

TParam& TQuery::Params(int Index)
{
    // Index must lie in [0, ParamCount()); anything else raises a not-found database error.
    if (Index < 0 || Index >= ParamCount())
        DatabaseError(dekNotFound,
                      QCoreApplication::translate("vyn::DB", "Parameter index out of range"), this);
    return m_params[size_t(Index)];
}

// Linear search that ignores case and returns the first match, or null when no parameter has that
// name.
TParam* TQuery::FindParam(const QString& Name)
{
    for (TParam& p : m_params)
        if (p.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TParam& TQuery::ParamByName(const QString& Name)
{
    if (TParam* p = FindParam(Name))
        return *p;
    DatabaseError(dekNotFound,
                  QCoreApplication::translate("vyn::DB", "Parameter '%1' not found").arg(Name),
                  this);
}

TDataSource* TQuery::DataSource() const
{
    return m_sourceLink->DataSource();
}

void TQuery::SetDataSource(TDataSource* Value)
{
    // A source whose data set is this query is refused, since its own scrolling would close and
    // reopen it.
    if (Value && Value->DataSet() == this)
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB",
                                                  "A query cannot take its parameters from itself"),
                      this);
    ChangeReference(DataSource(), Value);
    m_sourceLink->SetDataSource(Value);
}

void TQuery::SetRequestLive(bool Value)
{
    // RequestLive can change only while the query is closed.
    CheckInactive();
    m_requestLive = Value;
}

// Each parameter resolves in order: its own value; then a field of the same name in the active
// source, where an empty field becomes Null; it is skipped if this driver does not read the name;
// otherwise it is an error. Example: an unassigned id with source field ID=7 binds 7.
std::vector<TQueryParam> TQuery::BoundParams(const TDriver& Driver) const
{
    std::vector<TQueryParam> out;
    TDataSet* source = m_sourceLink->DataSet();
    // The list is made from the text as every engine may read it; a name that this engine
    // reads in a string or a comment ("$q$:a$q$" on the server) needs no value.
    const QStringList read = Driver.ParamNames(m_sql->Text());
    for (const TParam& p : m_params) {
        TQueryParam q{p.Name, p.Value};
        if (q.Value.IsUnassigned() && source && source->Active())
            if (TField* f = source->FindField(p.Name))
                q.Value = f->AsVariant().IsEmpty() ? Variant(Null) : f->AsVariant();
        if (q.Value.IsUnassigned() && !read.contains(p.Name, Qt::CaseInsensitive))
            continue;
        if (q.Value.IsUnassigned())
            DatabaseError(
                dekSql,
                QCoreApplication::translate("vyn::DB", "No value for parameter '%1'").arg(p.Name),
                this);
        out.push_back(q);
    }
    return out;
}

std::unique_ptr<TTableCursor> TQuery::CreateCursor(TDatabase* Database)
{
    // Text of only whitespace is refused before the driver is called.
    if (m_sql->Text().trimmed().isEmpty())
        DatabaseError(dekSql, QCoreApplication::translate("vyn::DB", "No SQL statement available"),
                      this);
    // Parameters are bound against the same driver that opens the cursor, so its view of which
    // names it reads applies.
    return Database->Driver().OpenQuery(Database->Directory(), m_sql->Text(),
                                        BoundParams(Database->Driver()), m_requestLive);
}

int TQuery::ExecSQL()
{
    // ExecSQL needs a closed query. The session opens the database, creating a temporary one if
    // needed. A driver error is raised again against this query, and the row count is stored as
    // well as returned.
    CheckInactive();
    if (m_sql->Text().trimmed().isEmpty())
        DatabaseError(dekSql, QCoreApplication::translate("vyn::DB", "No SQL statement available"),
                      this);
    TDatabase* db = Session->OpenDatabase(DatabaseName());
    try {
        m_rowsAffected =
            db->Driver().ExecSQL(db->Directory(), m_sql->Text(), BoundParams(db->Driver()));
    } catch (const EDatabaseError& e) {
        DatabaseError(e, this);
    }
    return m_rowsAffected;
}

void TQuery::SourceChanged()
{
    // An edit or insert in progress is never thrown away by a rerun; only a browsing, open query
    // is reopened.
    if (!Active() || State() != dsBrowse)
        return;
    DisableControls();
    // Finally re-enables the controls even when Open throws, so DisableControls is always
    // balanced.
    auto enable = Finally([this] { EnableControls(); });
    Close();
    Open();
}

} // namespace vyn
