/*
 * Loads one catalogue of Qt's base texts, such as qtbase_ru for "ru", and installs it in the
 * application.
 */
#include "kit/settings_ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvane {

bool installQtTranslations(std::string_view language)
{
    // Set only after a successful install, so a call that found no file can be followed by
    // another.
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    QString name = QStringLiteral("qtbase_") + QString::fromUtf8(language.data(), qsizetype(language.size()));
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace orvane
