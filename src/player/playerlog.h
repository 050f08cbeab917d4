#pragma once
// The player's logging category, "tamo.player": warnings by default; QT_LOGGING_RULES
// "tamo.player.debug=true" adds every refused request, blocked load and the page's console.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
