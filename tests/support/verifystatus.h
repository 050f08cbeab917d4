#pragma once
// QVERIFY_STATUS(expr): a Qt Test check that expr, which gives a Status, is OK; a failure shows the
// Status's words.
#include "services/status.h"

#include <QTest>

#define QVERIFY_STATUS(expr)                                                                                           \
    do {                                                                                                               \
        const Status verifiedStatus = (expr);                                                                          \
        QVERIFY2(verifiedStatus.isOk(), qPrintable(verifiedStatus.toString()));                                        \
    } while (false)
