#pragma once
// The player's process-wide steps, for main() and test programs: the URL scheme the movies are
// served from, and a page kept warm so that the first movie starts sooner.
namespace Player {
// Must run before the QApplication exists: registers the URL scheme movies are served from.
void registerScheme();
// Prepares a warm page now (after the QApplication exists), so the first movie starts sooner.
void warmUp();
// A spare page is ready and Ruffle compiled in it: the next player starts its movie at once.
bool isWarm();
} // namespace Player
