#include "app/commandline.h"

#include "shell/translations.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <cstdio>

#include <unistd.h>

namespace {
const char* const Context = "CommandLine";

// The command line answers before the application (and its installed translators) exists, so it reads the
// locale's translation itself: a Chinese locale of Hong Kong or Taiwan gets the Chinese texts.
QString tr(const char* text) {
    static QTranslator* const translator = [] {
        static QTranslator own;
        return modMain::loadOwnTranslation(own) ? &own : nullptr;
    }();
    if (QCoreApplication::instance())
        return QCoreApplication::translate(Context, text);
    const QString translated = translator ? translator->translate(Context, text) : QString();
    return translated.isEmpty() ? QString::fromUtf8(text) : translated;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString helpText(const QString& program) {
    return tr("Usage: %1 [--help | --version]\n"
              "Tamo, a Chinese typing-practice launcher: plays the package in the folder of its own\n"
              "executable (an opening movie, then picture screens and five typing games).\n"
              "\n"
              "  --help     show this text and exit\n"
              "  --version  show the version and exit\n"
              "\n"
              "Started without arguments, it needs a display of at least 1024 x 768 pixels. Each chosen\n"
              "game is exported into the folder jextemp of the user's temporary folder ($TMPDIR when set).\n")
        .arg(program);
}
} // namespace

namespace CommandLine {

int handle(int argc, char* argv[]) {
    if (argc <= 1)
        return -1;
    const QString program = QStringLiteral("tamo");
    const QByteArray arg(argv[1]);
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
        print(stdout, helpText(program));
        return 0;
    }
    if (argc == 2 && arg == "--version") {
        // The first line stays the same in every language, for scripts; the second names the program.
        print(stdout, QStringLiteral("tamo %1\n").arg(QStringLiteral(TAMO_VERSION)) +
                          tr("Tamo (中文打字樂園), a Chinese typing-practice launcher.\n"));
        return 0;
    }
    // Name the first argument that is not an option at all, else the one too many.
    QByteArray wrong(argv[2 <= argc - 1 ? 2 : 1]);
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a != "--help" && a != "-h" && a != "--version") {
            wrong = a;
            break;
        }
    }
    print(stderr, tr("%1: unexpected argument '%2' (try '%1 --help')\n").arg(program, QString::fromLocal8Bit(wrong)));
    return 2;
}

void allowRootWithoutSandbox() {
    if (::geteuid() != 0)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    print(stderr, tr("tamo: warning: running as root, so the web engine's sandbox is turned off\n"));
}

} // namespace CommandLine
