// SPDX-License-Identifier: GPL-3.0-or-later
#include "LobbyServerProcess.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace dorvash::testing {

// Runs the server as a child process and learns its port from its output, since port 0 leaves the
// choice to the system. The port stays 0 when the start fails or the line does not come in time,
// so callers check it before connecting.
LobbyServerProcess::LobbyServerProcess(const QStringList& extra) {
    process_.setProgram(QStringLiteral(DORVASH_SERVER_PATH));
    // An empty configuration: a machine's /etc/dorvash-server.conf must not change the tests.
    process_.setArguments(
        QStringList{"--config", "/dev/null", "--bind", "127.0.0.1", "--port", "0"} + extra);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        return;
    }
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && port_ == 0) {
        // Waits in steps of at most 100 ms, so that the time limit is looked at in between.
        if (!process_.canReadLine() && !process_.waitForReadyRead(100)) {
            continue;
        }
        output += process_.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromLatin1(output));
        if (match.hasMatch()) {
            port_ = static_cast<quint16>(match.captured(1).toUInt());
        }
    }
}

LobbyServerProcess::~LobbyServerProcess() {
    Stop();
}

void LobbyServerProcess::Stop() {
    // Lets the destructor follow an explicit Stop without harm.
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

} // namespace dorvash::testing
