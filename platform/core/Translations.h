#pragma once

// The library in the user's language: installing its translations, and Qt's own, for a locale.
//
// Every text the library and the platform show is a source text of Qt's translation system,
// looked up each time it is shown, so translators an application installs itself are followed
// too. Nothing is loaded unless the application asks: without a call the texts stay English.

#include <QLocale>
#include <QStringList>

namespace vyn {

// Installs the library's translator for Locale's language and Qt's own (qtbase) beside it,
// replacing those of an earlier call. Returns false when the library has no translation for
// that language (its texts stay English) or there is no application object yet.
bool InstallTranslations(const QLocale& Locale);
// Removes what InstallTranslations installed: the English texts again.
void RemoveTranslations();
// The languages the library ships translations for, as QLocale names them ("de", "fr").
QStringList TranslationLanguages();

} // namespace vyn
