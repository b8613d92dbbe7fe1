#pragma once

// The library's data-aware rich edit, and search and replace that walks through records.

#include "menus/VynPopup.h"
#include "platform/dbctrls/DBRichEdit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <cstdint>
#include <functional>

namespace vyn {

// The library's data-aware rich edit. SearchGlobal and RecordName are read by name by the
// search dialog: whether it offers the scopes that walk through records, and the word for one
// record in its captions.
class TVynDBRichEdit : public TDBRichEdit
{
    VYN_CLASS(TVynDBRichEdit, TDBRichEdit)
public:
    using TDBRichEdit::TDBRichEdit;

    bool SearchGlobal() const { return FSearchGlobal; }
    void SetSearchGlobal(bool Value) { FSearchGlobal = Value; }
    QString RecordName() const { return FRecordName; }
    void SetRecordName(const QString& Value) { FRecordName = Value; }

protected:
    // A character the field accepts starts the edit before the inherited handling (and the
    // control's OnKeyPress) sees it.
    void KeyPress(QChar& Key) override;
    void Loaded() override;

private:
    friend void BeginEditing(TVynDBRichEdit* Control);
    bool FSearchGlobal = false;
    QString FRecordName;
};

// Puts the control's dataset into edit mode without reloading the editor when the field has
// not changed: the editor keeps its content, caret, selection and formatting.
void BeginEditing(TVynDBRichEdit* Control);

// ---------------------------------------------------------------------------------------------
// Search and replace across records

// Where a search looks: the two walking scopes go on from record to record.
enum TSearchScope : std::uint8_t { ssGlobal, ssFromCurrent, ssOnlyCurrent, ssSelectedText };

// Searches the editor's plain text: the whole text, from the caret (after the selection with
// AfterSelection), or inside the selection (ssSelectedText). Selects and focuses the occurrence
// found and returns its position, or -1.
int FindInEditor(TDBRichEdit* Control, const QString& SearchText, TSearchTypes SearchTypes,
                 TSearchScope Scope, bool FromCursor, bool AfterSelection);

// FindInEditor, going on through the following records for the walking scopes (ssGlobal from
// the first record unless AfterSelection). Found: the dataset stays on that record. Not found,
// or stopped with Escape: back on the starting record; the not-found message is shown when
// ShowNotFound (never after Escape). A pending edit or insert is completed just before the walk
// first moves.
int FindInRecords(TDBRichEdit* Control, const QString& SearchText, TSearchTypes SearchTypes,
                  TSearchScope Scope, bool FromCursor, bool AfterSelection, bool ShowNotFound);

// Finds the next occurrence and replaces it, after asking when Prompt. Returns mrYes (replaced),
// mrNo (declined), mrAll (replaced; stop asking) or mrCancel (nothing replaced: not found,
// nothing the control may edit, the record changed under the occurrence, or the user's Cancel).
// The change stays pending in the record's edit.
int ReplaceInRecords(TDBRichEdit* Control, const QString& SearchText, const QString& ReplaceText,
                     TSearchTypes SearchTypes, TSearchScope Scope, bool FromCursor,
                     bool AfterSelection, bool ShowNotFound, bool Prompt);

// Milliseconds of a steady clock. A walk that has run for 500 ms of it shows the busy cursor and
// its progress and hears Escape; tests install a clock of their own (null: the real one).
using TSearchClock = std::function<std::int64_t()>;
void SetSearchClock(TSearchClock Clock);

// The progress indication of the walk that runs now (null when none shows); for tests.
class TProgressIndicator;
TProgressIndicator* SearchProgress();

enum TSearchAction : std::uint8_t { saFind, saReplace, saReplaceAll };

// The search and replace dialog. One shared instance keeps the boxes, their history, the
// options and the recorded choice from one use to the next; SearchNext repeats the choice.
class TRichEditSearch : public TForm
{
    VYN_CLASS(TRichEditSearch, TForm)
public:
    explicit TRichEditSearch(TComponent* AOwner);

    TButton* BtnFind = nullptr;
    TButton* BtnCancel = nullptr;
    TGroupBox* GroupBoxOptions = nullptr;
    TCheckBox* CheckBoxCase = nullptr;
    TCheckBox* CheckBoxWhole = nullptr;
    TComboBox* ComboBoxFind = nullptr;
    TGroupBox* GroupBoxScope = nullptr;
    TRadioButton* RadioButtonGlobal = nullptr;
    TRadioButton* RadioButtonFromCurrent = nullptr;
    TRadioButton* RadioButtonOnlyCurrent = nullptr;
    TRadioButton* RadioButtonSelected = nullptr;
    TGroupBox* GroupBoxOrigin = nullptr;
    TRadioButton* RadioButtonEntire = nullptr;
    TRadioButton* RadioButtonFromCursor = nullptr;
    TLabel* LabelFind = nullptr;
    TLabel* LabelReplace = nullptr;
    TComboBox* ComboBoxReplace = nullptr;
    TCheckBox* CheckBoxPrompt = nullptr;
    TButton* BtnReplace = nullptr;
    TButton* BtnReplaceAll = nullptr;

    // Shows the dialog for Control (offering replacing when Replace) and runs the action the
    // user chose.
    void Execute(bool Replace, TDBRichEdit* Control);
    // Repeats the recorded action after the current selection, without showing the dialog.
    void SearchNext(TDBRichEdit* Control);

    void BtnFindClick(TObject* Sender);
    void BtnReplaceClick(TObject* Sender);
    void BtnReplaceAllClick(TObject* Sender);
    void RadioButtonSelectedClick(TObject* Sender);

    // The recorded choice.
    TSearchAction Action() const { return FAction; }
    TSearchScope Scope() const { return FScope; }
    bool FromCursor() const { return FFromCursor; }
    TSearchTypes SearchTypes() const { return FSearchTypes; }
    bool Prompt() const { return FPrompt; }

private:
    void RunAction(TDBRichEdit* Control, bool FirstFromCursor, bool FirstAfterSelection);

    TSearchAction FAction = saFind;
    TSearchScope FScope = ssGlobal;
    bool FFromCursor = false;
    TSearchTypes FSearchTypes;
    bool FPrompt = false;
};

// The shared search dialog: null until first used, freed when the unit finalises.
extern TRichEditSearch* RichEditSearch;
// The shared search dialog, made (without owner) on first use.
TRichEditSearch* RichEditSearchDialog();

// The dialog's stored layout, compiled into the library.
QByteArray RichEditSearchLayout();

// ---------------------------------------------------------------------------------------------
// The rich edit's context menu

// The memo menu with the rich text commands above it: font, basic font, paragraph, search and
// replace, search next and print. Formatting is offered only where the control can edit its
// record, and applied only once its record is being edited.
class TPopupMenuVynDBRichEdit : public TPopupMenuVynDBMemo
{
    VYN_CLASS(TPopupMenuVynDBRichEdit, TPopupMenuVynDBMemo)
public:
    explicit TPopupMenuVynDBRichEdit(TComponent* AOwner);

protected:
    void EnableItems(int Offset) override;

private:
    // The control the commands act on, when it is a data-aware rich edit with a dataset.
    TDBRichEdit* Target() const;
    // Whether formatting may be changed now: the control can edit its record, and it is being
    // edited or the control starts the edit itself.
    bool FormattingAllowed(TDBRichEdit* Control) const;
    // Puts the record into edit mode where needed; true when the record is being edited.
    bool StartFormatting(TDBRichEdit* Control);
    void FontClick(TObject* Sender);
    void BasicFontClick(TObject* Sender);
    void ParagraphClick(TObject* Sender);
    void SearchClick(TObject* Sender);
    void SearchNextClick(TObject* Sender);
    void PrintClick(TObject* Sender);

    int FOwnItemCount = 0;
};

// The program's one rich edit menu, made with no owner on first use and freed when the unit
// finalises; a TVynDBRichEdit read from a stored form without a menu of its own carries it.
TPopupMenuVynDBRichEdit* RichEditPopupMenu();

} // namespace vyn
