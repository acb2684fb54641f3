#pragma once

// A text measurer whose characters and lines are as large as a test says: a text of a few
// characters then measures past what the design's 32-bit widths hold, without megabytes of text.

#include "platform/textmeasure/TextMeasure.h"

#include <QString>

namespace testsupport {

class HugeTextMeasurer : public platform::textmeasure::TextMeasurer {
public:
    double perCharacter = 0;
    double lineHeight = 0;
    double LineWidth(const platform::textmeasure::FontSpec&, const QString& line) const override
    {
        return perCharacter * double(line.size());
    }
    double LineHeight(const platform::textmeasure::FontSpec&) const override { return lineHeight; }
};

// Measures with the measurer while it lives; with the one before afterwards.
class MeasuringWith {
public:
    explicit MeasuringWith(const platform::textmeasure::TextMeasurer& measurer)
        : before_(&platform::textmeasure::CurrentTextMeasurer())
    {
        platform::textmeasure::SetTextMeasurer(&measurer);
    }
    ~MeasuringWith() { platform::textmeasure::SetTextMeasurer(before_); }
    MeasuringWith(const MeasuringWith&) = delete;
    MeasuringWith& operator=(const MeasuringWith&) = delete;

private:
    const platform::textmeasure::TextMeasurer* before_;
};

} // namespace testsupport
