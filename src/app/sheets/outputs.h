// The files a run writes (the DXF, its panel window file, the project database). Each is written
// to a temporary file beside its target and moved into place only when every one is complete: a
// failure or an interrupt leaves every target as it was.
#pragma once

#include <QString>
#include <vector>

namespace tambril::sheets {

class OutputSet {
public:
    OutputSet();
    OutputSet(const OutputSet &) = delete;
    OutputSet &operator=(const OutputSet &) = delete;
    // Removes what was not moved into place.
    ~OutputSet();

    // A new output: the temporary file to write it to, beside target (same folder, so that the
    // move is a rename), registered for removal on an interrupt.
    QString add(const QString &target);
    // The target of a temporary file of this set, or the path itself.
    QString targetOf(const QString &path) const;

    // Moves every output into place, all or none. Without force a target that exists (another run
    // may have written it since the run began) is refused and nothing is moved; with force the
    // old targets are kept aside until every move has succeeded, and put back when one fails.
    // "" when done, else what went wrong, naming the target.
    QString commit(bool force);

private:
    struct Output {
        QString target;
        QString temporary;
        QString keptAside; // the old target while the outputs move
        bool moved = false;
    };
    void discard();
    QString run_; // names this run's temporary files apart from another run's
    std::vector<Output> outputs_;
};

// Removes the temporary files that runs left beside target when they could not clean up (a run
// that crashed); the target itself and the lock that runs take in turn stay.
void removeLeftovers(const QString &target);

} // namespace tambril::sheets
