#pragma once
// The progress seam of an export: the export window's bar implements it; tests record it.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void setMax(double max) = 0;
    virtual double Max() const = 0;
    virtual void setValue(double value) = 0;
    virtual double Value() const = 0;
    // Lets pending window events run (the bar repaints, other windows' timers fire).
    virtual void processEvents() = 0;
};

// Adds one to the bar's value, then lets pending events run.
void StepProgress(ExportProgress& progress);

// Runs the pending events of the application, at most once per frame (10 ms): the bar cannot show
// more often than that, and a game of thousands of small steps would otherwise spend longer in the
// event loop than in its work. What is skipped runs at the next step after the frame, or when the
// export returns to the event loop.
void RunPendingEvents();
