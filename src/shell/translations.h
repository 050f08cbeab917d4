#pragma once
// The launcher speaks the user's language where it has a translation: its own texts from the
// translations compiled into the executable (":/i18n/tamo_<locale>.qm"), and Qt's own texts (the
// message box's buttons) from Qt's translation folder. Without a translation for the locale, every
// text stays as written in the code.
#include <QLocale>

namespace modMain {
// Installs the translators for locale into the application (needs the QCoreApplication). Returns
// true when the launcher's own translation was found.
bool installTranslations(const QLocale& locale = QLocale());
} // namespace modMain
