/*
 * Sets and resets a stage's failure: fail stores the shown text, its cause and the kind;
 * clearError empties all three.
 */
#include "model/extraction.h"

namespace tambril {

void Extraction::fail(const QString &text, const QString &detail, ExtractFailure kind)
{
    extractError = text;
    extractErrorDetail = detail;
    extractFailure = kind;
}

void Extraction::clearError()
{
    extractError.clear();
    extractErrorDetail.clear();
    extractFailure = ExtractFailure::None;
}

} // namespace tambril
