#include "drawing/dwgFile.h"

#include "drawing/plotOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace tambril::drawing {

namespace {

// The process groups of the converters running now, for endDwgConversions: plain atomics, so that a
// signal handler may read them.
constexpr int kMostConversions = 64;
std::atomic<pid_t> runningGroups[kMostConversions];

void enrol(pid_t group)
{
    for (auto &slot : runningGroups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
}

void release(pid_t group)
{
    for (auto &slot : runningGroups) {
        pid_t held = group;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}

void endGroup(pid_t group)
{
    if (group <= 0)
        return;
    ::kill(-group, SIGKILL);
    ::kill(group, SIGKILL); // in case the child had not made its group yet
}

// The stages the converter names on its standard error, with the share of the whole open each
// has reached when it begins.
struct Stage {
    const char *name;
    int percent;
    const char *text;
};
constexpr Stage kStages[] = {
    {"load", 5, "Starting the DWG converter"},
    {"read", 15, "Reading the DWG"},
    {"write", 40, "Turning the DWG into DXF"},
    {"mend", 70, "Checking the DXF against the DWG"},
    {"done", 80, "Reading the drawing"},
};

constexpr qsizetype kMessagesKept = 16 * 1024;

} // namespace

bool isDwgFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(6);
    return head.size() == 6 && head.startsWith("AC10") && std::isdigit(static_cast<unsigned char>(head[4])) &&
           std::isdigit(static_cast<unsigned char>(head[5]));
}

DwgConverter DwgConverter::located()
{
    DwgConverter c;
    c.node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (c.node.isEmpty())
        c.node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    QStringList places;
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath() + QStringLiteral("/dwg");
#ifdef TAMBRIL_DWG_SOURCE_DIR
    places << QStringLiteral(TAMBRIL_DWG_SOURCE_DIR);
#endif
    for (const QString &place : places) {
        const QString script = place + QStringLiteral("/tools/dwg2dxf/dwg2dxf.mjs");
        const QString modules = place + QStringLiteral("/build-tools/dwg/node_modules");
        if (c.script.isEmpty() && QFileInfo::exists(script))
            c.script = script;
        if (c.modules.isEmpty() && QFileInfo::exists(modules))
            c.modules = modules;
    }
    return c;
}

int dwgTimeLimitMs(qint64 bytes)
{
    // 20 s, and 20 s more per megabyte: the samples of a few hundred kilobytes take half a second,
    // a drawing of 400,000 figures (18 MB) about 40 s.
    const double ms = 20000.0 + 20000.0 * double(std::max<qint64>(bytes, 0)) / 1e6;
    return int(std::min(ms, 3600000.0));
}

// ---- one conversion

DwgConversionJob::DwgConversionJob(QString path, DwgConverter converter, QObject *parent)
    : QObject(parent), path_(std::move(path)), shown_(QDir::toNativeSeparators(path_)), converter_(std::move(converter))
{
}

DwgConversionJob::~DwgConversionJob()
{
    // Nobody hears of this conversion any more: its process is only ended and reaped.
    blockSignals(true);
    if (process_) {
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            endGroup(pid_t(pid_));
            process_->waitForFinished(5000);
        }
    }
    release(pid_t(pid_));
}

void DwgConversionJob::start()
{
    if (process_ || finished_)
        return;
    if (converter_.node.isEmpty() || !QFileInfo(converter_.node).isExecutable()) {
        result_.error = QStringLiteral("%1 is a DWG drawing; opening it needs the program node (Node.js), which is not "
                                       "installed. Install Node.js (scripts/setup does), or save the drawing as DXF.")
                            .arg(shown_);
        finish();
        return;
    }
    if (converter_.script.isEmpty() || converter_.modules.isEmpty() ||
        !QFileInfo::exists(converter_.modules + QStringLiteral("/@mlightcad/libredwg-web/package.json"))) {
        result_.error = QStringLiteral("%1 is a DWG drawing; opening it needs the DWG converter @mlightcad/libredwg-web, "
                                       "which is not installed. Run scripts/setup, or save the drawing as DXF.")
                            .arg(shown_);
        finish();
        return;
    }
    limitMs_ = converter_.timeLimitMs > 0 ? converter_.timeLimitMs : dwgTimeLimitMs(QFileInfo(path_).size());

    process_ = new QProcess(this);
    process_->setProgram(converter_.node);
    // node's optimising compiler would spend many seconds on LibreDWG's WebAssembly before the
    // conversion may end; its baseline compiler alone converts a sample in half a second.
    process_->setArguments({QStringLiteral("--liftoff-only"), converter_.script, converter_.modules,
                            QFileInfo(path_).absoluteFilePath(), QStringLiteral("-")});
    // The interrupts stay blocked in this thread from before the converter starts until its group
    // is enrolled, so that an interrupt's handling (endDwgConversions) always finds it.
    sigset_t interrupts, before;
    sigemptyset(&interrupts);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&interrupts, sig);
    pthread_sigmask(SIG_BLOCK, &interrupts, &before);
    const pid_t parent = ::getpid();
    process_->setChildProcessModifier([parent, before] {
        // A group of its own, so that ending the group ends all of it; and ended by the system
        // when this program dies without ending it.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    });
    connect(process_, &QProcess::readyReadStandardOutput, this, &DwgConversionJob::readOutput);
    connect(process_, &QProcess::readyReadStandardError, this, &DwgConversionJob::readMessages);
    connect(process_, &QProcess::finished, this, &DwgConversionJob::finish);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            result_.error = QStringLiteral("%1 could not be converted: node did not start (%2).").arg(shown_, process_->errorString());
            finish();
        }
    });
    watchdog_ = new QTimer(this);
    watchdog_->setInterval(200);
    connect(watchdog_, &QTimer::timeout, this, &DwgConversionJob::watch);

    QElapsedTimer clock;
    clock.start();
    startedAt_ = clock.msecsSinceReference();
    process_->start();
    pid_ = finished_ ? 0 : process_->processId();
    if (pid_ > 0) {
        ::setpgid(pid_t(pid_), pid_t(pid_)); // the child does the same; whichever comes first
        enrol(pid_t(pid_));
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (finished_)
        return;
    watchdog_->start();
}

void DwgConversionJob::cancel()
{
    if (finished_ || !process_)
        return;
    cancelledByCaller_ = true;
    end(QStringLiteral("Opening %1 was cancelled.").arg(shown_), true);
}

bool DwgConversionJob::wait()
{
    while (!finished_ && process_ && process_->state() != QProcess::NotRunning) {
        if (!process_->waitForFinished(100))
            watch();
    }
    if (!finished_ && process_)
        finish();
    return finished_;
}

void DwgConversionJob::readOutput()
{
    if (!process_)
        return;
    if (out_.isEmpty())
        out_ = process_->readAllStandardOutput();
    else
        out_.append(process_->readAllStandardOutput());
}

void DwgConversionJob::readMessages()
{
    if (!process_)
        return;
    messagesTail_.append(process_->readAllStandardError());
    // Stage lines move the progress; the rest (LibreDWG's warnings, the reason of a failure) is
    // kept, its last part only: a damaged file may bring megabytes of warnings.
    for (qsizetype at; (at = messagesTail_.indexOf('\n', messagesScanned_)) >= 0; messagesScanned_ = at + 1) {
        const QByteArray line = messagesTail_.mid(messagesScanned_, at - messagesScanned_).trimmed();
        if (!line.startsWith("dwg2dxf: stage "))
            continue;
        const QByteArray name = line.mid(15);
        for (const Stage &s : kStages)
            if (name == s.name)
                Q_EMIT progress(s.percent, QString::fromLatin1(s.text));
    }
    if (messagesTail_.size() > kMessagesKept) {
        qsizetype cut = messagesTail_.indexOf('\n', messagesTail_.size() - kMessagesKept);
        cut = cut < 0 ? messagesTail_.size() - kMessagesKept : cut + 1;
        messagesTail_.remove(0, cut);
        messagesScanned_ = std::max<qsizetype>(0, messagesScanned_ - cut);
    }
}

qint64 DwgConversionJob::processorMs() const
{
    // The converter's processor time so far, all its threads: fields 14 and 15 of its stat line.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
    if (pid_ <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    if (name < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(name + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / std::max(ticks, 1L);
}

void DwgConversionJob::watch()
{
    if (finished_ || !process_ || process_->state() == QProcess::NotRunning)
        return;
    QElapsedTimer clock;
    clock.start();
    const qint64 onClock = clock.msecsSinceReference() - startedAt_;
    if (processorMs() > limitMs_ || onClock > qint64(limitMs_) * 10)
        end(QStringLiteral("%1 could not be converted: the DWG converter did not finish in %2 s of processor time; "
                           "the file may be damaged. Save the drawing as DXF in the program that made it.")
                .arg(shown_)
                .arg(limitMs_ / 1000));
}

void DwgConversionJob::end(const QString &error, bool cancelled)
{
    if (finished_)
        return;
    stoppedBecause_ = error;
    cancelledByCaller_ = cancelled;
    endGroup(pid_t(pid_));
    if (process_ && process_->state() != QProcess::NotRunning)
        process_->waitForFinished(5000); // finish() runs on its finished signal
    if (!finished_)
        finish();
}

void DwgConversionJob::finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (watchdog_)
        watchdog_->stop();
    if (process_) {
        readOutput();
        readMessages();
    }
    // Whatever the converter started goes with it, however it ended.
    endGroup(pid_t(pid_));
    release(pid_t(pid_));
    QElapsedTimer clock;
    clock.start();
    if (startedAt_ > 0)
        result_.milliseconds = double(clock.msecsSinceReference() - startedAt_);

    if (!stoppedBecause_.isEmpty()) {
        result_.error = stoppedBecause_;
        result_.cancelled = cancelledByCaller_;
        out_.clear();
    } else if (process_ && result_.error.isEmpty()) {
        // The converter's last line says why it failed; LibreDWG's warnings come before it.
        const QStringList lines = QString::fromUtf8(messagesTail_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString why;
        for (qsizetype i = lines.size() - 1; i >= 0 && why.isEmpty(); --i)
            if (!lines[i].startsWith(QLatin1String("dwg2dxf: stage ")))
                why = lines[i].trimmed();
        const qsizetype reportEnd = out_.indexOf('\n');
        if (process_->exitStatus() != QProcess::NormalExit || process_->exitCode() != 0) {
            result_.error = QStringLiteral("%1 could not be converted from DWG: %2")
                                .arg(shown_, why.isEmpty() ? QStringLiteral("the converter stopped (exit %1)").arg(process_->exitCode()) : why);
        } else if (reportEnd < 0 || reportEnd + 1 >= out_.size()) {
            result_.error = QStringLiteral("%1 could not be converted from DWG: the converter wrote no drawing.").arg(shown_);
        } else {
            const QJsonObject report = QJsonDocument::fromJson(out_.left(reportEnd)).object();
            result_.release = report.value(QLatin1String("release")).toString().toLatin1();
            const QJsonObject figures = report.value(QLatin1String("figures")).toObject();
            for (auto it = figures.begin(); it != figures.end(); ++it)
                result_.figures[it.key().toLatin1()] = it.value().toInt();
            result_.unreadable = report.value(QLatin1String("unreadable")).toInt();
            result_.damaged = report.value(QLatin1String("damaged")).toBool();
            out_.remove(0, reportEnd + 1);
            result_.dxf = std::move(out_);
        }
    }
    out_ = QByteArray();
    messagesTail_ = QByteArray();
    Q_EMIT finished();
}

DwgConversion convertDwg(const QString &path, const DwgConverter &converter)
{
    DwgConversionJob job(path, converter);
    job.start();
    job.wait();
    return job.takeResult();
}

void endDwgConversions()
{
    for (auto &slot : runningGroups)
        endGroup(slot.load());
}

// ---- what the document lacks

QString missingFiguresNote(const DwgConversion &conversion, const Document &doc)
{
    std::map<QByteArray, int> held;
    for (const auto &[key, count] : entityCounts(doc))
        held[key.first] += count;
    int inDwg = conversion.unreadable, missing = conversion.unreadable;
    QStringList kinds;
    for (const auto &[kind, count] : conversion.figures) {
        inDwg += count;
        const auto it = held.find(kind);
        const int lacking = count - (it == held.end() ? 0 : it->second);
        if (lacking > 0) {
            missing += lacking;
            kinds << QStringLiteral("%1 %2").arg(lacking).arg(QString::fromLatin1(kind));
        }
    }
    if (conversion.unreadable > 0)
        kinds << QStringLiteral("%1 of a kind LibreDWG could not tell").arg(conversion.unreadable);
    if (missing == 0)
        return QString();
    return QStringLiteral("%1 of the %2 figures of the DWG's model space could not be converted and are not shown: %3.")
        .arg(missing)
        .arg(inDwg)
        .arg(kinds.join(QStringLiteral(", ")));
}

namespace {

// The DXF the converter made, read into a document that keeps the DWG's path.
DrawingReadResult readConverted(QByteArray dxf, const QString &path, std::shared_ptr<const FontLibrary> fonts,
                                const DwgConversion &conversion)
{
    DrawingReadResult r = readDrawing(std::move(dxf), QFileInfo(path).absoluteFilePath(), std::move(fonts));
    if (!r.document) {
        r.error = QStringLiteral("the DXF the DWG converter made of it: %1").arg(r.error);
        return r;
    }
    const QString name = QFileInfo(path).fileName();
    if (conversion.damaged)
        r.warnings << QStringLiteral("%1 is damaged: checksums of the file do not match what they cover. What LibreDWG "
                                     "could read of it is shown; parts of the drawing may be missing or wrong.")
                          .arg(name);
    else if (conversion.figures.empty() && conversion.unreadable == 0)
        // A damaged file can read as an empty drawing without any other sign.
        r.warnings << QStringLiteral("%1: LibreDWG found no figures in the DWG's model space; if the drawing is not "
                                     "empty, the file is damaged.")
                          .arg(name);
    const QString note = missingFiguresNote(conversion, *r.document);
    if (!note.isEmpty())
        r.warnings << QStringLiteral("%1: %2").arg(name, note);
    return r;
}

} // namespace

DrawingReadResult readAnyDrawingFile(const QString &path, std::shared_ptr<const FontLibrary> fonts,
                                     const DwgConverter &converter)
{
    if (!isDwgFile(path))
        return readDrawingFile(path, std::move(fonts));
    DwgConversion converted = convertDwg(path, converter);
    if (converted.dxf.isEmpty()) {
        DrawingReadResult r;
        r.error = converted.error;
        return r;
    }
    QByteArray dxf = std::move(converted.dxf);
    return readConverted(std::move(dxf), path, std::move(fonts), converted);
}

// ---- opening off the caller's thread

DrawingOpenJob::DrawingOpenJob(QString path, DwgConverter converter, std::shared_ptr<const FontLibrary> fonts, QObject *parent)
    : QObject(parent), path_(std::move(path)), converter_(std::move(converter)), fonts_(std::move(fonts))
{
}

DrawingOpenJob::~DrawingOpenJob()
{
    delete conversion_; // ends a converter still running
}

void DrawingOpenJob::start()
{
    if (conversion_ || finished_)
        return;
    if (!isDwgFile(path_)) {
        Q_EMIT progress(10, QStringLiteral("Reading the drawing"));
        result_ = readDrawingFile(path_, fonts_);
        finish();
        return;
    }
    conversion_ = new DwgConversionJob(path_, converter_);
    connect(conversion_, &DwgConversionJob::progress, this, &DrawingOpenJob::progress);
    connect(conversion_, &DwgConversionJob::finished, this, [this] {
        DwgConversion converted = conversion_->takeResult();
        if (cancelled_ || converted.dxf.isEmpty()) {
            result_.error = converted.error;
            finish();
            return;
        }
        // The DXF is read here, on the caller's thread: the fonts the reader measures texts with
        // belong to the thread that made them, and the window paints with them.
        QByteArray dxf = std::move(converted.dxf);
        result_ = readConverted(std::move(dxf), path_, fonts_, converted);
        finish();
    });
    conversion_->start();
}

void DrawingOpenJob::cancel()
{
    if (finished_)
        return;
    cancelled_ = true;
    if (conversion_ && !conversion_->isFinished())
        conversion_->cancel(); // its finished() ends this job
}

void DrawingOpenJob::finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (!cancelled_)
        Q_EMIT progress(100, QString());
    Q_EMIT finished();
}

} // namespace tambril::drawing
