#pragma once
// The launcher speaks the user's language where it has a translation: its own texts from the
// translations compiled into the executable (":/i18n/tamo_<locale>.qm"), and Qt's own texts (the
// message box's buttons) from Qt's translation folder. Without a translation for the locale, every
// text stays as written in the code.
#include <QLocale>

class QTranslator;

namespace modMain {
// Loads into translator the launcher's own translation for locale (Taiwan: zh_TW; Hong Kong, Macau and any
// other Traditional Chinese locale: zh_HK). False when the locale has none: the texts stay as written. Needs
// no QCoreApplication, so the command line can speak the user's language before the application exists.
bool loadOwnTranslation(QTranslator& translator, const QLocale& locale = QLocale());
// Installs the translators for locale into the application (needs the QCoreApplication). Returns
// true when the launcher's own translation was found.
bool installTranslations(const QLocale& locale = QLocale());
} // namespace modMain
