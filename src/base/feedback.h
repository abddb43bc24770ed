// Progress and cancel of long work, carried together in one object: the work names its stage, says
// how far it went and asks, at points where it can stop, whether it is to go on; the front end
// shows the progress and may cancel. The desktop program shows a progress window with a Cancel
// button; the batch program has no Cancel (an interrupt ends it) and reports the stages itself.
#pragma once

#include <QString>
#include <atomic>

namespace tambril {

class Feedback {
public:
    virtual ~Feedback() = default;

    // Asks the work to stop at its next point where it can; may be called from any thread.
    void cancel();
    bool isCanceled() const { return canceled_.load(std::memory_order_relaxed); }

    // How far the work went when the work cannot say (a program run and waited for).
    static constexpr int kProgressUnknown = -1;

    // A stage begins, named as the core names it ("Get_Report"), at `percent` of the whole (0 to
    // 100, or kProgressUnknown): said in one report.
    void setStage(const QString &stage, int percent);
    const QString &stage() const { return stage_; }
    // How far the work went, 0 to 100.
    void setProgress(int percent);
    // 0 to 100, or kProgressUnknown.
    int progress() const { return progress_; }

    // A point where the work may stop: the front end shows where it is and takes a Cancel. True
    // while the work is to go on.
    bool keepGoing();

protected:
    // The front end's turn, at every stage, progress and keepGoing on the work's thread.
    virtual void reported() {}

private:
    std::atomic<bool> canceled_{false};
    QString stage_;
    int progress_ = 0;
};

// Thrown out of work that was canceled, where it cannot stop by returning; the work's driver
// catches it.
struct WorkCanceled {};

// The words a person reads for a stage the core names ("Get_Report" is "Reading report"); "" for
// the main window's own caption, which ends the work; a stage without words of its own as it is.
QString stageWords(const QString &stage);

} // namespace tambril
