#pragma once
#include "export/exportprogress.h"

#include <QList>

// Records the bar as an export drives it and notes any value above the maximum.
class RecordingProgress : public ExportProgress {
public:
    void setMax(double max) override {
        m_max = max;
        maxima << max;
    }
    double Max() const override { return m_max; }
    void setValue(double value) override {
        if (value > m_max)
            overran = true;
        m_value = value;
        values << value;
    }
    double Value() const override { return m_value; }
    void processEvents() override { ++eventRuns; }

    QList<double> maxima, values;
    int eventRuns = 0;
    bool overran = false;

private:
    double m_max = 0, m_value = 0;
};
