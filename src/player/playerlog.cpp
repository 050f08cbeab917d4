/*
 * Defines the logging category that the header only declares.
 */
#include "player/playerlog.h"

// Info messages start disabled too, not just debug.
Q_LOGGING_CATEGORY(lcPlayer, "tamo.player", QtWarningMsg)
