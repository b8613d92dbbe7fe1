/*
 * Keeps one application coordinator, TVynApp, from its first use until the VynDB unit finalises,
 * and carries out the cloning of the current record. On initialisation the unit adds an
 * auto-refresh gate that stays shut while the coordinator counts a message on screen, and routes
 * the platform's message hooks to that same counter. InitVynApplication puts the coordinator's
 * handlers on Screen and on the last data module, chaining to the handler each had before.
 * TRecordCloner copies the current record's copyable fields into a string list, then writes them
 * into a newly inserted record from inside OnNewRecord.
 */
#include "dataset/VynDB.h"

#include "dataset/VynDBFuncs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Stream.h"
#include "platform/core/Strings.h"
#include "platform/core/Unit.h"
#include "platform/db/AutoRefresh.h"
#include "platform/db/DBTables.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <QCoreApplication>
#include <memory>

namespace vyn {

namespace {

// The list holds strings; a saved value is a string of bytes, one character per byte.
QString BytesToEntry(const QByteArray& bytes)
{
    // Latin-1 maps each byte to the character of the same code, and toLatin1 turns it back, so a
    // saved value keeps its bytes.
    return QString::fromLatin1(bytes);
}

QByteArray EntryToBytes(const QString& entry)
{
    return entry.toLatin1();
}

} // namespace

// --- The coordinator -------------------------------------------------------------------------

namespace {

// Created lazily by VynApp and deleted only by FinalizeVynDB; the gate tests it for null, so
// checking the gate never creates the coordinator.
TVynApp* g_vynApp = nullptr;

// The id AddGate returned, kept so that finalisation removes the same gate.
int g_messageGate = 0;

// Datasets are not read again for another user's change while a library message is on screen,
// and the platform's conflict dialog counts as one.
void InitializeVynDB()
{
    g_messageGate =
        TAutoRefresh::AddGate([] { return !g_vynApp || g_vynApp->MessageCount() == 0; });
    // These hooks call VynApp(), so a platform message creates the coordinator if none exists yet.
    SetPlatformMessageHooks([] { VynApp()->BeginMessage(); }, [] { VynApp()->EndMessage(); });
}

void FinalizeVynDB()
{
    // Hooks and gate are removed before the coordinator is deleted, so neither reaches a deleted
    // object; the reset pointer lets a later VynApp call make a new one.
    SetPlatformMessageHooks(nullptr, nullptr);
    TAutoRefresh::RemoveGate(g_messageGate);
    g_messageGate = 0;
    delete g_vynApp;
    g_vynApp = nullptr;
}

const TUnitRegistration unit("VynDB", {"DBTables"}, &InitializeVynDB, &FinalizeVynDB);

} // namespace

TVynApp* VynApp()
{
    if (!g_vynApp)
        g_vynApp = new TVynApp();
    return g_vynApp;
}

void TVynApp::ShowMessage(const QString& Text)
{
    VynApp()->BeginMessage();
    // Finally lowers the count even if the box throws, so the gate cannot stay shut.
    auto done = Finally([] { VynApp()->EndMessage(); });
    vyn::ShowMessage(Text);
}

void TVynApp::ActiveFormChange(TObject*)
{
    TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
    // Here the Tag must be exactly 9, unlike the data modules' Tag % 10 test; Force false lets
    // OpenFormDataSets apply each dataset's own Tag rules.
    if (form && form->Tag() == 9 && FMessageCount == 0)
        OpenFormDataSets(form, false);
}

void TVynApp::CheckBrowseModeAll()
{
    const TLibraryStep automatic;
    for (int i = 0; i < Session->DatabaseCount(); ++i) {
        TDatabase* db = Session->Databases(i);
        for (int j = 0; j < db->DataSetCount(); ++j) {
            TDataSet* ds = db->DataSets(j);
            // A failed post goes on with the next dataset, but the user hears of it: the edit
            // would otherwise be lost without a word. The error keeps what the cause said of
            // itself (its kind, the engine's code and text); one that is no database error is
            // dekGeneral.
            auto report = [ds](const QString& cause, const EDatabaseError* dbCause) {
                const QString name = ds->Name().isEmpty() ? ds->ClassName() : ds->Name();
                // A cause that already starts with "name: " is kept as it is, so the dataset is
                // not named twice. Example: dataset Orders and cause "Orders: key violation" stay
                // unchanged, while "key violation" becomes "Orders: key violation".
                const QString message = cause.startsWith(name + QStringLiteral(": "))
                                            ? cause
                                            : name + QStringLiteral(": ") + cause;
                HandleEventException(ds, dbCause ? EDatabaseError(message, dbCause->Kind(), ds,
                                                                  dbCause->NativeCode(),
                                                                  dbCause->NativeText())
                                                 : EDatabaseError(message, dekGeneral, ds));
            };
            try {
                if (ds->Active())
                    ds->CheckBrowseMode();
            } catch (const EDatabaseError& e) {
                LogDataSetError(ds, QStringLiteral("pending edit not posted"), e);
                report(e.Message(), &e);
            } catch (const Exception& e) {
                LogDataSetError(ds, QStringLiteral("pending edit not posted"), e);
                report(e.Message(), nullptr);
            } catch (const std::exception& e) {
                LogDataSetError(ds, QStringLiteral("pending edit not posted"), e);
                report(QString::fromUtf8(e.what()), nullptr);
            }
        }
    }
}

void TVynApp::FormCloseQuery(TObject* Sender, bool& CanClose)
{
    // The earlier handler runs first and may already refuse; then nothing is posted.
    if (FSavedCloseQuery.Assigned())
        FSavedCloseQuery(Sender, CanClose);
    auto* form = dynamic_cast<TCustomForm*>(Sender);
    if (!CanClose || !form)
        return;
    // The user asked to close: another user's change is theirs to resolve.
    const TPostOrigin user(poUser);
    for (TDataSet* ds : FormDataSets(form)) {
        // Only datasets in edit or insert state are posted, since a browsing dataset has nothing
        // pending.
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            continue;
        try {
            ds->CheckBrowseMode();
        } catch (const std::exception& e) {
            // The edit stays and so does the form: the user sees why and can mend it.
            CanClose = false;
            // The message counter is raised while the error shows, holding auto-refresh back;
            // returning at the first failure leaves the datasets after it unposted.
            BeginMessage();
            auto done = Finally([this] { EndMessage(); });
            HandleEventException(ds, e);
            return;
        }
    }
}

void TVynApp::DataModuleDestroy(TObject* Sender)
{
    // Every session dataset's pending edit is posted before the module's own OnDestroy runs.
    CheckBrowseModeAll();
    if (FSavedDataModuleDestroy.Assigned())
        FSavedDataModuleDestroy(Sender);
}

void InitVynApplication(bool OpenDataModules)
{
    TVynApp* app = VynApp();
    if (Screen) {
        // Assigned outright: any earlier active-form handler is replaced, not chained.
        Screen->OnActiveFormChange = TNotifyEvent(app, &TVynApp::ActiveFormChange);
        const TCloseQueryEvent closeQuery(app, &TVynApp::FormCloseQuery);
        // Without this check a repeated start-up would save the coordinator's own handler as its
        // predecessor, and the handler would then call itself.
        if (!(Screen->OnCloseQuery == closeQuery)) {
            app->FSavedCloseQuery = Screen->OnCloseQuery;
            Screen->OnCloseQuery = closeQuery;
        }
        const TLibraryStep automatic;
        if (OpenDataModules)
            for (int i = 0; i < Screen->DataModuleCount(); ++i) {
                TDataModule* module = Screen->DataModules(i);
                for (int j = 0; j < module->ComponentCount(); ++j) {
                    auto* ds = dynamic_cast<TDataSet*>(module->Components(j));
                    // Tag % 10 == 9 takes 9, 19 or 129, and skips 8 or 90.
                    if (!ds || ds->Tag() % 10 != 9)
                        continue;
                    try {
                        ds->Open();
                    } catch (const std::exception& e) {
                        // The failure is only logged: start-up goes on and no message box is
                        // shown.
                        LogDataSetError(ds, QStringLiteral("not opened"), e);
                    }
                }
            }
    } else {
        app->ShowMessage(QCoreApplication::translate("vyn::VynDB", "Screen dont initialize"));
    }
    if (Application) {
        if (Application->MainForm())
            OpenFormDataSets(Application->MainForm(), false);
        if (Screen && Screen->DataModuleCount() > 0) {
            // Only the last data module in Screen's list gets the hook.
            TDataModule* last = Screen->DataModules(Screen->DataModuleCount() - 1);
            const TNotifyEvent ours(app, &TVynApp::DataModuleDestroy);
            // A second start-up must not chain the coordinator's handler to itself.
            if (!(last->OnDestroy == ours)) {
                app->FSavedDataModuleDestroy = last->OnDestroy;
                last->OnDestroy = ours;
            }
        }
    }
}

// --- Record cloning --------------------------------------------------------------------------

void CloneRecord(TDataSet* DataSet)
{
    const TLibraryStep clone;
    // The cloner lives only for this call: Insert, and with it NewRecord, happen inside Clone, and
    // InsertCopy has restored the dataset's handler before the cloner is freed.
    auto cloner = std::make_unique<TRecordCloner>();
    cloner->Clone(DataSet);
}

bool TRecordCloner::IsCopyable(const TField* Field)
{
    return Field->CanModify() && !dynamic_cast<const TAutoIncField*>(Field);
}

void TRecordCloner::Clone(TDataSet* DataSet)
{
    auto values = std::make_unique<TStringList>();
    CopyValues(DataSet, values.get());
    InsertCopy(DataSet, values.get());
}

void TRecordCloner::CopyValues(TDataSet* DataSet, TStringList* List)
{
    // The dataset leaves edit state first, so the values come from the current record as stored; a
    // failed post raises here and nothing is cloned.
    DataSet->CheckBrowseMode();
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* field = DataSet->Fields(i);
        if (!IsCopyable(field))
            continue;
        if (field->IsBlob()) {
            auto stream = std::make_unique<TStringStream>();
            static_cast<TBlobField*>(field)->SaveToStream(stream.get());
            List->Add(BytesToEntry(stream->Memory()));
        } else if (field->IsNull()) {
            // A null value is saved as a null string, which EntryToBytes turns into empty bytes,
            // and NewRecord writes those back as SetData(nullptr).
            List->Add(QString());
        } else {
            // The buffer is as large as the field's DataSize, the width GetData fills.
            QByteArray buffer(field->DataSize(), '\0');
            field->GetData(buffer.data());
            List->Add(BytesToEntry(buffer));
        }
    }
}

void TRecordCloner::InsertCopy(TDataSet* DataSet, TStringList* List)
{
    // FValues points to the caller's list, which must outlive Insert; NewRecord reads it by
    // position.
    FValues = List;
    FSavedNewRecord = DataSet->OnNewRecord;
    DataSet->OnNewRecord = TDataSetNotifyEvent(this, &TRecordCloner::NewRecord);
    // Restored even if Insert throws, so the dataset never keeps a handler bound to this cloner.
    auto restore = Finally([this, DataSet] { DataSet->OnNewRecord = FSavedNewRecord; });
    DataSet->Insert();
}

void TRecordCloner::NewRecord(TDataSet* DataSet)
{
    // Counts copyable fields only, in field order, which is the order CopyValues wrote the entries
    // in.
    int index = 0;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* field = DataSet->Fields(i);
        if (!IsCopyable(field))
            continue;
        // A value the field refuses leaves it as the new record has it; the rest still go.
        auto advance = Finally([&index] { ++index; });
        // The index advances in Finally, so after a refused value each later field still reads its
        // own entry.
        try {
            const QByteArray bytes =
                index < FValues->Count() ? EntryToBytes(FValues->Strings(index)) : QByteArray();
            if (field->IsBlob()) {
                auto stream = std::make_unique<TStringStream>(bytes);
                static_cast<TBlobField*>(field)->LoadFromStream(stream.get());
            } else if (bytes.isEmpty()) {
                field->SetData(nullptr);
            } else {
                field->SetData(bytes.constData());
            }
        } catch (const Exception&) {
        } catch (const std::exception&) {
        }
    }
    // The dataset's own OnNewRecord runs after the copy, so whatever it sets overrides the copied
    // values.
    if (FSavedNewRecord.Assigned())
        FSavedNewRecord(DataSet);
}

} // namespace vyn
