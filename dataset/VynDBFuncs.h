#pragma once

// Dataset functions: a component's datasets, a form's datasets opened by Tag, re-reading
// that keeps the record, and the hooks that make field editors.

#include "platform/db/AutoRefresh.h"
#include "platform/db/DB.h"
#include "platform/db/DataSet.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <vector>

namespace vyn {

class TComboBox;
class TComponent;
class TControl;
class TCustomForm;
class TDataSet;
class TField;
class TObject;

// The object that Component's published property Name refers to (a component reference, a
// string list or a nested object); null when the class publishes no such property, when it is
// empty, or when the property holds no object at all.
TObject* GetObjectProperty(TComponent* Component, const QString& Name);

// The datasets behind Component's published "DataSource" and "ListSource" properties; null
// where there is none.
void GetControlDataSets(TComponent* Component, TDataSet*& DataSet, TDataSet*& ListDataSet);

// The library's log, category "vyn.dataset": what its automatic steps drop and go on past (a
// dataset that would not open or re-read, an edit that would not post). Warnings are on by
// default; QT_LOGGING_RULES="vyn.dataset.warning=false" silences them.
Q_DECLARE_LOGGING_CATEGORY(VynDataSetLog)

// Writes a warning to VynDataSetLog: the dataset by name, what it reads (its table and
// database, or its query's first line), the step that failed and the error's reason.
void LogDataSetError(const TDataSet* DataSet, const QString& Step, const std::exception& Error);

// The datasets that the form's components use, in the order OpenFormDataSets works on them:
// those behind each component's "ListSource" and the lookup datasets of every dataset in
// front, those behind "DataSource" behind them, each once.
std::vector<TDataSet*> FormDataSets(TCustomForm* Form);

// Opens or re-reads the datasets that the form's components use, by their Tag codes (tens
// digit 8: left closed; 9: re-read when browsing); Force opens and re-reads them all. A null
// form means the active form. A dataset that fails is skipped (its error goes to
// VynDataSetLog) and the others are still handled.
void OpenFormDataSets(TCustomForm* Form, bool Force);

// Re-reads a dataset keeping its current record: a query is completed (CheckBrowseMode),
// closed, opened and returned to its bookmark; a table refreshes.
void RefreshDataSet(TDataSet* DataSet);

// Makes the bookmarked record current again, or a neighbour when it has gone (no "Record not
// found"). An empty bookmark does nothing. The bookmark stays the caller's.
void RestoreBookmark(TDataSet* DataSet, const TBookmark& Bookmark);

// What the library does on its own while it lives (a walk through records, a clone, the
// coordinator's automatic steps): a post that meets another user's change raises it as the
// error (no dialog), and no dataset is read again for another user's change meanwhile.
class TLibraryStep
{
public:
    TLibraryStep() = default;
    TLibraryStep(const TLibraryStep&) = delete;
    TLibraryStep& operator=(const TLibraryStep&) = delete;

private:
    TPostOrigin m_origin{poLibrary};
    TAutoRefresh::THold m_hold;
};

// Hook slots through which generic code obtains editors and display settings for a field
// without knowing the field classes that fill them. Empty until a unit installs a function.
using TCreateFieldComboHook = TComboBox* (*)(TComponent* Owner, TField* Field);
using TCreateFieldControlHook = TControl* (*)(TComponent* Owner, TField* Field);
using TSetupFieldHook = void (*)(TField* Field);
extern TCreateFieldComboHook CreateFieldComboHook;
extern TCreateFieldControlHook CreateFieldControlHook;
extern TSetupFieldHook SetupFieldHook;

} // namespace vyn
