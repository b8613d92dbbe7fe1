#include "dataset/VynDBFuncs.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/db/DBTables.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <vector>

namespace vyn {

TCreateFieldComboHook CreateFieldComboHook = nullptr;
TCreateFieldControlHook CreateFieldControlHook = nullptr;
TSetupFieldHook SetupFieldHook = nullptr;

TObject* GetObjectProperty(TComponent* Component, const QString& Name)
{
    const TPropInfo* p = GetPropInfo(Component, Name);
    if (!p)
        return nullptr;
    switch (p->Kind) {
    case TPropKind::Object:
    case TPropKind::StringList:
    case TPropKind::Persistent:
        return p->GetObject(Component);
    default:
        // An ordinal of another kind is no object; handing it out as one would be unsafe.
        return nullptr;
    }
}

void GetControlDataSets(TComponent* Component, TDataSet*& DataSet, TDataSet*& ListDataSet)
{
    auto* source =
        dynamic_cast<TDataSource*>(GetObjectProperty(Component, QStringLiteral("DataSource")));
    auto* list =
        dynamic_cast<TDataSource*>(GetObjectProperty(Component, QStringLiteral("ListSource")));
    DataSet = source ? source->DataSet() : nullptr;
    ListDataSet = list ? list->DataSet() : nullptr;
}

namespace {

int TensDigit(const TComponent* C)
{
    return (C->Tag() % 100) / 10;
}

bool Contains(const std::vector<TDataSet*>& list, const TDataSet* D)
{
    return std::find(list.begin(), list.end(), D) != list.end();
}

// Every list-source and lookup dataset before the datasets that use it.
void AddDataSet(std::vector<TDataSet*>& list, TDataSet* D, bool AtFront)
{
    if (!D || Contains(list, D))
        return;
    if (AtFront)
        list.insert(list.begin(), D);
    else
        list.push_back(D);
    for (int i = 0; i < D->FieldCount(); ++i)
        if (TDataSet* lookup = D->Fields(i)->LookupDataSet())
            AddDataSet(list, lookup, true);
}

bool ReReadByItself(TDataSet* D, const std::vector<TDataSet*>& list, bool Force)
{
    // A detail of a query that is itself re-read follows its master.
    if (auto* master =
            dynamic_cast<TDataSource*>(GetObjectProperty(D, QStringLiteral("MasterSource")))) {
        auto* query = dynamic_cast<TQuery*>(master->DataSet());
        if (query && (Force || TensDigit(query) == 9) && Contains(list, query))
            return false;
    }
    // A query re-runs when its parameter dataset is re-read.
    if (auto* query = dynamic_cast<TQuery*>(D)) {
        TDataSource* params = query->DataSource();
        TDataSet* source = params ? params->DataSet() : nullptr;
        if (source && (Force || TensDigit(source) == 9) && Contains(list, source))
            return false;
    }
    return true;
}

} // namespace

Q_LOGGING_CATEGORY(VynDataSetLog, "vyn.dataset", QtWarningMsg)

namespace {

// The database as the log names it: an alias of table files with the folder it stands for.
QString DatabaseText(const QString& DatabaseName)
{
    QString text = QStringLiteral("\"%1\"").arg(DatabaseName);
    try {
        if (!Session->IsAlias(DatabaseName))
            return text;
        TStringList params;
        Session->GetAliasParams(DatabaseName, &params);
        for (int i = 0; i < params.Count(); ++i)
            if (params.Strings(i).startsWith(QLatin1String("PATH="), Qt::CaseInsensitive))
                text += QStringLiteral(", folder \"%1\"").arg(params.Strings(i).mid(5));
    } catch (const std::exception&) {
        // The log says what it can; looking the alias up must not fail the step it reports.
    }
    return text;
}

} // namespace

void LogDataSetError(const TDataSet* DataSet, const QString& Step, const std::exception& Error)
{
    const QString name = DataSet->Name().isEmpty() ? DataSet->ClassName() : DataSet->Name();
    QString what = name;
    if (auto* table = dynamic_cast<const TTable*>(DataSet))
        what += QStringLiteral(" (table \"%1\" in %2)")
                    .arg(table->TableName(), DatabaseText(table->DatabaseName()));
    else if (auto* query = dynamic_cast<const TQuery*>(DataSet))
        what += QStringLiteral(" (query \"%1\" in %2)")
                    .arg(query->SQL()->Text().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed(),
                         DatabaseText(query->DatabaseName()));
    // Database errors start with the dataset's name, which the line has already given.
    QString reason = QString::fromUtf8(Error.what());
    if (reason.startsWith(name + QStringLiteral(": ")))
        reason.remove(0, name.size() + 2);
    if (auto* db = dynamic_cast<const EDatabaseError*>(&Error); db && !db->NativeCode().isEmpty())
        reason += QStringLiteral(" [engine %1: %2]").arg(db->NativeCode(), db->NativeText());
    qCWarning(VynDataSetLog).noquote()
        << what + QStringLiteral(": ") + Step + QStringLiteral(": ") + reason;
}

std::vector<TDataSet*> FormDataSets(TCustomForm* Form)
{
    std::vector<TDataSet*> list;
    if (!Form)
        return list;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TDataSet* data = nullptr;
        TDataSet* listData = nullptr;
        GetControlDataSets(Form->Components(i), data, listData);
        AddDataSet(list, listData, true);
        AddDataSet(list, data, false);
    }
    return list;
}

void OpenFormDataSets(TCustomForm* Form, bool Force)
{
    if (!Form)
        Form = Screen ? Screen->ActiveForm() : nullptr;
    if (!Form)
        return;
    const TLibraryStep automatic;
    const std::vector<TDataSet*> list = FormDataSets(Form);
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        TDataSet* D = list[i];
        // Each dataset on its own: a failure is logged and the next one still runs.
        const char* step = "not opened";
        try {
            if (!D->Active()) {
                if (Force || TensDigit(D) != 8)
                    D->Open();
            } else if (Force ||
                       (TensDigit(D) == 9 && D->State() != dsEdit && D->State() != dsInsert)) {
                step = "not re-read";
                if (ReReadByItself(D, list, Force))
                    RefreshDataSet(D);
            }
        } catch (const std::exception& e) {
            LogDataSetError(D, QString::fromLatin1(step), e);
        }
    }
}

void RefreshDataSet(TDataSet* DataSet)
{
    if (!DataSet || !DataSet->Active())
        return;
    // Read now anyway: a notice meanwhile would only read it twice.
    const TAutoRefresh::THold hold;
    if (dynamic_cast<TQuery*>(DataSet)) {
        // A pending edit is completed first, so closing loses nothing; a failed post raises
        // here and leaves the query open with the edit.
        DataSet->CheckBrowseMode();
        TBookmark bookmark = DataSet->GetBookmark();
        DataSet->DisableControls();
        auto done = Finally([&] {
            DataSet->EnableControls();
            DataSet->FreeBookmark(bookmark);
        });
        DataSet->Close();
        DataSet->Open();
        RestoreBookmark(DataSet, bookmark);
        return;
    }
    DataSet->Refresh();
}

void RestoreBookmark(TDataSet* DataSet, const TBookmark& Bookmark)
{
    if (Bookmark.isEmpty())
        return;
    DataSet->CheckBrowseMode();
    TDataSetAccess::DoBeforeScroll(DataSet);
    TDataSetAccess::InternalGotoBookmark(DataSet, Bookmark);
    TDataSetAccess::Resync(DataSet, {rmCenter});
    TDataSetAccess::DoAfterScroll(DataSet);
}

} // namespace vyn
