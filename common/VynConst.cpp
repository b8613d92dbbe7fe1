/*
 * Holds the library's text catalogue: a fixed table of built-in source texts indexed by TVynText,
 * and a per-process table of replacement texts. VynText looks at the replacement first and
 * otherwise translates the built-in text through QCoreApplication in the context "vyn::VynConst",
 * so an installed translator applies. SetVynText and ResetVynTexts write only the replacement
 * table. Every access goes through IndexOf, which rejects numbers outside the enum's range with
 * EListError.
 */
#include "common/VynConst.h"

#include "platform/core/Exception.h"

#include <QCoreApplication>

#include <array>

namespace vyn {

namespace {

// The built-in texts are the translations' source texts, in the context "vyn::VynConst".
struct Source
{
    const char* text;
    // Tells identical source texts apart, as the two "Paragraph" entries (dialog caption, menu
    // item) show; "" means none.
    const char* disambiguation;
};

// Entries stand in enum order: BuiltIn[i] is the text of the TVynText whose value is i, so a new
// enumerator needs its entry at the same place.
constexpr std::array<Source, VynTextCount> BuiltIn = {{
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Prompt on replace", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Scope", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Global", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Selected text", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "From", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Only for", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "current record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Origin", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "From cursor", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Entire scope", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Text '%s' not found", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Refresh data", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Paragraph", "dialog caption"),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Paragraph", "menu item"),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "First line", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Left indent", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Right indent", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Left", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Center", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Right", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Bullet", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Search", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Replace", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Replace All", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Text to find", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Replace with", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Options", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Whole words only", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Search / replace", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Search/replace next", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Copy", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Insert", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Select All", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Print", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "First record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Prior record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Next record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Last record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Insert record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Delete record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Edit record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Post edit", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Cancel edit", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Cancel", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Case sensitive", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Find", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Clone record", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Font", ""),
    QT_TRANSLATE_NOOP3("vyn::VynConst", "Basic font", ""),
}};

// Texts an application set in place of the built-in ones; a null string is none.
std::array<QString, VynTextCount>& Replaced()
{
    // A function-local static is built on first use, so it exists whenever SetVynText is first
    // called; every entry starts null, meaning nothing is replaced.
    static std::array<QString, VynTextCount> texts;
    return texts;
}

size_t IndexOf(TVynText Id)
{
    const int i = int(Id);
    // VynTextCount is 49 (BasicFont has value 48), so a TVynText cast from 49 or from -1 throws
    // here instead of reading past either array.
    if (i < 0 || i >= VynTextCount)
        throw EListError(QStringLiteral("No catalogue text with number %1").arg(i));
    return size_t(i);
}

} // namespace

QString VynText(TVynText Id)
{
    const size_t i = IndexOf(Id);
    // The test is for null, not empty: a replacement of "" still wins over the built-in text.
    if (!Replaced()[i].isNull())
        return Replaced()[i];
    // Translated at each call, so a translator installed after start-up is picked up; without one,
    // the source text comes back.
    return QCoreApplication::translate("vyn::VynConst", BuiltIn[i].text, BuiltIn[i].disambiguation);
}

void SetVynText(TVynText Id, const QString& Text)
{
    // An empty text is a text too; only a null one would fall back to the built-in text.
    Replaced()[IndexOf(Id)] = Text.isNull() ? QString(QLatin1String("")) : Text;
}

void ResetVynTexts()
{
    // A null in every slot sends every entry back to its translated built-in text.
    Replaced().fill(QString());
}

} // namespace vyn
