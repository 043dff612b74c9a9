// The server's tests run as one binary: one PostgreSQL cluster serves them all. Called as
// --fake-verifier it is instead the stand-in verifier the tests' scripts run.

#include <gtest/gtest.h>

#include <string>

#include "server/serverfixtures.h"

namespace {

class StopCluster : public testing::Environment {
public:
    void TearDown() override { server_tests::PgCluster::stop(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--fake-verifier")
        return server_tests::fake_verifier_main(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new StopCluster);
    return RUN_ALL_TESTS();
}
