#include "export/exportprogress.h"

#include <algorithm>

void StepProgress(ExportProgress& progress) {
    // The plans set Max above the number of steps; the clamp keeps a miscounted plan from overrunning the bar.
    progress.setValue(std::min(progress.Value() + 1, progress.Max()));
    progress.processEvents();
}
