// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh three-node NATS cluster for each test, and connections to it.

#include "ClusterBus.h"
#include "NatsCluster.h"

#include <gtest/gtest.h>

#include <memory>

namespace dorvash::cluster::test {

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NatsCluster::Available()) {
            GTEST_SKIP() << "nats-server is not installed (Debian package nats-server)";
        }
        nats_ = std::make_unique<NatsCluster>(3);
    }

    std::unique_ptr<ClusterBus> Connect(std::vector<std::string> urls) {
        return std::make_unique<ClusterBus>(
            BusOptions{std::move(urls), "test", std::chrono::milliseconds(1000), nullptr});
    }

    std::unique_ptr<NatsCluster> nats_;
};

} // namespace dorvash::cluster::test
