// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The core keeps single-byte (Latin-1) text; Qt widgets take QString. File paths are bytes of
// the file system and convert with its own encoding.

#include <QFile>
#include <QString>

#include <string>

namespace dorvash {

inline QString Qs(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string Latin1(const QString& text) {
    return text.toLatin1().toStdString();
}

inline QString PathQs(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace dorvash
