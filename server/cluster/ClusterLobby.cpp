#include "ClusterLobby.h"

#include "ClusterNode.h"

#include "ResumeTokens.h"

#include <array>
#include <charconv>
#include <vector>

namespace dorvash::cluster {

namespace {

constexpr const char* kStreamName = "DORVASH_LOBBY";
constexpr const char* kStreamSubject = "dorvash.log";
constexpr const char* kTermsBucket = "dorvash-lobby";
constexpr const char* kTermsKey = "terms";
constexpr const char* kTermsVersion = "1";
constexpr std::chrono::milliseconds kBeat{1000};

std::string Number(double value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

std::optional<double> ReadNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The limits every copy of the lobby applies, in a fixed order; the output queue's limit
// is each server's own.
std::vector<double*> SharedLimits(server::ServerLimits& limits) {
    return {&limits.CommandBurst, &limits.CommandsPerSecond,  &limits.FloodSeconds,
            &limits.ChatBurst,    &limits.ChatLinesPerSecond, &limits.ResumeSeconds};
}

std::unique_ptr<KvBucket> OpenTerms(ClusterBus& bus, int replicas) {
    try {
        return bus.OpenBucket({kTermsBucket, std::chrono::milliseconds(0), replicas});
    } catch (const ClusterError&) {
        return bus.OpenBucket({kTermsBucket, std::chrono::milliseconds(0), 1});
    }
}

// The first node's terms hold for the cluster: one atomic create decides which are first.
LobbyTerms AgreeTerms(ClusterBus& bus, int replicas, const server::ServerLimits& mine,
                      server::EventLog& log) {
    const std::unique_ptr<KvBucket> bucket = OpenTerms(bus, replicas);
    LobbyTerms proposed{mine, server::NewResumeToken() + server::NewResumeToken()};
    if (bucket->WriteIf(kTermsKey, EncodeTerms(proposed), 0)) {
        return proposed;
    }
    const std::optional<KvRecord> stored = bucket->Last(kTermsKey);
    std::optional<LobbyTerms> terms = stored ? DecodeTerms(stored->Value) : std::nullopt;
    if (!terms) {
        throw ClusterError("the cluster's lobby settings cannot be read");
    }
    server::ServerLimits limits = terms->Limits;
    limits.MaxQueuedBytes = mine.MaxQueuedBytes;
    LobbyTerms wanted{mine, terms->Secret};
    if (EncodeTerms(wanted) != EncodeTerms({limits, terms->Secret})) {
        log.Write("limits of the cluster used instead of this server's own");
    }
    terms->Limits = limits;
    return *terms;
}

} // namespace

std::string EncodeTerms(const LobbyTerms& terms) {
    server::ServerLimits limits = terms.Limits;
    std::string text = std::string(kTermsVersion) + "|" + terms.Secret + "|" +
                       std::to_string(limits.MaxCommandBytes) + "|" +
                       std::to_string(limits.MaxPendingBytes);
    for (const double* value : SharedLimits(limits)) {
        text += "|" + Number(*value);
    }
    return text;
}

std::optional<LobbyTerms> DecodeTerms(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) {
            break;
        }
        start = bar + 1;
    }
    LobbyTerms terms;
    std::vector<double*> shared = SharedLimits(terms.Limits);
    if (fields.size() != 4 + shared.size() || fields[0] != kTermsVersion || fields[1].empty()) {
        return std::nullopt;
    }
    terms.Secret = std::string(fields[1]);
    const auto command = ReadNumber(fields[2]);
    const auto pending = ReadNumber(fields[3]);
    if (!command || !pending) {
        return std::nullopt;
    }
    terms.Limits.MaxCommandBytes = static_cast<std::size_t>(*command);
    terms.Limits.MaxPendingBytes = static_cast<std::size_t>(*pending);
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const auto value = ReadNumber(fields[4 + i]);
        if (!value) {
            return std::nullopt;
        }
        *shared[i] = *value;
    }
    return terms;
}

ClusterLobby::ClusterLobby(asio::io_context& io, ClusterBus& bus, const std::string& self,
                           server::Server& server, server::ServerLimits limits,
                           server::EventLog& log, int replicas)
    : io_(io), bus_(bus), self_(self), log_(log), beat_(io) {
    const auto notice = [&log](const std::string& line) { log.Write(line); };
    LobbyTerms terms;
    Patiently([&] { terms = AgreeTerms(bus, replicas, limits, log); }, kJoinPatience, notice);
    StreamConfig stream{kStreamName, kStreamSubject, replicas};
    Patiently(
        [&] {
            try {
                backlog_ = bus.OpenStream(stream);
            } catch (const ClusterError&) {
                // A single NATS server keeps no replicas.
                StreamConfig single = stream;
                single.Replicas = 1;
                backlog_ = bus.OpenStream(single);
                stream = single;
                log.Write("lobby log kept on one NATS server only");
            }
        },
        kJoinPatience, notice);
    copy_ = std::make_unique<ReplicatedLobby>(self_, server, terms.Limits, log, terms.Secret);
    feed_ = std::make_unique<ClusterFeed>(
        self_, [&bus](const std::string& entry) { bus.Publish(kStreamSubject, entry); }, server);
    server.Divert(*feed_, copy_->Lobby());
    if (backlog_ > 0) {
        log.Write("reading the lobby log: " + std::to_string(backlog_) + " entries");
    }
    reader_ = bus.ReadStream(stream, [this, alive = alive_](const StreamMessage& message) {
        asio::post(io_, [this, alive, data = std::string(message.Data), position = message.Position,
                         written = message.WrittenNs] {
            if (*alive) {
                Take(data, position, written);
            }
        });
    });
    Tick();
}

ClusterLobby::~ClusterLobby() {
    Stop();
}

void ClusterLobby::Stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    *alive_ = false;
    beat_.cancel();
    reader_.reset();
}

void ClusterLobby::Take(const std::string& entry, std::uint64_t position, std::int64_t writtenNs) {
    TakeEntry(*copy_, *feed_, entry, position, writtenNs);
    if (backlog_ > 0 && position >= backlog_) {
        log_.Write("lobby log read up to " + std::to_string(position));
        backlog_ = 0;
    }
}

void ClusterLobby::Tick() {
    feed_->Tick();
    beat_.expires_after(kBeat);
    beat_.async_wait([this](const asio::error_code& error) {
        if (!error && !stopped_) {
            Tick();
        }
    });
}

} // namespace dorvash::cluster
