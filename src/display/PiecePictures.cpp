#include "display/PiecePictures.h"

#include "display/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dorvash {

namespace {

// Every drawing routine works on 32-bit pixels so that the key test is one comparison.
QImage AsPixels(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage BuiltIn(const char* side, int kind) {
    return AsPixels(QImage(QStringLiteral(":/pieces/%1%2.bmp").arg(QLatin1String(side)).arg(kind)));
}

// The picture in a configured file, or a null image when it cannot serve.
QImage LoadFile(const std::string& name, const std::string& appDir) {
    const QString path = PicturePath(name, appDir);
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    QImage image(path);
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) {
        return {};
    }
    return AsPixels(image);
}

} // namespace

QString PicturePath(const std::string& name, const std::string& appDir) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(name));
    const bool relative = !file.contains(QLatin1Char(':')) && !file.contains(QLatin1String("//")) &&
                          !QDir::isAbsolutePath(file);
    if (relative) {
        return QFile::decodeName(QByteArray::fromStdString(appDir)) + file;
    }
    return file;
}

PiecePictures::PiecePictures() {
    InitResources();
    for (int16 kind = kMaster; kind <= kPawn; ++kind) {
        picDefaultBlue_[kind] = BuiltIn("blue", kind);
        picDefaultRed_[kind] = BuiltIn("red", kind);
    }
    picBlue_ = picDefaultBlue_;
    picRed_ = picDefaultRed_;
    PieceSize_ = static_cast<int16>(picBlue_[kMaster].width());
}

void PiecePictures::LoadPiecePictures(const Settings& settings, const std::string& appDir) {
    for (int16 kind = kMaster; kind <= kPawn; ++kind) {
        const QImage blue = LoadFile(settings.BluePics[kind], appDir);
        picBlue_[kind] = blue.isNull() ? picDefaultBlue_[kind] : blue;
        const QImage red = LoadFile(settings.RedPics[kind], appDir);
        picRed_[kind] = red.isNull() ? picDefaultRed_[kind] : red;
    }
    PieceSize_ = static_cast<int16>(picBlue_[kMaster].width());
}

const QImage& PiecePictures::Picture(int16 side, int16 kind) const {
    return side == kBlue ? picBlue_.at(kind) : picRed_.at(kind);
}

} // namespace dorvash
