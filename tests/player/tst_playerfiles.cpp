#include "playertestmain.h"
class A : public QObject { Q_OBJECT };
TAMO_PLAYER_TEST_MAIN(A)
#include "tst_playerfiles.moc"
