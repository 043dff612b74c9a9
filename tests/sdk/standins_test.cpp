// The SDK stand-ins' own promises: answers come on the frame and thread they are due on, the log
// takes lines from worker threads, and the consent answer file survives damage.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/facilities.h"
#include "sdk/consentsdk.h"
#include "sdk/dispatch.h"
#include "support/gamerun.h"

namespace {

TEST(Dispatch, MainThreadWorkRunsAtTheStartOfItsFrameAndWorkerWorkBetweenFrames) {
    sdk::Dispatch d;
    std::vector<std::string> order;
    std::thread::id worker;
    d.after(2, sdk::Thread::Main, [&] { order.push_back("main"); });
    d.after(1, sdk::Thread::Worker, [&] {
        worker = std::this_thread::get_id();
        order.push_back("worker");
    });
    d.begin_frame();  // frame 1
    EXPECT_TRUE(order.empty());
    d.end_frame();    // the worker starts
    d.begin_frame();  // frame 2: joined first, then the main-thread work
    EXPECT_EQ(order, (std::vector<std::string>{"worker", "main"}));
    EXPECT_NE(worker, std::this_thread::get_id());
    d.after(0, sdk::Thread::Main, [&] { order.push_back("late"); });
    d.shutdown();
    d.begin_frame();
    EXPECT_EQ(order.size(), 2u) << "nothing runs after shutdown";
}

TEST(LogSink, TakesLinesFromManyThreadsAtOnce) {
    engine::LogSink log(nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log] {
            for (int i = 0; i < 500; ++i) log.error("from a worker");
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(log.take_recent().size(), 2000u);
}

TEST(ConsentAnswer, IsWrittenWholeAndReadBack) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "sub" / "consent";
    EXPECT_EQ(sdk::ConsentSdk::read_answer(file), std::nullopt);
    ASSERT_TRUE(sdk::ConsentSdk::write_answer(file));
    EXPECT_EQ(sdk::ConsentSdk::read_answer(file), platform::ConsentStatus::Obtained);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
    for (const char* damaged : {"", "obtained", "obtained\nmore\n", "\xff\xfe"}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(sdk::ConsentSdk::read_answer(file), platform::ConsentStatus::Unknown) << damaged;
    }
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // a folder where the file should be
    EXPECT_EQ(sdk::ConsentSdk::read_answer(file), platform::ConsentStatus::Unknown);
    EXPECT_FALSE(sdk::ConsentSdk::write_answer(file));
}

}  // namespace
