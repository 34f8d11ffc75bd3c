// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TCP proxy on 127.0.0.1 between one program and the lobby server, which a test can cut
// like a dropped Wi-Fi link: every connection through it goes at once, both ways, and while
// it is shut new connections are dropped as soon as they come. It can also turn into a black
// hole, as a lost link without a reset does: nothing passes and nothing is closed.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

namespace dorvash::testing {

class CuttableProxy : public QObject {
    Q_OBJECT
public:
    explicit CuttableProxy(quint16 serverPort);
    ~CuttableProxy() override;

    quint16 Port() const { return listener_.serverPort(); }
    // Drops every connection through the proxy.
    void Cut();
    // While shut, new connections are dropped at once; Open lets them through again.
    void Shut() { open_ = false; }
    void Open() { open_ = true; }
    // Cuts when these bytes come from the program, letting through only what stands before
    // them (a board transfer cut in the middle, say). Once.
    void CutBefore(const QByteArray& marker) { marker_ = marker; }
    // The connections now open pass nothing either way, and a side that closes one is not
    // heard by the other; new connections pass as before.
    void BlackHole();
    // What was held passes on, as TCP sends it again once the path is back; a connection
    // whose one side closed meanwhile is reset on the other.
    void Heal();
    int Connections() const { return static_cast<int>(pairs_.size()); }
    // Nanoseconds since the proxy was made, and when it last let a connection through.
    qint64 NowNs() const { return clock_.nsecsElapsed(); }
    qint64 LastAcceptNs() const { return lastAccept_; }

private:
    struct Pair {
        QTcpSocket* Program = nullptr;
        QTcpSocket* Server = nullptr;
        QByteArray Waiting; // from the program, before the server connection is up
        // In the black hole: what each side sent meanwhile, for Heal.
        bool Holed = false;
        QByteArray HeldForServer, HeldForProgram;
    };
    void Accept();
    void FromProgram(Pair* pair);
    void FromServer(Pair* pair);
    // One side has closed: the other goes too, unless the pair is in the black hole.
    void Closed(Pair* pair, QTcpSocket* side);
    void Drop(Pair* pair);

    QTcpServer listener_;
    QElapsedTimer clock_;
    qint64 lastAccept_ = 0;
    quint16 serverPort_;
    bool open_ = true;
    QByteArray marker_;
    std::vector<std::unique_ptr<Pair>> pairs_;
};

} // namespace dorvash::testing
