#include "app/latest_line_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrel {
namespace {

using namespace std::chrono_literals;

// A reader that takes each write whole only when the test lets it, and can go away.
class StallingReader {
 public:
  bool Write(std::string_view bytes) {
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return allowed_ > 0 || gone_; });
    if (gone_) return false;
    --allowed_;
    lines_.emplace_back(bytes);
    changed_.notify_all();
    return true;
  }
  void Allow(int writes) {
    const std::lock_guard lock(mutex_);
    allowed_ += writes;
    changed_.notify_all();
  }
  void Go() {
    const std::lock_guard lock(mutex_);
    gone_ = true;
    changed_.notify_all();
  }
  // Waits until started writes have begun.
  void AwaitStarted(int started) {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, 10s, [&] { return started_ >= started; }));
  }
  std::vector<std::string> AwaitLines(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return lines_.size() >= count; });
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int allowed_ = 0;
  int started_ = 0;
  bool gone_ = false;
  std::vector<std::string> lines_;
};

TEST(LatestLineWriter, AStalledReaderGetsTheLineItWasWritingAndThenOnlyTheLatest) {
  StallingReader reader;
  LatestLineWriter writer([&](std::string_view bytes) { return reader.Write(bytes); });
  writer.Put("first\n");
  reader.AwaitStarted(1);
  // The reader is stalled in the first line; a thousand lines come meanwhile, each replacing the last.
  for (int i = 0; i < 1000; ++i) writer.Put("line " + std::to_string(i) + "\n");
  reader.Allow(2);
  EXPECT_EQ(reader.AwaitLines(2), (std::vector<std::string>{"first\n", "line 999\n"}));
  reader.Allow(1);
  writer.Put("after\n");
  EXPECT_EQ(reader.AwaitLines(3).back(), "after\n");
  EXPECT_FALSE(writer.Closed());
}

TEST(LatestLineWriter, AReaderThatWentAwayClosesIt) {
  StallingReader reader;
  LatestLineWriter writer([&](std::string_view bytes) { return reader.Write(bytes); });
  writer.Put("first\n");
  reader.AwaitStarted(1);
  reader.Go();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!writer.Closed() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(writer.Closed());
  writer.Put("ignored\n");
}

TEST(LatestLineWriter, EndsAtOnceWhileTheReaderIsStalled) {
  auto reader = std::make_shared<StallingReader>();
  const auto start = std::chrono::steady_clock::now();
  {
    LatestLineWriter writer([reader](std::string_view bytes) { return reader->Write(bytes); });
    writer.Put("stuck\n");
    reader->AwaitStarted(1);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The thread left behind finishes once the reader lets it, with the reader it holds.
  reader->Allow(1);
  EXPECT_EQ(reader->AwaitLines(1).size(), 1u);
}

}  // namespace
}  // namespace tavrel
