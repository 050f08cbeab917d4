#pragma once
// DictionaryKeys: the two keys of an encrypted code dictionary, both derived from one key text (the
// setting Key in the [Dictionary] group of tamo.ini). The cipher key seals every Text and Code value with
// XChaCha20-Poly1305 (a random nonce per value, stored as nonce + ciphertext); the index key makes the
// blind index, a keyed hash of the text by which a lookup finds its rows without decrypting the table.
#include "services/status.h"

#include <QByteArray>
#include <QString>
#include <sodium.h>

class DictionaryKeys {
public:
    // Derives both keys from keyText (not empty). libsodium must be initialised (initSodium()).
    explicit DictionaryKeys(const QString& keyText);
    ~DictionaryKeys();
    DictionaryKeys(const DictionaryKeys&) = delete;
    DictionaryKeys& operator=(const DictionaryKeys&) = delete;

    // Initialises libsodium once; false when it cannot be used.
    static bool initSodium();
    // Reads the key text from the [Dictionary] group of the INI file at iniPath. The failure names the file
    // when it or the key is missing or the key is empty.
    static Status readKeyText(const QString& iniPath, QString& keyText);

    QByteArray encrypt(const QByteArray& plain) const;
    // False when data was not sealed with this cipher key (wrong key, damaged or foreign value).
    bool decrypt(const void* data, qsizetype size, QByteArray& plain) const;
    // The blind index of a text's UTF-8 bytes: 32 bytes, the same for the same text and key.
    QByteArray blindIndex(const QByteArray& plainUtf8) const;

    // The plain value sealed in the meta table of every dictionary, to tell a wrong key at connect time.
    static QByteArray checkValue();

private:
    unsigned char m_cipherKey[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    unsigned char m_indexKey[crypto_generichash_KEYBYTES];
};
