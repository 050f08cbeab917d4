#include "shell/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
bool isTraditionalChinese(const QLocale& locale) {
    return locale.language() == QLocale::Chinese && locale.script() == QLocale::TraditionalChineseScript;
}

// Installs translator when it loaded; otherwise it goes.
bool install(QTranslator* translator, bool loaded) {
    if (loaded && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}
} // namespace

namespace modMain {
bool loadOwnTranslation(QTranslator& translator, const QLocale& locale) {
    const QString own = QStringLiteral(":/i18n");
    // Taiwan has its own wording; Hong Kong, Macau and other Traditional Chinese locales read the
    // Hong Kong texts.
    return isTraditionalChinese(locale)
               ? translator.load(locale.territory() == QLocale::Taiwan ? QStringLiteral("tamo_zh_TW")
                                                                       : QStringLiteral("tamo_zh_HK"),
                                 own)
               : translator.load(locale, QStringLiteral("tamo"), QStringLiteral("_"), own);
}

bool installTranslations(const QLocale& locale) {
    auto* ours = new QTranslator(qApp);
    const bool found = loadOwnTranslation(*ours, locale);
    if (!install(ours, found))
        return false;

    // Qt's texts only with our own, so that a message box never mixes two languages. Qt ships
    // Traditional Chinese once, as zh_TW, which reads as well in Hong Kong.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* qt = new QTranslator(qApp);
    const bool qtFound = isTraditionalChinese(locale)
                             ? qt->load(QStringLiteral("qtbase_zh_TW"), qtFolder)
                             : qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), qtFolder);
    install(qt, qtFound);
    return true;
}
} // namespace modMain
