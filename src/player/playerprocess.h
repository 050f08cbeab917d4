#pragma once
// The player's process-wide steps, for main() and test programs: the URL scheme the movies are
// served from, the web engine's switches (no network; only what a movie player needs), and a page
// kept warm so that the first movie starts sooner.
#include <QStringList>

namespace Player {
// Must run before the QApplication exists: registers the URL scheme movies are served from, sets
// the engine's switches (setEngineSwitches) and how memory goes back (setMemoryReturn).
void registerScheme();
// The launcher's Chromium switches, all in one place. They leave the web engine without any
// network, whatever a movie's script does (no request, WebRTC connection or name lookup reaches
// another host or a local listener), and keep the engine to what a movie player needs, in as few
// processes as it can.
QStringList engineSwitches();
// Adds engineSwitches() to QTWEBENGINE_CHROMIUM_FLAGS, after any given there; only effective
// before the engine starts.
void setEngineSwitches();
// Keeps the C library giving freed memory back to the system at once, in this process and in the web
// engine's helper processes started after it; only effective before the engine starts.
void setMemoryReturn();
// Prepares a warm page now (after the QApplication exists), so the first movie starts sooner.
void warmUp();
// A spare page is ready and Ruffle compiled in it: the next player starts its movie at once.
bool isWarm();
} // namespace Player
