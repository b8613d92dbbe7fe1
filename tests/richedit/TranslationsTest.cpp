// The library in German and French: what the user sees with the translations installed, what
// stays English without them, and the translation files' own rules.
#include "tests/richedit/SearchFixture.h"

#include "common/VynConst.h"
#include "menus/VynPopup.h"
#include "platform/core/Translations.h"
#include "platform/ui/Consts.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SaveDialog.h"
#include "platform/ui/StdCtrls.h"
#include "richedit/DiPara.h"
#include "richedit/DiReplace.h"

#include <QFile>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>

using namespace vyn;
using namespace vyn::test;

namespace {

// The languages a test runs in: "en" installs nothing.
const char* const Languages[] = {"en", "de", "fr"};

// Reads the caption of each item directly in the menu's item list, in order, and does not descend
// into item children. Callers only use contains(), so the order matters only in failure messages.
QStringList Captions(TPopupMenu* Menu)
{
    QStringList out;
    for (int i = 0; i < Menu->Items()->Count(); ++i)
        out << Menu->Items()->Items(i)->Caption();
    return out;
}

// Parameterized on one code from Languages. The translator is installed before the shared units
// are built and is removed after the base fixture has torn down, so the next language starts with
// nothing installed.
class Translated : public SearchTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // Before the units start, so the shared menus and dialogs are made in the language.
    void BeforeUnitsStart() override
    {
        // English is the source text, so "en" installs nothing and checks what the user sees
        // without translations. ASSERT stops this test if the translations for the locale cannot
        // be installed.
        if (QLatin1String(GetParam()) != QLatin1String("en")) {
            ASSERT_TRUE(InstallTranslations(QLocale(QString::fromLatin1(GetParam()))));
        }
    }
    void TearDown() override
    {
        // The base fixture goes first; the translations are removed only after its forms and data
        // are gone.
        SearchTest::TearDown();
        RemoveTranslations();
    }
    // The expected text in the test's language: {English, German, French}.
    static QString In(const std::array<const char*, 3>& texts)
    {
        // Finds the position of the running parameter in Languages and returns the text at that
        // position. For example, "fr" is at index 2, so the French text is returned. The literals
        // are decoded as UTF-8 so that "ö" or "é" compare correctly. An unknown code yields an
        // empty QString.
        for (size_t i = 0; i < 3; ++i)
            if (QLatin1String(Languages[i]) == QLatin1String(GetParam()))
                return QString::fromUtf8(texts[i]);
        return QString();
    }
};

} // namespace

TEST_P(Translated, TheLibraryShowsItsTextsInTheInstalledLanguage)
{
    // The shared search dialog was built after the translator was installed, so its captions are
    // already in the test's language.
    TRichEditSearch* search = RichEditSearchDialog();
    EXPECT_EQ(search->LabelFind->Caption(), In({"Text to find", "Suchen nach", "Rechercher"}));
    EXPECT_EQ(search->RadioButtonEntire->Caption(),
              In({"Entire scope", "Gesamter Bereich", "Toute la portée"}));
    EXPECT_EQ(search->CheckBoxWhole->Caption(),
              In({"Whole words only", "Nur ganze Wörter", "Mots complets"}));

    // Each failure message joins every caption with '|', so a mismatch shows the whole menu as
    // translated.
    const QStringList rich = Captions(RichEditPopupMenu());
    EXPECT_TRUE(rich.contains(In({"Copy", "Kopieren", "Copier"}))) << rich.join('|').toStdString();
    EXPECT_TRUE(rich.contains(In({"Select All", "Alles auswählen", "Tout sélectionner"})))
        << rich.join('|').toStdString();
    EXPECT_TRUE(rich.contains(In({"Paragraph", "Absatz", "Paragraphe"})))
        << rich.join('|').toStdString();

    const QStringList records = Captions(FieldControlsPopupMenu());
    EXPECT_TRUE(
        records.contains(In({"First record", "Erster Datensatz", "Premier enregistrement"})))
        << records.join('|').toStdString();
    EXPECT_TRUE(
        records.contains(In({"Delete record", "Datensatz löschen", "Supprimer l'enregistrement"})))
        << records.join('|').toStdString();

    // Platform texts are looked up when asked for, not stored in forms, so they follow the
    // installed language as well.
    EXPECT_EQ(PlatformText(TPlatformText::DeleteRecordQuestion),
              In({"Delete record?", "Datensatz löschen?", "Supprimer l'enregistrement ?"}));
    EXPECT_EQ(PlatformText(TPlatformText::MsgDlgCancel), In({"Cancel", "Abbrechen", "Annuler"}));
    // A shortcut is spelled through the translations too: German names the Ctrl key "Strg", while
    // French keeps "Ctrl".
    EXPECT_EQ(ShortCutToText(scCtrl | 'S'), In({"Ctrl+S", "Strg+S", "Ctrl+S"}));
    // A key violation as the user reads it; code tells it by its kind.
    table->AddIndex(QStringLiteral("OneName"), QStringLiteral("Name"), {ixUnique});
    // The unique index on Name should make Post throw. Reaching ADD_FAILURE means the record was
    // stored.
    table->Append();
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ann"));
    try {
        table->Post();
        ADD_FAILURE() << "posted";
    } catch (const EDatabaseError& e) {
        // Code tests the kind, which is the same in every language. Only the message text is
        // compared against the translation, including the table name 'People'.
        EXPECT_EQ(e.Kind(), dekKeyViolation);
        EXPECT_TRUE(e.Message().contains(
            In({"Key violation: table 'People", "Schlüsselverletzung: Die Tabelle 'People",
                "Violation de clé : la table 'People"})))
            << e.Message().toStdString();
    }
    // Discards the refused insert so the table leaves insert state before the next steps and
    // teardown.
    table->Cancel();
    // A text the application set itself wins over every translation.
    SetVynText(TVynText::Find, QStringLiteral("Look"));
    // A text the application set explicitly overrides the translation until ResetVynTexts drops
    // it. After the reset, the translated default "Suchen" or "Rechercher" comes back.
    EXPECT_EQ(VynText(TVynText::Find), QStringLiteral("Look"));
    ResetVynTexts();
    EXPECT_EQ(VynText(TVynText::Find), In({"Find", "Suchen", "Rechercher"}));
}

namespace {

// Every caption of a form's labels, buttons, check boxes, radio buttons and group boxes,
// measured with the font it is drawn in, fits its control, and every control its parent.
void ExpectCaptionsFit(TCustomForm* Form)
{
    // Every failure below is labelled with the form's class, so one helper call per form is enough
    // to tell forms apart.
    SCOPED_TRACE(Form->ClassName().toStdString());
    int checked = 0;
    // Walks every component the form owns and skips non-controls and controls that have no widget
    // yet, since there is no font to measure them with.
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Form->Components(i));
        if (!control || !control->Widget())
            continue;
        QString caption;
        // The room for the caption is the control's width minus a fixed allowance per kind. For
        // example, a 100-pixel check box leaves 80 pixels, and a 100-pixel button leaves 92.
        int room = control->Width();
        // What a control draws beside its caption: a box, a frame, a button's edges.
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            caption = label->Caption();
        } else if (auto* check = dynamic_cast<TCheckBox*>(control)) {
            caption = check->Caption();
            room -= 20;
        } else if (auto* radio = dynamic_cast<TRadioButton*>(control)) {
            caption = radio->Caption();
            room -= 20;
        } else if (auto* button = dynamic_cast<TButton*>(control)) {
            caption = button->Caption();
            room -= 8;
        } else if (auto* group = dynamic_cast<TGroupBox*>(control)) {
            caption = group->Caption();
            room -= 16;
        } else {
            continue;
        }
        // Drops each accelerator marker but keeps a literal '&'. In "A && B" the first '&' is
        // followed by '&' and stays, while the second is removed, giving "A & B".
        caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        // Empty and hidden captions are not counted, so they cannot help reach the minimum below.
        if (caption.isEmpty() || !control->Visible())
            continue;
        ++checked;
        // Measured with the widget's own font, so a translated word that is wider than the English
        // one shows up here.
        const int width = QFontMetrics(control->Widget()->font()).horizontalAdvance(caption);
        EXPECT_LE(width, room) << control->Name().toStdString() << ": " << caption.toStdString();
        // Independently of the text, the control's right edge must lie within its parent's client
        // area.
        if (TWinControl* parent = control->Parent()) {
            EXPECT_LE(control->Left() + control->Width(), parent->ClientWidth())
                << control->Name().toStdString();
        }
    }
    // At least three captions must have been measured. Otherwise a form whose widgets were never
    // built would pass without checking anything.
    EXPECT_GT(checked, 2);
}

} // namespace

TEST_P(Translated, EveryCaptionOfTheLibrarysFormsFits)
{
    // Gives the edit some content before the search dialog is shown.
    SetTexts({"Ann", "Bob", "Cid"});
    // The search dialog words its scope for the control it searches when it is shown.
    driver->Then([](TCustomForm* f) {
        ExpectCaptionsFit(f);
        return mrCancel;
    });
    RichEditSearchDialog()->Execute(true, edit);
    // The driver must have met only the form it was scripted for.
    EXPECT_TRUE(driver->Unexpected().isEmpty());
    // The dialogs the library makes when they are needed.
    std::unique_ptr<TDialReplace> replace(new TDialReplace(nullptr));
    ExpectCaptionsFit(replace.get());
    std::unique_ptr<TDialParagraph> paragraph(new TDialParagraph(nullptr));
    ExpectCaptionsFit(paragraph.get());
    std::unique_ptr<TFontDialogForm> font(new TFontDialogForm(nullptr));
    ExpectCaptionsFit(font.get());
    // The save dialog sizes itself from its captions as it is shown.
    TSaveDialog save(nullptr);
    // The save dialog lays itself out while it is shown. Beyond the caption check, every control
    // of any kind must end within the form's client width.
    driver->Then([](TCustomForm* f) {
        ExpectCaptionsFit(f);
        for (int i = 0; i < f->ComponentCount(); ++i) {
            if (auto* c = dynamic_cast<TControl*>(f->Components(i))) {
                EXPECT_LE(c->Left() + c->Width(), f->ClientWidth()) << c->Name().toStdString();
            }
        }
        return mrCancel;
    });
    // Execute returns false because the callback cancelled the dialog.
    EXPECT_FALSE(save.Execute());
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

// Pictures of the search dialog and of the rich edit's menu as the user sees them, in each
// language, written beside the tests.
TEST_P(Translated, PicturesOfTheSearchDialogAndTheMenu)
{
    // Gives the edit text to show behind the search dialog, and a language tag for the file names.
    SetTexts({"Ann", "Bob", "Cid"});
    const QString language = QString::fromLatin1(GetParam());
    // The real menu: no popup driver, so it opens as a Qt menu; it is pictured and closed.
    edit->SetPopupMenu(RichEditPopupMenu());
    Show();
    edit->SetFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    bool pictured = false;
    // The zero-delay timer is queued before the key press. It runs from the event processing that
    // follows, while the menu is the active popup, then grabs the menu and closes it. If no popup
    // is active, pictured stays false and the expectation fails.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            pictured = menu->grab().toImage().save(
                OutputPath(QStringLiteral("RichEditMenu-%1.png").arg(language)));
            menu->close();
        }
    });
    // Key_Menu asks the focused editor for its context menu.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
    EXPECT_TRUE(pictured);

    driver->Then([&](TCustomForm* f) {
        auto* s = static_cast<TRichEditSearch*>(f);
        // Types a search word so the picture shows a filled-in dialog. processEvents lets the
        // widget repaint before the grab.
        s->ComboBoxFind->SetText(QStringLiteral("cat"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(s->Widget()->grab().toImage().save(
            OutputPath(QStringLiteral("SearchDialog-%1.png").arg(language))));
        return mrCancel;
    });
    RichEditSearchDialog()->Execute(true, edit);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

// The parameter itself becomes the test name suffix, so the runs read as
// Languages/Translated.X/en, /de and /fr.
INSTANTIATE_TEST_SUITE_P(Languages, Translated, ::testing::ValuesIn(Languages),
                         [](const auto& info) { return std::string(info.param); });

// ---------------------------------------------------------------------------------------------
// The translation files

namespace {

// One message from a .ts file, with the context it was read in. finished becomes false when the
// translation element carries any type attribute.
struct Entry
{
    QString context, source, comment, translation;
    bool finished = true;
};

// Streams through the XML without building a tree. A name element sets the context for the
// messages that follow. Each message element starts a fresh Entry, source and comment fill it, and
// the translation element completes it and appends it. This relies on translation coming last in
// each message, as in Qt's .ts format. A file that fails to open is reported, and the loop then
// reads nothing.
std::vector<Entry> ReadTs(const QString& Path)
{
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Path.toStdString();
    std::vector<Entry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry e;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            e = Entry{context, {}, {}, {}, true};
        } else if (xml.name() == u"source") {
            e.source = xml.readElementText();
        } else if (xml.name() == u"comment") {
            e.comment = xml.readElementText();
        } else if (xml.name() == u"translation") {
            e.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            e.translation = xml.readElementText();
            entries.push_back(e);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

// Builds the path from the build-time directory, so "de" becomes <dir>/vyn_de.ts.
QString TsFile(const char* Language)
{
    return QStringLiteral(VYN_TRANSLATIONS_DIR "/vyn_%1.ts").arg(QLatin1String(Language));
}

// Collects each %<number>, %s and %d and sorts them, so that reordered arguments still compare
// equal. For example, "%2 of %1" and "%1 von %2" both give ["%1", "%2"]. Duplicates are kept, so a
// dropped or doubled placeholder changes the list.
QStringList Placeholders(const QString& Text)
{
    static const QRegularExpression re(QStringLiteral("%(\\d+|s|d)"));
    QStringList out;
    for (auto m = re.globalMatch(Text); m.hasNext();)
        out << m.next().captured(0);
    out.sort();
    return out;
}

// The accelerator letter of a caption, lower case; empty without one. "&&" is a plain '&'.
QString Accelerator(const QString& Text, int* Count)
{
    static const QRegularExpression re(QStringLiteral("&(?!&)(.)"));
    QString text = Text;
    // A literal "&&" is replaced first so that neither of its characters is taken for a marker.
    // "Save && E&xit" therefore yields one accelerator, "x".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    QString letter;
    *Count = 0;
    // Every remaining '&' that has a character after it counts. The returned letter is the last
    // one found, so with two markers only the count is meaningful.
    for (auto m = re.globalMatch(text); m.hasNext();) {
        ++*Count;
        letter = m.next().captured(1).toLower();
    }
    return letter;
}

} // namespace

TEST(TranslationFiles, EveryEntryKeepsItsPlaceholdersAndOneAccelerator)
{
    for (const char* language : {"de", "fr"}) {
        SCOPED_TRACE(language);
        const std::vector<Entry> entries = ReadTs(TsFile(language));
        // More than 100 entries guards against reading a wrong or empty file, which would
        // otherwise pass every check in the loop.
        ASSERT_GT(entries.size(), 100u);
        // Captions shown together in one dialog or menu: their accelerators differ.
        std::map<QString, std::map<QString, QString>> groups;
        // Groups captions that the user sees side by side. Platform entries are split by wording
        // into the save dialog, the post-conflict dialog and the message box. Every other context
        // is its own group.
        auto groupOf = [](const Entry& e) -> QString {
            if (e.context == u"vyn::Platform") {
                if (e.source.startsWith(u"File") || e.source == u"&Save")
                    return QStringLiteral("save dialog");
                if (e.source.contains(u"mine") || e.source.contains(u"theirs") ||
                    e.source == u"&Back to editing")
                    return QStringLiteral("post conflict dialog");
                return QStringLiteral("message box");
            }
            return e.context;
        };
        for (const Entry& e : entries) {
            const std::string what = (e.context + QLatin1String(": ") + e.source).toStdString();
            // An entry still marked with a type, or one left without a translation, fails here.
            EXPECT_TRUE(e.finished && !e.translation.isEmpty()) << what;
            EXPECT_EQ(Placeholders(e.translation), Placeholders(e.source)) << what;
            int sourceCount = 0, count = 0;
            Accelerator(e.source, &sourceCount);
            const QString letter = Accelerator(e.translation, &count);
            // The translation must have exactly as many accelerators as the source: none stays
            // none, and one stays one.
            EXPECT_EQ(count, sourceCount) << what << " -> " << e.translation.toStdString();
            // Only single-accelerator entries take part in the clash check. seen maps each letter
            // to the source that first took it in the group, so a second entry with the same
            // letter names the first.
            if (count == 1) {
                // The letter must be a letter or digit, not a space or punctuation mark that
                // follows a stray '&'.
                EXPECT_TRUE(letter.at(0).isLetterOrNumber()) << what;
                auto& seen = groups[groupOf(e)];
                EXPECT_FALSE(seen.count(letter)) << what << " shares '" << letter.toStdString()
                                                 << "' with " << seen[letter].toStdString();
                seen[letter] = e.source;
            }
        }
    }
}

TEST(TranslationFiles, CommonTermsAreQtsOwn)
{
    // Our entry and Qt's, compared without accelerators and colons.
    struct Term
    {
        const char* context;
        const char* source;
        const char* qtContext;
        const char* qtSource;
    };
    const Term terms[] = {
        {"vyn::Platform", "OK", "QPlatformTheme", "OK"},
        {"vyn::Platform", "Cancel", "QPlatformTheme", "Cancel"},
        {"vyn::Platform", "&Yes", "QPlatformTheme", "&Yes"},
        {"vyn::Platform", "&No", "QPlatformTheme", "&No"},
        {"vyn::Platform", "&Retry", "QPlatformTheme", "Retry"},
        {"vyn::Platform", "&Ignore", "QPlatformTheme", "Ignore"},
        {"vyn::Platform", "N&o to All", "QPlatformTheme", "N&o to All"},
        {"vyn::Platform", "Yes to &All", "QPlatformTheme", "Yes to &All"},
        {"vyn::Platform", "Save As", "QFileDialog", "Save As"},
        {"vyn::Platform", "File &name:", "QFileDialog", "File &name:"},
        {"vyn::Platform", "&Save", "QFileDialog", "&Save"},
        {"vyn::TFontDialog", "OK", "QPlatformTheme", "OK"},
        {"vyn::TFontDialog", "Cancel", "QPlatformTheme", "Cancel"},
        {"vyn::TFontDialog", "&Font:", "QFontDialog", "&Font"},
        {"vyn::TFontDialog", "&Size:", "QFontDialog", "&Size"},
        {"vyn::TFontDialog", "&Underline", "QFontDialog", "&Underline"},
        {"vyn::TFontDialog", "Stri&keout", "QFontDialog", "Stri&keout"},
        {"vyn::VynConst", "Cancel", "QPlatformTheme", "Cancel"},
        {"vyn::Menus", "Del", "QShortcut", "Del"},
        {"vyn::Menus", "Ins", "QShortcut", "Ins"},
        {"vyn::Menus", "Esc", "QShortcut", "Esc"},
        {"vyn::Menus", "Home", "QShortcut", "Home"},
        {"vyn::Menus", "Ctrl+", "QShortcut", "Ctrl"},
        {"vyn::Menus", "Shift+", "QShortcut", "Shift"},
    };
    // Normalises both sides before comparing. "&Font:" becomes "Font", which matches Qt's "&Font",
    // and "Ctrl+" becomes "Ctrl".
    auto plain = [](QString s) {
        s.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        s.remove(QLatin1Char('+'));
        s.remove(QLatin1Char(':'));
        return s.trimmed();
    };
    for (const char* language : {"de", "fr"}) {
        SCOPED_TRACE(language);
        // Loads qtbase_<language> from Qt's installed translations directory. The ASSERT stops the
        // language when those files are not installed.
        QTranslator qt;
        ASSERT_TRUE(qt.load(QLocale(QString::fromLatin1(language)), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            << "Debian's qt6-translations-l10n";
        // Indexed by context and source. If the same pair appears twice, the later translation
        // wins.
        std::map<std::pair<QString, QString>, QString> ours;
        for (const Entry& e : ReadTs(TsFile(language)))
            ours[{e.context, e.source}] = e.translation;
        for (const Term& t : terms) {
            const auto it =
                ours.find({QString::fromLatin1(t.context), QString::fromLatin1(t.source)});
            // Each listed term must exist in our file, otherwise the comparison has nothing to
            // check.
            ASSERT_NE(it, ours.end()) << t.context << ": " << t.source;
            const QString theirs = qt.translate(t.qtContext, t.qtSource);
            // QTranslator returns an empty string when it has no entry for the context and source,
            // which would make the comparison meaningless.
            ASSERT_FALSE(theirs.isEmpty()) << t.qtContext << ": " << t.qtSource;
            EXPECT_EQ(plain(it->second), plain(theirs)) << t.context << ": " << t.source;
        }
    }
}
