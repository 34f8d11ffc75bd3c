// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real dorvash-server, started on 127.0.0.1 with a port of the system's choice.

#include <QProcess>
#include <QStringList>

namespace dorvash::testing {

class LobbyServerProcess {
public:
    // Starts the server with --bind 127.0.0.1 --port 0 and `extra`, and waits at most 5 s for
    // its "listening on" line; Port() is 0 when it did not come.
    explicit LobbyServerProcess(const QStringList& extra = {});
    ~LobbyServerProcess();

    quint16 Port() const { return port_; }
    // Stops the server (SIGTERM, then SIGKILL after 5 s).
    void Stop();

private:
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace dorvash::testing
