#include "content/dictionarykeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {
// Sub-key contexts: the cipher key and the index key must never be the same bytes.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "TamoDict";
constexpr quint64 kCipherSubkey = 1;
constexpr quint64 kIndexSubkey = 2;
} // namespace

DictionaryKeys::DictionaryKeys(const QString& keyText) {
    const QByteArray text = keyText.toUtf8();
    unsigned char master[crypto_kdf_KEYBYTES];
    crypto_generichash(master, sizeof master, reinterpret_cast<const unsigned char*>(text.constData()),
                       size_t(text.size()), nullptr, 0);
    crypto_kdf_derive_from_key(m_cipherKey, sizeof m_cipherKey, kCipherSubkey, kKdfContext, master);
    crypto_kdf_derive_from_key(m_indexKey, sizeof m_indexKey, kIndexSubkey, kKdfContext, master);
    sodium_memzero(master, sizeof master);
}

DictionaryKeys::~DictionaryKeys() {
    sodium_memzero(m_cipherKey, sizeof m_cipherKey);
    sodium_memzero(m_indexKey, sizeof m_indexKey);
}

bool DictionaryKeys::initSodium() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

Status DictionaryKeys::readKeyText(const QString& iniPath, QString& keyText) {
    if (!QFileInfo(iniPath).isFile())
        return Status::notFound(iniPath, QStringLiteral("The settings file does not exist."));
    QSettings settings(iniPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return Status::ioError(iniPath, QStringLiteral("The settings file cannot be read."));
    // An unquoted value holding commas comes back as a list; the key is the whole text.
    const QVariant value = settings.value(QStringLiteral("Dictionary/Key"));
    const QString text =
        value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
    if (text.isEmpty())
        return Status::invalid(iniPath, QStringLiteral("No dictionary key: set Key in the [Dictionary] group."));
    keyText = text;
    return {};
}

QByteArray DictionaryKeys::encrypt(const QByteArray& plain) const {
    constexpr qsizetype nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    QByteArray out(nonceBytes + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, nonceBytes);
    unsigned long long sealed = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + nonceBytes, &sealed,
                                               reinterpret_cast<const unsigned char*>(plain.constData()),
                                               size_t(plain.size()), nullptr, 0, nullptr, nonce, m_cipherKey);
    out.truncate(nonceBytes + qsizetype(sealed));
    return out;
}

bool DictionaryKeys::decrypt(const void* data, qsizetype size, QByteArray& plain) const {
    constexpr qsizetype nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    constexpr qsizetype tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    if (!data || size < nonceBytes + tagBytes)
        return false;
    const auto* nonce = static_cast<const unsigned char*>(data);
    plain.resize(size - nonceBytes - tagBytes);
    unsigned long long opened = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &opened, nullptr,
                                                   nonce + nonceBytes, size_t(size - nonceBytes), nullptr, 0, nonce,
                                                   m_cipherKey) != 0) {
        plain.clear();
        return false;
    }
    plain.truncate(qsizetype(opened));
    return true;
}

QByteArray DictionaryKeys::blindIndex(const QByteArray& plainUtf8) const {
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(plainUtf8.constData()), size_t(plainUtf8.size()),
                       m_indexKey, sizeof m_indexKey);
    return out;
}

QByteArray DictionaryKeys::checkValue() {
    return QByteArrayLiteral("Tamo code dictionary");
}
