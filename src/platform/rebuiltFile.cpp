#include "platform/rebuiltFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <filesystem>
#include <system_error>

namespace tambril {

namespace {

std::filesystem::path systemPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

RebuiltFile::RebuiltFile(QString target) : target_(std::move(target)) {}

RebuiltFile::~RebuiltFile()
{
    cancel();
}

bool RebuiltFile::open()
{
    const QFileInfo info(target_);
    // A name no other writer has: a taken one is never opened (NewOnly), the next is tried.
    for (int tries = 0; tries < 100; ++tries) {
        file_.setFileName(info.dir().filePath(QStringLiteral(".%1.%2.partial")
                                                  .arg(info.fileName())
                                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!QFileInfo::exists(file_.fileName()))
            break;
    }
    error_ = file_.errorString();
    file_.setFileName(QString());
    return false;
}

bool RebuiltFile::commit()
{
    if (!file_.isOpen()) {
        error_ = QStringLiteral("the file is not open for writing");
        return false;
    }
    if (!file_.flush()) {
        error_ = file_.errorString();
        cancel();
        return false;
    }
    file_.close();
    if (QFileInfo::exists(target_))
        file_.setPermissions(QFile::permissions(target_));
    std::error_code ec;
    std::filesystem::rename(systemPath(file_.fileName()), systemPath(target_), ec);
    if (ec) {
        error_ = QString::fromLocal8Bit(ec.message());
        cancel();
        return false;
    }
    file_.setFileName(QString());
    return true;
}

void RebuiltFile::cancel()
{
    if (file_.fileName().isEmpty())
        return;
    file_.close();
    file_.remove();
    file_.setFileName(QString());
}

} // namespace tambril
