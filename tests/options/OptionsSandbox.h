// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A throw-away program directory for the options tests, with the files they choose.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <string>

#include <unistd.h>

namespace dorvash::testing {

class OptionsSandbox {
public:
    OptionsSandbox() { QDir(dir_.path()).mkpath(QStringLiteral("pics")); }

    // The program directory, ending in "/".
    std::string AppDir() const { return (dir_.path() + QLatin1Char('/')).toStdString(); }
    QString Path(const QString& relative) const {
        return dir_.path() + QLatin1Char('/') + relative;
    }

    // A small picture on pure green with one coloured square.
    QString WritePicture(const QString& relative, QRgb colour = 0xFF0000FF) const {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(0xFF00FF00);
        for (int y = 8; y < 24; ++y) {
            for (int x = 8; x < 24; ++x) {
                image.setPixel(x, y, colour);
            }
        }
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        image.save(path, "BMP");
        return path;
    }

    QString WriteBytes(const QString& relative, const QByteArray& bytes) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    QByteArray ReadBytes(const QString& relative) const {
        QFile file(Path(relative));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // A regular file that exists but cannot be opened for reading, or "" when this machine
    // lets the test read everything. Permissions do not stop root, a write-only kernel
    // setting does.
    QString UnreadableFile() const {
        if (::geteuid() != 0) {
            const QString path = WriteBytes(QStringLiteral("locked.bin"), "RIFF");
            QFile::setPermissions(path, QFileDevice::WriteOwner);
            return path;
        }
        const QString path = QStringLiteral("/proc/sys/vm/drop_caches");
        QFile probe(path);
        if (QFileInfo(path).isFile() && !probe.open(QIODevice::ReadOnly)) {
            return path;
        }
        return {};
    }

private:
    QTemporaryDir dir_;
};

} // namespace dorvash::testing
