#pragma once
// main() for the player tests: the web engine needs its scheme registered before the
// application exists, and (as root) its sandbox off.
#include "player/playerprocess.h"

#include <QApplication>
#include <QTest>

#define TAMO_PLAYER_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char** argv) {                                                                                  \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                                                   \
        Player::registerScheme();                                                                                      \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
