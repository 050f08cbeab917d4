// tamo-dict: builds and reads back the encrypted code dictionaries of a package.
//   tamo-dict build <tamo.ini> <Char|Phrase> <input.txt> <output.db>
//   tamo-dict dump  <tamo.ini> <Char|Phrase> <db>
//   tamo-dict --version
// The input holds UTF-8 lines "text<TAB>code", one code per line; a text with several codes has several
// lines, and its codes are looked up in the order of those lines.
#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <filesystem>

namespace {
enum Exit { Ok = 0, Failed = 1, Usage = 2 };

int fail(const QString& message) {
    std::fprintf(stderr, "tamo-dict: %s\n", message.toLocal8Bit().constData());
    return Failed;
}

// Writes bytes to standard output; a failure (a full device, a closed pipe) is said and is the exit code.
int writeOut(const QByteArray& bytes) {
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    return written && std::fflush(stdout) == 0 ? Ok : fail(QStringLiteral("cannot write the output"));
}

int usage() {
    std::fprintf(stderr, "usage: tamo-dict build <tamo.ini> <Char|Phrase> <input.txt> <output.db>\n"
                         "       tamo-dict dump <tamo.ini> <Char|Phrase> <db>\n"
                         "       tamo-dict --version\n");
    return Usage;
}

// True when both paths name one existing file (through links, hard links or other spellings).
bool sameFile(const QString& a, const QString& b) {
    std::error_code ec;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()), ec) &&
           !ec;
}

// The files the tool reads must be regular files: a FIFO or a device would block or never end.
bool isRegular(const QString& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(path).toStdString()), ec) && !ec;
}

// Why a file the tool reads cannot be read ("" when it is a regular file or absent: the readers say that).
QString notRegular(const QString& path) {
    if (!QFileInfo::exists(path) || isRegular(path))
        return QString();
    return QStringLiteral("%1 is not a regular file (a FIFO, a device or a folder); give a file").arg(path);
}

int build(const QString& iniPath, const QString& table, const QString& inputPath, const QString& outputPath) {
    // Building replaces the output: over an input it would destroy the word list or the key.
    for (const QString& input : {iniPath, inputPath}) {
        if (sameFile(outputPath, input))
            return fail(QStringLiteral("the output %1 is the same file as the input %2; choose another output")
                            .arg(outputPath, input));
    }
    for (const QString& input : {iniPath, inputPath}) {
        if (const QString why = notRegular(input); !why.isEmpty())
            return fail(why);
    }
    // A read-only output is the user's choice to keep it: it is neither replaced nor given another mode.
    const QFileInfo output(outputPath);
    if (output.exists() && (!output.isFile() || !(output.permissions() & QFileDevice::WriteOwner)))
        return fail(QStringLiteral("the output %1 is %2; it is not replaced")
                        .arg(outputPath, output.isFile() ? QStringLiteral("read-only") : QStringLiteral("not a file")));
    // A failure is told as the library gives it: the file, then what is wrong with it.
    QString keyText;
    if (const Status key = DictionaryKeys::readKeyText(iniPath, keyText); !key)
        return fail(key.toString());
    QList<DictionaryFile::Entry> entries;
    if (const Status read = DictionaryFile::readEntries(inputPath, entries); !read)
        return fail(read.toString());
    const DictionaryKeys keys(keyText);
    if (const Status built = DictionaryFile::build(keys, table, entries, outputPath); !built)
        return fail(built.toString());
    std::fprintf(stderr, "tamo-dict: %lld rows written to %s\n", static_cast<long long>(entries.size()),
                 outputPath.toLocal8Bit().constData());
    return Ok;
}

int dump(const QString& iniPath, const QString& table, const QString& dbPath) {
    for (const QString& input : {iniPath, dbPath}) {
        if (const QString why = notRegular(input); !why.isEmpty())
            return fail(why);
    }
    QList<DictionaryFile::Entry> entries;
    if (const Status dumped = DictionaryFile::dump(iniPath, table, dbPath, entries); !dumped)
        return fail(dumped.toString());
    QByteArray out;
    for (const auto& entry : std::as_const(entries))
        out += entry.first.toUtf8() + '\t' + entry.second.toUtf8() + '\n';
    return writeOut(out);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 1)
        return usage();
    const QString command = args.at(0);
    if (command == QLatin1String("--version") && args.size() == 1)
        return writeOut("tamo-dict " TAMO_VERSION "\n");
    if (!((command == QLatin1String("build") && args.size() == 5) ||
          (command == QLatin1String("dump") && args.size() == 4)))
        return usage();
    if (!DictionaryKeys::initSodium())
        return fail(QStringLiteral("the cryptography library cannot be initialised"));
    const QString table = args.at(2);
    if (!DictionaryFile::isTableName(table))
        return fail(QStringLiteral("unknown table \"%1\": use Char or Phrase").arg(table));
    if (command == QLatin1String("build"))
        return build(args.at(1), table, args.at(3), args.at(4));
    return dump(args.at(1), table, args.at(3));
}
