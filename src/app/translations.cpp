#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool install(QCoreApplication *app, const QLocale &locale, const QString &name,
             const QString &folder)
{
    auto *translator = new QTranslator(app);
    if (translator->load(locale, name, QStringLiteral("_"), folder)) {
        app->installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

}  // namespace

bool install_translations(QCoreApplication *app, const QLocale &locale)
{
    // The resource sits in a static library: nothing else would pull it in.
    Q_INIT_RESOURCE(translations);
    if (!install(app, locale, QStringLiteral("scribolt"), QStringLiteral(":/translations")))
        return false;
    // Only with ours, so that the buttons speak the language of the rest.
    install(app, locale, QStringLiteral("qtbase"),
            QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    return true;
}
