// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TCP proxy on 127.0.0.1 that turns a program into one of the original protocol for the
// server: the keep(N) command that announces the kept-games extension never arrives, so the
// server serves the program as one without it, and the program, never answered, speaks none
// of it either.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

namespace dorvash::testing {

class OriginalProgramProxy : public QObject {
    Q_OBJECT
public:
    explicit OriginalProgramProxy(quint16 serverPort);

    quint16 Port() const { return listener_.serverPort(); }
    // Connections through the proxy whose greeting announced the extension.
    int Stripped() const { return stripped_; }

private:
    struct Link {
        QTcpSocket* Program = nullptr;
        QTcpSocket* Server = nullptr;
        // From the program: not yet judged, and ready for the server once it is connected.
        QByteArray Pending;
        QByteArray Ready;
    };
    void Accept();

    QTcpServer listener_;
    std::vector<std::unique_ptr<Link>> links_;
    quint16 serverPort_;
    int stripped_ = 0;
};

// The bytes to pass on from `pending` with every keep(...) command taken out; an unfinished
// command, or the start of one, stays in `pending` for the next bytes. Counts the commands
// taken out in `stripped`.
QByteArray WithoutKeep(QByteArray& pending, int& stripped);

} // namespace dorvash::testing
