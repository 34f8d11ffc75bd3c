// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ModuleServices.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace dorvash {

namespace {

// Where the module is: beside the program when it runs from its build folder, else in the
// installed library folder relative to the program's.
QString ModulePath(const std::string& executableDir) {
    const QDir beside(QFile::decodeName(QByteArray::fromStdString(executableDir)));
    const QString name = QStringLiteral(DORVASH_PLAY_MODULE);
    if (QFileInfo::exists(beside.filePath(name))) {
        return beside.filePath(name);
    }
    return QDir::cleanPath(beside.filePath(QStringLiteral(DORVASH_PLAY_MODULE_DIR) + '/' + name));
}

// Waits for the first paint of `window`, then runs `then` once.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> then)
        : QObject(&window), then_(std::move(then)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && then_) {
            // The paint runs to its end first: the load is started from the event loop.
            QTimer::singleShot(0, this, [this] {
                auto then = std::move(then_);
                then_ = nullptr;
                then();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

ModuleServices::ModuleServices(const std::string& executableDir)
    : library_(ModulePath(executableDir)) {
    library_.setLoadHints(QLibrary::PreventUnloadHint);
}

ModuleServices::~ModuleServices() {
    if (loader_.joinable()) {
        loader_.join();
    }
    services_.reset();
}

void ModuleServices::WindowShown(QWidget& window) {
    new FirstPaintWatch(window, [this] { StartLoading(); });
}

void ModuleServices::StartLoading() {
    std::call_once(started_, [this] {
        // Mapping the libraries and running their initialisers is all the thread does;
        // everything made from the module is made on the window's thread.
        loader_ = std::thread([this] { loaded_ = library_.load(); });
    });
}

LateServices* ModuleServices::Loaded() {
    if (!resolved_) {
        StartLoading();
        loader_.join();
        resolved_ = true;
        using Factory = LateServices* (*)();
        const auto factory =
            loaded_ ? reinterpret_cast<Factory>(library_.resolve("DorvashPlayServices")) : nullptr;
        if (factory != nullptr) {
            services_.reset(factory());
        } else {
            failure_ = library_.errorString().toStdString();
        }
    }
    return services_.get();
}

SoundOutput* ModuleServices::Sound() {
    LateServices* services = Loaded();
    return services != nullptr ? services->Sound() : nullptr;
}

std::unique_ptr<NetworkLink> ModuleServices::NewInternetPlay(const InternetPlayContext& context,
                                                             std::string& failure) {
    LateServices* services = Loaded();
    if (services == nullptr) {
        failure = failure_;
        return nullptr;
    }
    return services->NewInternetPlay(context, failure);
}

} // namespace dorvash
