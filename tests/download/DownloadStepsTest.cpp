// The decisions of the download commands: the percentages, a walk over the
// rows by the manager's answers, and, when tasks end for different reasons,
// waiting for the network with a back-off, the run's bound without progress,
// refused and local endings, deleted rows. Each case is a script of the
// window's calls on a clock the test moves by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "download/DownloadSteps.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

using std::chrono::milliseconds;
using Kind = DownloadSteps::Decision::Kind;
using Lines = std::vector<std::string>;

// One scripted call on DownloadSteps or one change around it; `expected` is the lines the step
// must yield, so Advance and Delete, which yield none, leave it empty.
struct Step {
  enum Op { Next, Accept, Refuse, Poll, Advance, Delete } op;
  DownloadState state = DownloadState::Idle;  // Next: the manager's; Poll: the task's
  std::int64_t value = 0;                     // Poll: the length reached; Advance: ms; Delete: the row
  TaskEnding ending = TaskEnding::None;
  Lines expected;
};

// The manager state defaults to Idle, which the scripts treat as free to start; passing Receiving
// stands for another command's task still running.
Step NextIs(Lines expected, DownloadState manager = DownloadState::Idle) {
  return {Step::Next, manager, 0, TaskEnding::None, std::move(expected)};
}
// Started(true) answers with the row and "正在下载", so an acceptance needs no lines from the script.
Step Accept(std::uint64_t row) { return {Step::Accept, {}, 0, {}, {std::to_string(row) + " 正在下载"}}; }
// A refusal's line depends on the row's history (failed on a first try, still waiting on a retry),
// so the script supplies it.
Step Refuse(Lines expected) { return {Step::Refuse, {}, 0, {}, std::move(expected)}; }
// A poll with no ending yields only the percentage line, which the loop checks apart, so nothing
// is expected.
Step Receiving(std::int64_t reached) { return {Step::Poll, DownloadState::Receiving, reached, {}, {}}; }
// Only a Complete ending comes with Completed; every other ending, None included, comes with
// Failed.
Step Ends(TaskEnding ending, std::int64_t reached, Lines expected) {
  DownloadState state = ending == TaskEnding::Complete ? DownloadState::Completed : DownloadState::Failed;
  return {Step::Poll, state, reached, ending, std::move(expected)};
}
Step Advance(std::int64_t ms) { return {Step::Advance, {}, ms, {}, {}}; }
// The row rides in `value` and is cast back when the loop erases it from the listed set.
Step Delete(std::uint64_t row) { return {Step::Delete, {}, static_cast<std::int64_t>(row), {}, {}}; }

// "11 等待网络 5000": the row, its text, and for a waiting row the milliseconds to its next try.
std::string Line(const RowText& text) {
  // Status texts are GBK and are turned into UTF-8 to compare with the scripts' literals; the wait
  // is added only when nextTryIn is set.
  std::string line = std::to_string(text.rowId) + " " + GbkToUtf8(text.status);
  if (text.nextTryIn) line += " " + std::to_string(text.nextTryIn->count());
  return line;
}

struct Case {
  const char* name;
  NetworkWaits waits;
  std::vector<Step> steps;
};

// Under the default waits the scripts expect 5, 10, 20, 40 s and then 60 s; under kShortBound
// every wait is 1000 ms and a row fails once 3000 ms pass without progress.
const NetworkWaits kDefault{};
const NetworkWaits kShortBound{{milliseconds(1000)}, milliseconds(3000)};

// A lesson that keeps failing for the network, tried `tries` times from the start.
std::vector<Step> FailingTries(const std::vector<int>& waitsMs) {
  // Each try shows the full wait, then one millisecond short of it Next still waits with 1 ms
  // left, and the last millisecond starts row 11 again; e.g. for 5000, Advance(4999) shows "11
  // 等待网络 1" and Advance(1) gives "start 11".
  std::vector<Step> steps{NextIs({"start 11"}), Accept(11)};
  for (int wait : waitsMs) {
    std::string waiting = "11 等待网络 " + std::to_string(wait);
    steps.push_back(Ends(TaskEnding::Network, 0, {waiting}));
    steps.push_back(NextIs({waiting, "wait"}));
    steps.push_back(Advance(wait - 1));
    steps.push_back(NextIs({"11 等待网络 1", "wait"}));
    steps.push_back(Advance(1));
    steps.push_back(NextIs({"start 11"}));
    steps.push_back(Accept(11));
  }
  return steps;
}

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Every case starts from rows 11 to 13 with the clock at one hour. In the fourth, row 11 completes
// at 2500 ms having reached 50 bytes, which is progress; row 12 ends for the network at 4000 ms,
// retries at 5000 ms and ends at 5500 ms, 3000 ms after that progress, so it fails at once and row
// 13 starts. In the queued case the 5000 ms spent behind another task do not count, so its first
// network end still waits.
const Case kCases[] = {
    {"the back-off grows 5, 10, 20, 40 s, then every 60 s; the lesson then completes and the next starts",
     kDefault,
     Then(FailingTries({5000, 10000, 20000, 40000, 60000, 60000}),
          {Ends(TaskEnding::Complete, 300, {"11 已经完成"}), NextIs({"start 12"}), Accept(12)})},
    {"progress beyond the best length reached starts the back-off afresh",
     kDefault,
     {NextIs({"start 11"}), Accept(11), Receiving(100), Ends(TaskEnding::Network, 100, {"11 等待网络 5000"}),
      Advance(5000), NextIs({"start 11"}), Accept(11),
      Ends(TaskEnding::Network, 60, {"11 等待网络 10000"}),  // each try starts at 0: 60 is no progress
      Advance(10000), NextIs({"start 11"}), Accept(11), Receiving(100),
      Ends(TaskEnding::Network, 100, {"11 等待网络 20000"}),  // as far as before: still none
      Advance(20000), NextIs({"start 11"}), Accept(11), Receiving(101),
      Ends(TaskEnding::Network, 101, {"11 等待网络 5000"})}},
    {"after the bound without progress the waiting row fails, and so does every network ending until "
     "progress",
     kShortBound,
     {NextIs({"start 11"}),
      Accept(11),
      Ends(TaskEnding::Network, 0, {"11 等待网络 1000"}),
      Advance(1000),
      NextIs({"start 11"}),
      Accept(11),
      Ends(TaskEnding::Network, 0, {"11 等待网络 1000"}),
      Advance(1000),
      NextIs({"start 11"}),
      Accept(11),
      Ends(TaskEnding::Network, 0, {"11 等待网络 1000"}),
      Advance(999),
      NextIs({"11 等待网络 1", "wait"}),
      Advance(1),
      NextIs({"11 下载失败", "start 12"}),
      Accept(12),
      Ends(TaskEnding::Network, 0, {"12 下载失败"}),
      NextIs({"start 13"}),
      Accept(13),
      Receiving(10),
      Ends(TaskEnding::Network, 10, {"13 等待网络 1000"})}},
    {"the bound counts progress of any lesson of the run, and is reached while a try runs too",
     kShortBound,
     {NextIs({"start 11"}), Accept(11), Advance(2500), Ends(TaskEnding::Complete, 50, {"11 已经完成"}),
      NextIs({"start 12"}), Accept(12), Advance(1500), Ends(TaskEnding::Network, 0, {"12 等待网络 1000"}),
      Advance(1000), NextIs({"start 12"}), Accept(12), Advance(500),
      Ends(TaskEnding::Network, 0, {"12 下载失败"}), NextIs({"start 13"})}},
    {"a refused answer fails the row at once and the next starts",
     kDefault,
     {NextIs({"start 11"}), Accept(11), Ends(TaskEnding::Refused, 0, {"11 下载失败"}), NextIs({"start 12"}),
      Accept(12), Ends(TaskEnding::Stopped, 0, {"12 下载失败"}), NextIs({"start 13"}), Accept(13),
      Ends(TaskEnding::None, 0, {"13 下载失败"}), NextIs({"done"})}},
    {"a local fault ends the run: its row and every row not yet done fail",
     kDefault,
     {NextIs({"start 11"}), Accept(11), Ends(TaskEnding::Complete, 10, {"11 已经完成"}), NextIs({"start 12"}),
      Accept(12), Ends(TaskEnding::Local, 5, {"12 下载失败", "13 下载失败"}), NextIs({"done"})}},
    {"a try again the engine refuses keeps waiting, on the next step of the back-off",
     kDefault,
     {NextIs({"start 11"}), Accept(11), Ends(TaskEnding::Network, 0, {"11 等待网络 5000"}), Advance(5000),
      NextIs({"start 11"}), Refuse({"11 等待网络 10000"}), NextIs({"11 等待网络 10000", "wait"}),
      Advance(10000), NextIs({"start 11"}), Accept(11), Ends(TaskEnding::Complete, 10, {"11 已经完成"})}},
    {"deleting a waiting row ends its wait; the next lesson starts",
     kDefault,
     {NextIs({"start 11"}), Accept(11), Ends(TaskEnding::Network, 0, {"11 等待网络 5000"}), Delete(11),
      NextIs({"start 12"})}},
    {"a run queued behind another command's task counts its bound from its own first lesson",
     kShortBound,
     {NextIs({"wait"}, DownloadState::Receiving), Advance(5000), NextIs({"start 11"}), Accept(11),
      Ends(TaskEnding::Network, 0, {"11 等待网络 1000"})}},
    {"a due lesson waits while another command's task runs",
     kDefault,
     {NextIs({"start 11"}), Accept(11), Ends(TaskEnding::Network, 0, {"11 等待网络 5000"}), Advance(6000),
      NextIs({"11 等待网络 0", "wait"}, DownloadState::Receiving),
      NextIs({"start 11"}, DownloadState::Completed)}},
};

// GoogleTest prints a parameter through this overload, so a failing case shows its sentence
// instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DownloadStepsCases : public testing::TestWithParam<Case> {};

TEST_P(DownloadStepsCases, FollowTheScript) {
  const Case& c = GetParam();
  auto now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  // Rows still listed; Delete removes one, and Next learns of it only through the predicate below.
  std::set<std::uint64_t> listed = {11, 12, 13};
  // The lambda reads `now` by reference, so each Advance is the time DownloadSteps sees on its
  // next call.
  DownloadSteps steps({{11, "u1", "p1"}, {12, "u2", "p2"}, {13, "u3", "p3"}}, c.waits, [&] { return now; });
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    Lines got;
    switch (step.op) {
      case Step::Next: {
        // Each Next yields the row texts it changed, then one word for its kind; e.g. a due retry
        // behind another command's task gives "11 等待网络 0" then "wait".
        auto decision = steps.Next(step.state, [&](std::uint64_t row) { return listed.count(row) > 0; });
        for (const RowText& text : decision.texts) got.push_back(Line(text));
        // decision.lesson is read only for Start, the one kind that names a row.
        got.push_back(decision.kind == Kind::Start  ? "start " + std::to_string(decision.lesson->rowId)
                      : decision.kind == Kind::Wait ? "wait"
                                                    : "done");
        break;
      }
      case Step::Accept:
      case Step::Refuse:
        got.push_back(Line(steps.Started(step.op == Step::Accept)));
        break;
      case Step::Poll: {
        // The total is fixed at 300 bytes and `value` is the length reached, so Ends(Complete,
        // 300, ...) is a whole file.
        DownloadProgress progress{step.state, "", 300, step.value, 0, step.ending};
        std::vector<RowText> texts = steps.Polled(progress);
        // Every poll first gives the running row's percentage; only its prefix is checked, so the
        // scripts leave percentages out and compare what follows.
        ASSERT_FALSE(texts.empty()) << "step " << i;
        EXPECT_EQ(GbkToUtf8(texts.front().status).rfind("已完成", 0), 0u) << "step " << i;
        for (std::size_t t = 1; t < texts.size(); ++t) got.push_back(Line(texts[t]));
        break;
      }
      case Step::Advance:
        now += milliseconds(step.value);
        break;
      case Step::Delete:
        listed.erase(static_cast<std::uint64_t>(step.value));
        break;
    }
    // ASSERT ends the case at the first mismatch, since every later step depends on the state this
    // one left.
    ASSERT_EQ(got, step.expected) << "step " << i;
  }
}

// Test names may hold only letters, digits and underscores, so cases are named by index and
// described by PrintTo.
INSTANTIATE_TEST_SUITE_P(Endings, DownloadStepsCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& caseInfo) {
                           return std::to_string(caseInfo.index);
                         });

// A zero or negative total gives 0 instead of dividing; done beyond total is held at 100; 429 of
// 1000 truncates to 42 and 1 of 3 to 33; 5<<31 and 5<<30 lie past 32 bits and still give 50.
TEST(DownloadSteps, PercentagesAreWholeAndBounded) {
  struct {
    std::int64_t total, done;
    int percent;
  } cases[] = {{0, 0, 0},
               {-1, 500, 0},
               {1000, 0, 0},
               {1000, 429, 42},
               {1000, 1000, 100},
               {1000, 3000, 100},
               {5LL << 31, 5LL << 30, 50},
               {3, 1, 33}};
  for (const auto& c : cases)
    EXPECT_EQ(ProgressPercent(c.total, c.done), c.percent) << c.total << " " << c.done;
  EXPECT_EQ(GbkToUtf8(PercentText(42)), "已完成42%");
}

// "Download all" over three rows, one deleted, one refused, one failing.
TEST(DownloadSteps, WalkTheRowsByTheManagersAnswers) {
  // Built without waits or a clock; no step below ends for the network, so neither comes into
  // play.
  DownloadSteps steps({{11, "u1", "p1"}, {12, "u2", "p2"}, {13, "u3", "p3"}, {14, "u4", "p4"}});
  std::set<std::uint64_t> listed = {11, 13, 14};  // row 12 was deleted meanwhile
  auto isListed = [&](std::uint64_t id) { return listed.count(id) > 0; };
  auto texts = [](const std::vector<RowText>& rows) {
    std::vector<std::string> out;
    for (const RowText& row : rows) out.push_back(std::to_string(row.rowId) + " " + GbkToUtf8(row.status));
    return out;
  };

  // Another command's task still runs: wait.
  EXPECT_EQ(steps.Next(DownloadState::Receiving, isListed).kind, DownloadSteps::Decision::Kind::Wait);
  // With the other task Completed, the first listed row starts.
  auto first = steps.Next(DownloadState::Completed, isListed);
  ASSERT_EQ(first.kind, DownloadSteps::Decision::Kind::Start);
  EXPECT_EQ(first.lesson->address, "u1");
  // The status holds the text alone; the row id is in its own field.
  EXPECT_EQ(GbkToUtf8(steps.Started(true).status), "正在下载");
  // While this run's own task is only Started, Next keeps waiting.
  EXPECT_EQ(steps.Next(DownloadState::Started, isListed).kind, DownloadSteps::Decision::Kind::Wait);
  EXPECT_EQ(texts(steps.Polled({DownloadState::Started, "", 9000, 0, 0})),
            std::vector<std::string>{"11 已完成0%"});
  // 50 of 200 is 25%; the Completed poll after it adds the completion line behind the percentage.
  EXPECT_EQ(texts(steps.Polled({DownloadState::Receiving, "", 200, 50, 0})),
            std::vector<std::string>{"11 已完成25%"});
  EXPECT_EQ(texts(steps.Polled({DownloadState::Completed, "", 200, 200, 0})),
            (std::vector<std::string>{"11 已完成100%", "11 已经完成"}));

  // Row 12 is no longer listed, so the walk passes over it to 13.
  auto second = steps.Next(DownloadState::Completed, isListed);
  ASSERT_EQ(second.kind, DownloadSteps::Decision::Kind::Start);
  EXPECT_EQ(second.lesson->rowId, 13u) << "the deleted row is skipped, never mistaken for another";
  // A refused start fails the row at once, with no network wait.
  RowText refused = steps.Started(false);
  EXPECT_EQ(std::to_string(refused.rowId) + " " + GbkToUtf8(refused.status), "13 下载失败");

  auto third = steps.Next(DownloadState::Completed, isListed);
  ASSERT_EQ(third.kind, DownloadSteps::Decision::Kind::Start);
  steps.Started(true);
  // With no ending given, a Failed state fails row 14 after its 60% (120 of 200).
  EXPECT_EQ(texts(steps.Polled({DownloadState::Failed, "", 200, 120, 0})),
            (std::vector<std::string>{"14 已完成60%", "14 下载失败"}));
  // With every row dealt with, Next reports Done and Done() agrees.
  EXPECT_EQ(steps.Next(DownloadState::Failed, isListed).kind, DownloadSteps::Decision::Kind::Done);
  EXPECT_TRUE(steps.Done());
}

}  // namespace
}  // namespace lumiq
