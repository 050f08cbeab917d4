#pragma once
// The launcher's life cycle, home of namespace modMain in the shell: the start-up checks, finding
// the application context's folders and the orderly exit. The context's folders and the workspace
// operations are in services/appcontext.h, so the export core can reach them without widgets; the
// launcher's context object (export/launchercontext.h) holds them with the game data.
#include "services/appcontext.h"

#include <QString>

#include <functional>

namespace modMain {
// Returns only when no other copy runs for this user. Otherwise it asks the running copy to bring
// its window to the front (restored if minimised) and ends this process silently with exit code 0;
// when the running copy does not reply or cannot be reached, it says so (standard error and the
// exclamation message) and ends with exit code 1. Needs the QApplication; call it before anything
// else is shown.
void CheckPrevInstance();

// Returns only when the primary screen is at least width x height logical pixels. Otherwise it
// shows "This application required <width> x <height> or above screen resolution." with the
// critical icon and ends the process with exit code 1.
void CheckResolution(int width, int height);

// The folders of this run: AppPath (the folder of the executable, links resolved), ContentPath (the
// package's content root, services/contentroot.h), TempPath (the
// user's own temporary folder, the one CheckPrevInstance used) and WorkPath (TempPath + WorkName +
// '/'), each ending in '/'. When the user has no temporary folder at all, TempPath and WorkPath are
// empty: nothing is ever made in "/".
AppContext InitContext();

// Closes every top-level window with its usual close handling (deleting those that delete
// themselves on close), then ends the process with exit code 0; no further event is handled.
// Safe to call from any handler: a call made while one is already running returns at once, and
// the first call finishes the job.
void QuitApp();

// Runs work when the process ends through QuitApp, before it ends (in the order registered): what
// must be whole on disk then (the learning record) is closed there, since QuitApp runs no destructors.
void atQuit(std::function<void()> work);

// From now on, SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C) end the program through
// QuitApp on the window thread, like the exit button (a self-pipe read by a socket notifier: the
// handler itself only writes one byte). Needs the QApplication.
void QuitOnSignals();

// path with one '/' appended unless it already ends in one ("/" stays "/").
QString withTrailingSlash(const QString& path);
} // namespace modMain
