#pragma once
// succeeded(status, words): whether a Status of the content library is OK, with the sentence the user is
// told of it (content::describe) in words, so that a test can check what the user reads.
#include "content/contentwords.h"

#include <QString>

inline bool succeeded(const Status& status, QString& words) {
    words = content::describe(status);
    return status.isOk();
}
