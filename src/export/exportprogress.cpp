#include "export/exportprogress.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

void StepProgress(ExportProgress& progress) {
    // The plans set Max above the number of steps; the clamp keeps a miscounted plan from overrunning the bar.
    progress.setValue(std::min(progress.Value() + 1, progress.Max()));
    progress.processEvents();
}

void RunPendingEvents() {
    constexpr qint64 FrameNs = 10'000'000;
    static QElapsedTimer sinceLastRun;
    if (sinceLastRun.isValid() && sinceLastRun.nsecsElapsed() < FrameNs)
        return;
    QCoreApplication::processEvents();
    sinceLastRun.start();
}
