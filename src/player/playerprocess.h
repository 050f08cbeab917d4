#pragma once
// The player's process-wide steps, for main() and test programs: the URL scheme the movies are
// served from, the web engine's switches that leave it without network, and a page kept warm so
// that the first movie starts sooner.
#include <QStringList>

namespace Player {
// Must run before the QApplication exists: registers the URL scheme movies are served from and
// cuts the web engine off from the network (closeNetwork).
void registerScheme();
// The Chromium switches that leave the web engine without any network, whatever a movie's
// script does: no request, WebRTC connection or name lookup reaches another host or a local
// listener.
QStringList networkSwitches();
// Adds networkSwitches() to the engine's switches; only effective before the engine starts.
void closeNetwork();
// Prepares a warm page now (after the QApplication exists), so the first movie starts sooner.
void warmUp();
// A spare page is ready and Ruffle compiled in it: the next player starts its movie at once.
bool isWarm();
} // namespace Player
