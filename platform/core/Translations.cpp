/*
 * Installs the library's embedded translation catalogue and Qt's own qtbase translator for a
 * locale, keeping both translators and the catalogue bytes in one function-local record.
 * InstallTranslations always calls RemoveTranslations first, so each call replaces the translators
 * of the one before. TranslationLanguages reads the same catalogue table, so it lists exactly the
 * languages that can install.
 */
#include "platform/core/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace vyn {

// The compiled catalogues, embedded at build time (cmake/Translations.cmake).
QByteArray VynTranslation_de();
QByteArray VynTranslation_fr();

namespace {

struct Catalogue
{
    const char* language;
    QByteArray (*data)();
};

// Each language is listed once; InstallTranslations takes the first entry whose language matches
// and stops there.
constexpr Catalogue Catalogues[] = {{"de", &VynTranslation_de}, {"fr", &VynTranslation_fr}};

struct Installed
{
    std::unique_ptr<QTranslator> library;
    std::unique_ptr<QTranslator> qt;
    // A translator loaded from memory reads it for as long as it lives.
    QByteArray data;
};

Installed& Current()
{
    static Installed installed;
    return installed;
}

} // namespace

void RemoveTranslations()
{
    Installed& now = Current();
    // Translators are taken off the application only while it exists; the owned objects are freed
    // and the bytes dropped either way.
    for (auto* t : {now.library.get(), now.qt.get()})
        if (t && QCoreApplication::instance())
            QCoreApplication::removeTranslator(t);
    now.library.reset();
    now.qt.reset();
    now.data.clear();
}

bool InstallTranslations(const QLocale& Locale)
{
    RemoveTranslations();
    if (!QCoreApplication::instance())
        return false;
    const QString language = QLocale::languageToCode(Locale.language());
    Installed& now = Current();
    for (const Catalogue& c : Catalogues) {
        if (language != QLatin1String(c.language))
            continue;
        auto library = std::make_unique<QTranslator>();
        QByteArray data = c.data();
        // A catalogue that does not load returns false at once, and Qt's translator is then not
        // tried either.
        if (!library->load(reinterpret_cast<const uchar*>(data.constData()), int(data.size())))
            return false;
        // The bytes are kept only after a successful load, for as long as the translator that
        // reads them.
        now.data = data;
        now.library = std::move(library);
        QCoreApplication::installTranslator(now.library.get());
        break;
    }
    auto qt = std::make_unique<QTranslator>();
    // Qt's translator is optional: a locale without a qtbase file simply goes without it, and the
    // result reports only the library's catalogue.
    if (qt->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        now.qt = std::move(qt);
        QCoreApplication::installTranslator(now.qt.get());
    }
    return now.library != nullptr;
}

QStringList TranslationLanguages()
{
    QStringList languages;
    for (const Catalogue& c : Catalogues)
        languages << QLatin1String(c.language);
    return languages;
}

} // namespace vyn
