#include "signals/signal_generation.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <exception>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/cpus.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/number_format.h"
#include "platform/rounding.h"
#include "core/menu_kit.h"
#include "core/text_kit.h"
#include "core/tlx.h"
#include "signals/indicators.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"
#include "signals/signal_params.h"

namespace tlx::signals {
namespace {

constexpr shell::TextStyle kMenuStyle{14, 1};
constexpr shell::TextStyle kLineStyle{15, 1};

constexpr shell::MenuItem kMenuItems[] = {
    shell::MenuDoubleBox(1, 3, 20, 60, kMenuStyle),
    shell::MenuLine(3, 23, kMenuStyle, "Signal System Choice Menu for History"),
    shell::MenuLine(6, 2, kMenuStyle, "For a Share New to the System Option F9 must be chosen to compile all Signals."),
    shell::MenuSingleBox(8, 21, 20, 60, kMenuStyle),
    shell::MenuLine(10, 57, kLineStyle, "Key"),
    shell::MenuLine(12, 22, kLineStyle, "Finish                               F1"),
    shell::MenuLine(13, 22, kLineStyle, "Moving Average System                F2"),
    shell::MenuLine(14, 22, kLineStyle, "Long Term Channel System             F3"),
    shell::MenuLine(15, 22, kLineStyle, "Trend Movement System                F4"),
    shell::MenuLine(16, 22, kLineStyle, "Relative Strength Index              F5"),
    shell::MenuLine(17, 22, kLineStyle, "Weighted MAV Filter                  F8"),
    shell::MenuLine(18, 22, kLineStyle, "All Indices                          F9"),
    shell::MenuLine(21, 32, kMenuStyle, "Choose System Type"),
};
// The system choice of each key (F6 and F7 are taken but not shown).
constexpr shell::MenuKey kMenuKeys[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 7}, {8, 8}, {9, 6}};
// The menu clears the screen in the colours the console has and keeps its keys armed while the
// generation runs.
constexpr shell::Menu kSystemMenu{std::nullopt, kMenuItems, kMenuKeys, true};

constexpr int kAllIndices = 6;

bool Runs(int choice, int pass) { return choice == pass || choice == kAllIndices; }

// The date text of a period; a period before the first has no date and shows as blanks.
std::string PeriodDateOf(shell::Tlx& t, int period) {
  if (period < 1) return std::string(database::kDateRecordLength, ' ');
  database::ReadPeriodDate(t, period);
  return t.PeriodDate;
}

// ---- progress lines ----
//
// Each period of a share writes a progress line at a fixed place of the screen: the prices being
// retrieved on row 4, and one line per pass on rows 6, 8 and 10. A line overwrites the one before
// it at the same place but leaves whatever a longer earlier line wrote beyond its end. Nothing reads
// the keyboard (and so nothing shows the screen) while a share is worked on, so the lines that are
// overwritten entirely before the share's "completed" line are never seen: only the lines that
// reach beyond every later line on their row are written, in their order, which leaves the screen
// exactly as writing every line would.

// The printed length of a whole number 0 .. 9999999: a blank, the digits, a blank.
int PrintedIntegerLength(int v) {
  int digits = 1;
  while (v >= 10) {
    v /= 10;
    ++digits;
  }
  return digits + 2;
}

enum class PassLine { kMav, kChannel, kTrend, kRsi, kWeighted };

struct PassGroup {
  PassLine kind;
  PassPeriods periods;
};

// The progress lines of a share, worked out with its computation (on whichever thread computes
// it) and written by the filing thread: each as the row it stands on and its text.
using ProgressLines = std::vector<std::pair<int, std::string>>;

class ShareProgress {
 public:
  ShareProgress(const std::string& periodUnit, const std::string& shareName, int systemChoice, int share)
      : periodUnit_(periodUnit), shareName_(shareName), choice_(systemChoice), share_(share) {}

  std::string RetrieveLine(int period, float price) const {
    return "Retreive Prices" + platform::PrintedNumber(static_cast<float>(RecordOf(period))) +
           platform::PrintedNumber(static_cast<float>(period)) + platform::PrintedNumber(price);
  }

  std::string PassText(PassLine kind, int period) const {
    std::string head;
    switch (kind) {
      case PassLine::kMav: head = MavHead(1); break;
      case PassLine::kChannel: head = MavHead(2); break;
      case PassLine::kWeighted: head = MavHead(8); break;
      case PassLine::kTrend: head = "Signal Generation for Trend Index  " + periodUnit_; break;
      case PassLine::kRsi: head = "Signal Generation for RSI  " + periodUnit_; break;
    }
    return head + platform::PrintedNumber(static_cast<float>(period)) +
           platform::PrintedNumber(static_cast<float>(share_)) + shareName_;
  }

  static int RowOf(PassLine kind) {
    switch (kind) {
      case PassLine::kTrend: return 8;
      case PassLine::kRsi: return 10;
      default: return 6;
    }
  }

  // The retrieval lines of periods 1..n; `printedLength[p]` is the printed length of period p's price.
  void RetrievalLines(const PriceHistory& price, const std::array<uint8_t, kSeriesLength>& printedLength,
                      int maxPrinted, int n, ProgressLines& lines) const {
    std::vector<int> shown;
    int longestLater = 0;
    constexpr int kHead = 15;  // "Retreive Prices"
    for (int p = n; p >= 1; --p) {
      const int numbers = PrintedIntegerLength(static_cast<int>(RecordOf(p))) + PrintedIntegerLength(p);
      const int length = kHead + numbers + printedLength[static_cast<size_t>(p)];
      if (length > longestLater) {
        shown.push_back(p);
        longestLater = length;
      }
      // No earlier line can be longer than this bound.
      if (longestLater >= kHead + numbers + maxPrinted) break;
    }
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) lines.emplace_back(4, RetrieveLine(*it, price[static_cast<size_t>(*it)]));
  }

  // The pass lines, the passes in the order they ran. Within a pass only the last period's line can
  // be the longest (the period number grows, the rest stays).
  void PassLines(const std::vector<PassGroup>& groups, ProgressLines& lines) const {
    std::array<int, 26> longestLater{};
    std::vector<std::pair<int, std::string>> shown;  // row and text
    for (size_t g = groups.size(); g-- > 0;) {
      const PassGroup& group = groups[g];
      if (group.periods.Empty()) continue;
      const int row = RowOf(group.kind);
      std::string text = PassText(group.kind, group.periods.last);
      if (static_cast<int>(text.size()) > longestLater[static_cast<size_t>(row)]) {
        longestLater[static_cast<size_t>(row)] = static_cast<int>(text.size());
        shown.emplace_back(row, std::move(text));
      }
    }
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) lines.push_back(std::move(*it));
  }

 private:
  int64_t RecordOf(int period) const {
    return static_cast<int64_t>(database::kPeriodsPerBlock) * (share_ - 1) + period;
  }
  std::string MavHead(int code) const {
    return "Signal Generation for mav" + platform::PrintedNumber(static_cast<float>(choice_)) +
           platform::PrintedNumber(static_cast<float>(code)) + periodUnit_;
  }

  const std::string& periodUnit_;
  const std::string& shareName_;
  int choice_;
  int share_;
};

}  // namespace

namespace {

// One share computed ahead of its filing: its prices and their printed lengths for the retrieval
// lines, the signal records as the passes (and the combined signal) leave them, and the periods of
// each pass for the pass lines. Nothing of it is written until the filing thread takes it.
struct ShareWork {
  PriceHistory price{};
  std::array<uint8_t, kSeriesLength> printedLength{};
  int maxPrinted = 0;
  CombinedSeries CombinedSignal{};
  ShareSignals records;
  std::vector<PassGroup> groups;
  ProgressLines lines;     // the progress lines, in the order they are written
  std::string completed;   // the share's last line
  bool takenOver = false;  // computed by the filing thread while a helper was at it
  std::exception_ptr error;
};

// The prices of periods 1..n from their stored steps at a unit, each limited to 0..9999 pence (the
// limit scaled with the unit, so no stored value reaches it), and the printed lengths of the prices
// in pence; the longest printed length. (Vectorised: a step is divided by 1 or 10 and multiplied by
// 1 or 10, which gives each price exactly as its unit's own operation does.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("vect-cost-model=dynamic")
#endif
int SharePrices(const int16_t* steps, int n, int unit, float* price, uint8_t* printedLength) {
  const int factor = database::PriceStepFactor(unit);
  const float ceiling = 9999.0f * static_cast<float>(factor);
  const float divisor = unit <= 0 ? 10.0f : 1.0f;
  const float multiplier = unit >= 2 ? 10.0f : 1.0f;
  int longest = 0;
  for (int i = 0; i < n; ++i) {
    const int v = steps[i];
    const float p = static_cast<float>(v) / divisor * multiplier;
    const float atLeast0 = p < 0.0f ? 0.0f : p;
    price[i] = ceiling < atLeast0 ? ceiling : atLeast0;
    const int length = PrintedTenthsLength((v < 0 ? 0 : v) * factor);
    printedLength[i] = static_cast<uint8_t>(length);
    longest = length > longest ? length : longest;
  }
  return longest;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// Memory kept for the process's later runs and blocks, given back when a use of it ends and taken
// again by the next (fresh memory costs its page faults while the shares wait for it): the buffers
// of saved signal file images, and the work areas of the shares computed ahead.
template <class Item>
class KeptForProcess {
 public:
  // An item given back before, or an empty one.
  static Item Take() {
    std::lock_guard lock(Lock());
    if (Items().empty()) return Item{};
    Item item = std::move(Items().back());
    Items().pop_back();
    return item;
  }
  static void Give(Item item) {
    std::lock_guard lock(Lock());
    Items().push_back(std::move(item));
  }

 private:
  static std::mutex& Lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<Item>& Items() {
    static auto* items = new std::vector<Item>;  // kept for the process
    return *items;
  }
};

using SpareImages = KeptForProcess<std::string>;

// What every share's computation reads: the parameters, the price file and the images of the
// signal files (see SignalFileImage), each read once, by the thread that first computes a share of
// its block (so the reads of later blocks overlap the computation of earlier ones), and written
// whole as the filing leaves each block.
class ShareComputer {
 public:
  ShareComputer(shell::Tlx& t, platform::RecordFile& prices, int systemChoice, int n, int firstPeriod)
      : params_(SignalParamsFrom(t.SysParam)),
        units_(database::UnitTable::Load(t.Dir())),
        dir_(t.Dir()),
        prices_(prices),
        choice_(systemChoice),
        n_(n),
        firstPeriod_(firstPeriod),
        periodUnit_(t.PeriodUnit) {}

  // Has each share's progress lines worked out with its computation, with the names of the shares
  // from `first` on as the program shows them.
  void WorkOutProgress(int first, const std::vector<database::ShareRecord>& records) {
    names_.assign(static_cast<size_t>(first) + records.size(), std::string());
    for (size_t k = 0; k < records.size(); ++k) names_[static_cast<size_t>(first) + k] = records[k].name.substr(0, database::kShareNameShown);
  }

  // Opens share s's file for reading only its records (a run of one share, filed in place).
  void OpenShareFile(int share) {
    shareFile_ = std::make_unique<SignalFile>(dir_, SignalBlock(share), platform::RecordFile::ReadOnly{});
  }
  // The image of a block one of whose shares has been computed.
  SignalFileImage& Image(int block) { return *blocks_[static_cast<size_t>(block - 1)].image; }
  // Files share s's records into its block's image. The share's records are loaded by no other
  // thread meanwhile, unless the filing thread took the share over from a helper that may still be
  // loading them (`takenOver`): the store then waits for the block's loads.
  void StoreInImage(int share, ShareSignals& records, bool takenOver) {
    Block& b = blocks_[static_cast<size_t>(SignalBlock(share) - 1)];
    std::unique_lock lock(b.guard, std::defer_lock);
    if (takenOver) lock.lock();
    b.image->Store(records, share);
  }
  // Takes back the memory of a block's image once its file is saved, for the image of a later block
  // or run. The filing has left the block, so only a helper whose share the filing thread computed
  // itself can still come to load from it: it finds the image retired and stops (its work is not
  // used).
  void Recycle(SignalFileImage& image) {
    Block& b = blocks_[static_cast<size_t>(image.Block() - 1)];
    std::string buffer;
    {
      std::unique_lock lock(b.guard);
      b.retired = true;
      buffer = image.TakeBuffer();
    }
    SpareImages::Give(std::move(buffer));
  }
  int PriceUnit(int share) const { return units_.Of(share).price; }

  void Compute(int share, ShareWork& w) const {
    try {
      std::array<uint8_t, 2 * database::kPeriodsPerBlock> stored{};
      prices_.Read(share, stored);
      // Each price is limited to 0..9999 pence, the limit scaled with the share's unit (so no stored
      // value reaches it); the printed lengths are those of the prices in pence.
      const int unit = units_.Of(share).price;
      w.price[0] = 0.0f;
      std::array<int16_t, database::kPeriodsPerBlock> steps;
      for (int p = 1; p <= n_; ++p) steps[static_cast<size_t>(p - 1)] = platform::GetInt16(stored.data() + 2 * (p - 1));
      w.maxPrinted = SharePrices(steps.data(), n_, unit, w.price.data() + 1, w.printedLength.data() + 1);
      std::fill(w.CombinedSignal.begin() + 1, w.CombinedSignal.begin() + 1 + n_, kHoldCombined);
      if (shareFile_) w.records.Load(*shareFile_, share, unit);
      else if (!LoadFromImage(share, unit, w.records)) return;
      HistoryRun run(params_, w.price, n_, w.records, w.CombinedSignal);
      if (Runs(choice_, 1)) w.groups.push_back({PassLine::kMav, run.MovingAveragePass(firstPeriod_)});
      if (Runs(choice_, 2)) w.groups.push_back({PassLine::kChannel, run.ChannelPass(firstPeriod_)});
      if (Runs(choice_, 3)) w.groups.push_back({PassLine::kTrend, run.TrendMovementPass(firstPeriod_)});
      if (Runs(choice_, 4)) w.groups.push_back({PassLine::kRsi, run.RelativeStrengthPass(firstPeriod_)});
      if (Runs(choice_, 8)) w.groups.push_back({PassLine::kWeighted, run.WeightedAveragePass(firstPeriod_)});
      if (choice_ == kAllIndices) run.FileCombinedSignal(firstPeriod_);
      if (static_cast<size_t>(share) < names_.size()) {
        const std::string& name = names_[static_cast<size_t>(share)];
        const ShareProgress progress(periodUnit_, name, choice_, share);
        w.lines.clear();
        progress.RetrievalLines(w.price, w.printedLength, w.maxPrinted, n_, w.lines);
        progress.PassLines(w.groups, w.lines);
        w.completed = "Signal Generation completed for" + platform::PrintedNumber(static_cast<float>(share)) + name;
      }
    } catch (...) {
      w.error = std::current_exception();
    }
  }

 private:
  // The image of a block, read by the first caller (a failed read is tried again by the next). A
  // mutex rather than std::call_once, which is built on pthread_once here, and not every
  // pthread_once survives a function that throws (ThreadSanitizer's leaves the threads waiting in
  // it asleep for good).
  SignalFileImage& ImageOf(int block) const {
    Block& b = blocks_[static_cast<size_t>(block - 1)];
    std::lock_guard lock(b.reading);
    if (!b.image) b.image = std::make_unique<SignalFileImage>(dir_, block, SpareImages::Take());
    return *b.image;
  }

  static constexpr int kSignalBlocks = shell::kMaxShares / kSharesPerSignalFile;
  // Loads share s's records from its block's image; false when the image is retired.
  bool LoadFromImage(int share, int unit, ShareSignals& records) const {
    SignalFileImage& image = ImageOf(SignalBlock(share));
    Block& b = blocks_[static_cast<size_t>(SignalBlock(share) - 1)];
    std::shared_lock lock(b.guard);
    if (b.retired) return false;
    image.Load(records, share, unit);
    return true;
  }

  struct Block {
    std::mutex reading;       // the image's read
    std::shared_mutex guard;  // a store or the image's retirement against the loads
    bool retired = false;     // the image's memory is taken back
    std::unique_ptr<SignalFileImage> image;
  };
  SignalParams params_;
  database::UnitTable units_;
  const platform::DataDir& dir_;
  platform::RecordFile& prices_;
  int choice_;
  int n_;
  int firstPeriod_;
  std::string periodUnit_;
  std::vector<std::string> names_;  // by share number, for the progress lines
  mutable std::array<Block, kSignalBlocks> blocks_;
  std::unique_ptr<SignalFile> shareFile_;
};

// What each helper waits before each share it computes (SetSignalHelperDelay).
std::atomic<int> helperDelay{0};

// A pause inside a spin (it lets the other thread of the core run).
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits, without sleeping, at most a short while for `came()` to hold; whether it did. A share is
// computed in about 20 microseconds and filed in a few, so what a thread of a run waits for mostly
// comes within that bound, sooner than a sleeping thread could be woken (and a wake costs the waker
// as much as filing a share). A longer wait goes to sleep.
template <class Came>
bool SpinFor(Came came) {
  constexpr auto kBound = std::chrono::microseconds(40);
  const auto until = std::chrono::steady_clock::now() + kBound;
  for (unsigned k = 1;; ++k) {
    if (came()) return true;
    SpinPause();
    if (k % 64 == 0 && std::chrono::steady_clock::now() >= until) return came();
  }
}

// The helper threads of the process's signal generation runs: a queue of jobs and the threads that
// run them, kept for the later runs (they sleep on a condition variable in between, and the process
// ends with them). A run's computing helpers and its file writes are jobs; a job never waits for a
// job queued after it, so the queue never stalls. A thread is started only for a job that no thread
// asleep or already starting can take; a run about to come has its threads started beforehand
// (Prepare), since a thread starting on a processor that sleeps can take a millisecond to run.
class JobPool {
 public:
  static JobPool& Instance() {
    static JobPool* pool = new JobPool;  // never destroyed: its threads end with the process
    return *pool;
  }
  // Makes sure `count` threads are in the pool; the missing ones are started by a thread of their
  // own, and the caller goes on at once.
  void Prepare(int count) {
    size_t missing = 0;
    {
      std::lock_guard lock(m_);
      if (static_cast<size_t>(std::max(count, 0)) <= threads_) return;
      missing = static_cast<size_t>(count) - threads_;
      threads_ += missing;
      starting_ += missing;
    }
    Start(missing);
  }
  // Queues the jobs, wakes the sleeping threads for them (one call wakes them all) and starts
  // threads for the jobs that no thread asleep or starting can take.
  void Run(std::vector<std::function<void()>> jobs) {
    size_t start = 0;
    bool wake = false;
    const size_t count = jobs.size();
    {
      std::lock_guard lock(m_);
      for (auto& job : jobs) jobs_.push_back(std::move(job));
      const size_t idle = waiting_ + starting_;
      wake = waiting_ > 0;
      start = count > idle ? count - idle : 0;
      threads_ += start;
      starting_ += start;
    }
    if (wake && count > 1) work_.notify_all();
    else if (wake) work_.notify_one();
    Start(start);
  }

 private:
  // Starts `count` threads: one from here, and that one starts the others. Threads the system will
  // not give are taken off the counts (a run then does the work on fewer threads, its own at
  // least: it never waits for a job that has not begun).
  void Start(size_t count) {
    if (count == 0) return;
    try {
      std::thread([this, count] {
        size_t started = 1;
        try {
          for (; started < count; ++started) std::thread([this] { Serve(); }).detach();
        } catch (const std::system_error&) {
          NotStarted(count - started);
        }
        Serve();
      }).detach();
    } catch (const std::system_error&) {
      NotStarted(count);
    }
  }
  void NotStarted(size_t count) {
    std::lock_guard lock(m_);
    threads_ -= count;
    starting_ -= count;
  }
  void Serve() {
    std::unique_lock lock(m_);
    --starting_;
    for (;;) {
      while (jobs_.empty()) {
        ++waiting_;
        work_.wait(lock);
        --waiting_;
      }
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
    }
  }

  std::mutex m_;
  std::condition_variable work_;
  std::deque<std::function<void()>> jobs_;
  size_t threads_ = 0;   // threads started
  size_t waiting_ = 0;   // threads inside the wait for a job
  size_t starting_ = 0;  // threads started that have not yet come to their first job
};

// The way into a run's jobs on the pool. A run does not wait for a job that has not begun: on a
// machine whose idle processors sleep, a pool thread can begin milliseconds after it was called,
// when the run has long done the work itself. A job that begins after the run closed the gate does
// nothing (the gate outlives the run, shared by its jobs); closing waits only for the jobs inside.
class RunGate {
 public:
  bool Enter() {
    std::lock_guard lock(m_);
    if (closed_) return false;
    ++inside_;
    return true;
  }
  void Leave() {
    std::lock_guard lock(m_);
    if (--inside_ == 0) none_.notify_all();
  }
  void Close() {
    std::unique_lock lock(m_);
    closed_ = true;
    none_.wait(lock, [this] { return inside_ == 0; });
  }

 private:
  std::mutex m_;
  std::condition_variable none_;
  int inside_ = 0;
  bool closed_ = false;
};

// Runs `count` copies of `job` on the pool inside `gate`.
void RunInside(const std::shared_ptr<RunGate>& gate, int count, const std::function<void()>& job) {
  std::vector<std::function<void()>> jobs;
  for (int k = 0; k < count; ++k) {
    jobs.emplace_back([gate, job] {
      if (!gate->Enter()) return;
      job();
      gate->Leave();
    });
  }
  JobPool::Instance().Run(std::move(jobs));
}

// The work areas of the process's runs, kept from one run to the next (a full run's ring is half a
// megabyte). An area is made by the thread that first computes a share in it, so a process's first
// run spreads the making over its helpers.
using WorkAreas = KeptForProcess<std::unique_ptr<ShareWork>>;

// The shares of a run computed ahead, in ascending order, by the pool's helper threads, into a ring
// of work areas that the filing thread hands back as it files each share (so at most a ring's worth
// of shares is ahead of the filing). A share the filing thread comes to that no helper has taken it
// computes itself, in an area of its own; one a helper is still computing it waits for a short
// bound (SpinFor) and then computes itself too, leaving the helper's result unused: a helper that
// began late on a processor that had to wake from sleep, whose first shares can take several times
// as long as the filing thread's, never holds the filing up by more than that bound, and the filing
// thread never sleeps. A helper waiting for its work area spins for the bound and then sleeps on a
// condition variable, woken only when an area it waits for is handed back.
class ShareCompute {
 public:
  ShareCompute(const ShareComputer& computer, std::vector<int> shares, int helpers)
      : computer_(computer), shares_(std::move(shares)), state_(new std::atomic<uint8_t>[shares_.size() + 1]) {
    for (size_t i = 0; i < shares_.size(); ++i) state_[i].store(kOpen, std::memory_order_relaxed);
    helpers_ = std::clamp(helpers, 0, std::max(static_cast<int>(shares_.size()) - 1, 0));
    const size_t slots = std::min(4 * static_cast<size_t>(helpers_ + 1), std::max<size_t>(shares_.size(), 1));
    work_.resize(slots + 1);  // the ring, and the filing thread's own area last
    for (auto& area : work_) area = WorkAreas::Take();
    slots_ = slots;
    if (!work_[slots_]) work_[slots_] = std::make_unique<ShareWork>();
    filedThrough_.reset(new std::atomic<int64_t>[slots_]);
    held_.reset(new std::atomic<bool>[slots_]);
    slotWaiters_.assign(slots_, 0);
    for (size_t j = 0; j < slots_; ++j) {
      filedThrough_[j].store(static_cast<int64_t>(j) - static_cast<int64_t>(slots_), std::memory_order_relaxed);
      held_[j].store(false, std::memory_order_relaxed);
    }
    if (helpers_ > 0) RunInside(gate_, helpers_, [this] { Help(); });
  }
  ~ShareCompute() {
    if (helpers_ > 0) {
      {
        std::lock_guard lock(m_);
        stopped_.store(true, std::memory_order_release);
      }
      slotFreed_.notify_all();
      gate_->Close();
    }
    for (auto& area : work_) {
      if (area) WorkAreas::Give(std::move(area));
    }
  }
  ShareCompute(const ShareCompute&) = delete;
  ShareCompute& operator=(const ShareCompute&) = delete;

  // The work of the i-th share of the list (taken in order), computed; an error met in computing
  // it is thrown here.
  ShareWork& Take(size_t i) {
    filing_.store(static_cast<int64_t>(i), std::memory_order_release);
    bool spun = false;
    for (;;) {
      uint8_t state = state_[i].load(std::memory_order_acquire);
      if (state == kReady) return Checked(*work_[i % slots_]);
      if (state == kClaimed && !spun) {
        spun = true;
        SpinFor([&] { return state_[i].load(std::memory_order_acquire) != kClaimed; });
        continue;
      }
      // A share no helper has, or one a helper is still at after the spin, is computed here (a
      // failed exchange means a helper took the share or finished it meanwhile: look again).
      const uint8_t taken = state == kOpen ? kFiled : kAbandoned;
      if (state_[i].compare_exchange_strong(state, taken, std::memory_order_acq_rel)) {
        ShareWork& own = *work_[slots_];
        Compute(i, own);
        own.takenOver = taken == kAbandoned;
        return Checked(own);
      }
    }
  }
  // Hands the i-th share's work area back once the share is filed.
  void Release(size_t i) {
    bool wake = false;
    {
      std::lock_guard lock(m_);
      filedThrough_[i % slots_].store(static_cast<int64_t>(i), std::memory_order_release);
      wake = slotWaiters_[i % slots_] > 0;
    }
    if (wake) slotFreed_.notify_all();
  }

 private:
  // A share is open until a helper or the filing thread takes it; a helper's share is ready when
  // computed, or abandoned when the filing thread computed it itself meanwhile.
  enum : uint8_t { kOpen, kClaimed, kReady, kFiled, kAbandoned };

  static ShareWork& Checked(ShareWork& w) {
    if (w.error) std::rethrow_exception(w.error);
    return w;
  }
  // Whether share i's work area is free for it: the share a ring before it is filed, and no helper
  // is still computing in the area (one whose share the filing thread computed itself).
  bool SlotFreeFor(size_t i) const {
    const size_t slot = i % slots_;
    return filedThrough_[slot].load(std::memory_order_acquire) >= static_cast<int64_t>(i) - static_cast<int64_t>(slots_) &&
           !held_[slot].load(std::memory_order_acquire);
  }
  bool Stopped() const { return stopped_.load(std::memory_order_acquire); }

  // A helper's part: takes the next open share after the one being filed, waits for its work area,
  // computes it, until none is left.
  void Help() {
    for (;;) {
      size_t i = 0;
      {
        std::unique_lock lock(m_);
        i = std::max(cursor_, static_cast<size_t>(filing_.load(std::memory_order_acquire) + 1));
        while (i < shares_.size() && state_[i].load(std::memory_order_acquire) != kOpen) ++i;
        if (Stopped() || i >= shares_.size()) return;
        cursor_ = i + 1;
        if (!SlotFreeFor(i)) {
          lock.unlock();
          SpinFor([&] { return Stopped() || SlotFreeFor(i); });
          lock.lock();
        }
        while (!Stopped() && !SlotFreeFor(i)) {
          ++slotWaiters_[i % slots_];
          slotFreed_.wait(lock);
          --slotWaiters_[i % slots_];
        }
        if (Stopped()) return;
      }
      uint8_t open = kOpen;
      if (!state_[i].compare_exchange_strong(open, kClaimed, std::memory_order_acq_rel)) continue;
      const size_t slot = i % slots_;
      held_[slot].store(true, std::memory_order_release);
      if (const int delay = helperDelay.load(std::memory_order_relaxed); delay > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
      }
      Compute(i, *Area(slot));
      // The area is let go before the share is shown ready, so that a helper waiting for the area
      // after the share is filed finds it free.
      std::lock_guard lock(m_);
      held_[slot].store(false, std::memory_order_release);
      uint8_t claimed = kClaimed;
      const bool used = state_[i].compare_exchange_strong(claimed, kReady, std::memory_order_acq_rel);
      if (!used && slotWaiters_[slot] > 0) slotFreed_.notify_all();
    }
  }

  // The ring's area of a slot, made by the first helper to use it.
  std::unique_ptr<ShareWork>& Area(size_t slot) {
    std::unique_ptr<ShareWork>& area = work_[slot];
    if (!area) area = std::make_unique<ShareWork>();
    return area;
  }

  void Compute(size_t i, ShareWork& w) {
    w.groups.clear();
    w.takenOver = false;
    w.error = nullptr;
    w.maxPrinted = 0;
    computer_.Compute(shares_[i], w);
  }

  const ShareComputer& computer_;
  std::vector<int> shares_;
  int helpers_ = 0;
  size_t slots_ = 1;
  std::mutex m_;
  std::condition_variable slotFreed_;  // the helpers' wait
  std::vector<int> slotWaiters_;       // the helpers that sleep waiting for each slot
  std::unique_ptr<std::atomic<uint8_t>[]> state_;
  std::vector<std::unique_ptr<ShareWork>> work_;
  // Of each slot of the ring: the last share filed from it, and whether a helper computes in it.
  std::unique_ptr<std::atomic<int64_t>[]> filedThrough_;
  std::unique_ptr<std::atomic<bool>[]> held_;
  std::atomic<int64_t> filing_{-1};  // the share the filing thread is at
  size_t cursor_ = 0;                // where the helpers look for the next open share
  std::atomic<bool> stopped_{false};
  std::shared_ptr<RunGate> gate_ = std::make_shared<RunGate>();
};

// The writes of a run's signal files: a block's file is written whole as soon as the filing has
// left the block (no later share of the run belongs to it), on a thread of the pool, while the
// shares after it are computed and filed; most of a write's time is the wait for its sync, which so
// overlaps the computation and the other writes. The last block's file is written on the filing
// thread, and so is any earlier one whose pool thread has not begun by then. Finish waits for
// every write and throws the first failure, in block order.
class FileSaves {
 public:
  FileSaves(const FileSaves&) = delete;
  FileSaves& operator=(const FileSaves&) = delete;
  ~FileSaves() { gate_->Close(); }

  explicit FileSaves(ShareComputer& computer) : computer_(computer) {}

  void Start(SignalFileImage& image) {
    if (!image.Unsaved()) {  // its file stands as it is
      computer_.Recycle(image);
      return;
    }
    {
      std::lock_guard lock(m_);
      waiting_.push_back(&image);
    }
    RunInside(gate_, 1, [this] { SaveWaiting(); });
  }
  void Finish(SignalFileImage* last) {
    while (SaveWaiting()) {
    }
    if (last) Save(*last);
    gate_->Close();
    for (const auto& f : failures_) {
      if (f) std::rethrow_exception(f);
    }
  }

 private:
  // Saves the longest waiting image, if any is left; whether one was.
  bool SaveWaiting() {
    SignalFileImage* image = nullptr;
    {
      std::lock_guard lock(m_);
      if (waiting_.empty()) return false;
      image = waiting_.front();
      waiting_.pop_front();
    }
    Save(*image);
    return true;
  }
  // Saves an image, its memory taken back as soon as its bytes are written (before the sync).
  void Save(SignalFileImage& image) {
    bool recycled = false;
    try {
      image.Save([&] {
        computer_.Recycle(image);
        recycled = true;
      });
    } catch (...) {
      failures_[static_cast<size_t>(image.Block() - 1)] = std::current_exception();
    }
    if (!recycled) computer_.Recycle(image);
  }

  ShareComputer& computer_;
  std::mutex m_;
  std::deque<SignalFileImage*> waiting_;  // images whose files are to be written
  std::shared_ptr<RunGate> gate_ = std::make_shared<RunGate>();
  std::array<std::exception_ptr, shell::kMaxShares / kSharesPerSignalFile> failures_{};
};

}  // namespace

void SetSignalHelperDelay(int microseconds) { helperDelay.store(std::max(microseconds, 0)); }

int SignalThreads(int shares, int periods, int cpus) {
  // About an eighth of a full system's passes for each thread: fewer shares or periods than that
  // are done sooner by one thread than by waking another.
  constexpr int64_t kWorkPerThread = 16 * static_cast<int64_t>(kSignalPeriods);
  const int64_t work = static_cast<int64_t>(std::max(shares, 0)) * std::max(periods, 1);
  const int byWork = static_cast<int>(std::clamp<int64_t>(work / kWorkPerThread, 1, 8));
  return std::clamp(std::min(byWork, cpus > 0 ? cpus : platform::FreeCpus()), 1, 8);
}

int SystemChoiceOfKey(int key) {
  for (const shell::MenuKey& k : kMenuKeys) {
    if (k.key == key) return k.choice;
  }
  return -1;
}

void ShowSignalSystemMenu(shell::Tlx& t) { shell::DrawMenu(t, kSystemMenu); }

void SignalSystemPath(shell::Tlx& t) {
  auto& keys = t.Keys();
  t.SystemChoice = shell::RunMenu(t, kSystemMenu);
  t.RunMode = shell::RunMode::kSignals;
  // F1..F9 stay armed while the routine runs: a function key pressed then is taken by the menu
  // mechanism and ignored.
  struct Disarm {
    platform::Keyboard& keys;
    ~Disarm() { keys.KeysOff(); }
  } disarm{keys};
  RunSignalGeneration(t);
}

void RunSignalGeneration(shell::Tlx& t) {
  auto& out = t.Out();
  auto& keys = t.Keys();
  // Finish goes back to the main menu.
  if (t.SystemChoice == 0) {
    out.Tab(12);
    out.Line("Return to Main Menu");
    return;
  }
  // The pool's threads for the run (its helpers, and some for the file writes) are started while
  // the questions are asked.
  constexpr int kWriteThreads = 4;
  JobPool::Instance().Prepare(SignalThreads(static_cast<int>(t.ShareCount()), t.Period()) - 1 + kWriteThreads);
  // The parameters, then the current period (and in weekly mode the period a year ago).
  SignalParamDialogue(t);
  const int n = t.Period();
  out.NewLine();
  out.Tab(25);
  out.Text("Current " + t.PeriodUnit + " No. is ").Num(static_cast<float>(n)).Text(PeriodDateOf(t, n)).NewLine();
  if (!t.Daily()) {
    out.Tab(16);
    out.Text("This " + t.PeriodUnit + " 1 Year Ago was No. ").Num(static_cast<float>(n - 52));
    out.Text(PeriodDateOf(t, n - 52)).NewLine();
  }
  // The first period to compile, raised above the windows the indicators need.
  out.NewLine();
  out.Text("          What is " + t.PeriodUnit + " No of first " + t.PeriodUnit + " for Signal Compilation ");
  float e = platform::InputNumber(out, keys, "", true);
  if (e <= 0.0f) return;
  e = RaiseFirstPeriod(e, t.SysParam);
  // All shares, or a range of them chosen from the list.
  out.NewLine();
  out.Line("          Is Revision of Signals Required for All Coys ?");
  out.Text("          Y for Yes N for No, E for Exit. ");
  const uint8_t answer = platform::WaitChar(keys);
  float first = 0.0f;
  float last = 0.0f;
  if (platform::IsKey(answer, 'Y')) {
    first = 1.0f;
    last = t.ShareCount();
  } else if (platform::IsKey(answer, 'N')) {
    database::ShowShareList(t, "Share Names - Signal Revision Routine", shell::ListMode::kShares, kMenuStyle);
    out.Locate(23, 10);
    out.Line("What is Range of Coy nos. of Coys Needing Signal Calculation ? ");
    out.Locate(24, 10);
    first = platform::InputNumber(out, keys, "First Coy No ? ", false);
    if (first < 0.0f) return;
    out.Locate(24, 40);
    last = platform::InputNumber(out, keys, "Last  Coy No ? ", false);
  } else {
    return;
  }
  GenerateSignals(t, t.SystemChoice, e, platform::WholeNumber(first), platform::WholeNumber(last));
}

void GenerateSignals(shell::Tlx& t, int systemChoice, float firstSignalPeriod, int firstShare, int lastShare,
                     int threads) {
  // DB.T is opened (and so created when missing) even when no share is in the range.
  platform::RecordFile prices(t.Dir().Resolve(database::kPriceFile), 2 * database::kPeriodsPerBlock);
  if (static_cast<int64_t>(firstShare) * lastShare == 0 || lastShare < firstShare) return;
  if (firstShare < 1) firstShare = 1;

  auto& out = t.Out();
  const int n = std::clamp(t.Period(), 0, kSignalPeriods);
  const int firstPeriod = FirstPeriodOf(firstSignalPeriod, n);

  // The share-name records of the run in one read; each is taken into the program's state when its
  // share comes up, as reading it then would. The shares to compute are those not passed over.
  const int lastKnown = std::min(lastShare, shell::kMaxShares);
  const std::vector<database::ShareRecord> catalogue = database::ReadShareRecordsAt(t.Dir(), firstShare, lastKnown);
  std::vector<int> computed;
  for (int s = firstShare; s <= lastKnown; ++s) {
    if (catalogue[static_cast<size_t>(s - firstShare)].indexCode != 0) computed.push_back(s);
  }
  ShareComputer computer(t, prices, systemChoice, n, firstPeriod);
  computer.WorkOutProgress(firstShare, catalogue);
  const int threadCount = threads > 0 ? threads : SignalThreads(static_cast<int>(computed.size()), n);

  // The signal file of each block the filing reaches is written whole once the filing has left the
  // block, or the run is over (or ended by Esc or a failure), holding every share filed before.
  FileSaves saves(computer);
  SignalFileImage* reached = nullptr;
  std::exception_ptr ended;
  try {
    ShareCompute work(computer, computed, threadCount - 1);
    size_t next = 0;
    for (int s = firstShare; s <= lastKnown; ++s) {
      // A suppressed share (index code 0) is passed over.
      t.ShareNo = s;
      database::ApplyShareRecord(t, catalogue[static_cast<size_t>(s - firstShare)]);
      if (t.ShareIndexCode[static_cast<size_t>(s)] == 0.0f) continue;
      // The share's heading.
      out.Cls();
      out.Locate(2, 10);
      out.Text("Signal Generation for ").Num(static_cast<float>(s)).Text(t.ShareName).NewLine();
      // The stored prices and the passes over them, computed ahead.
      const size_t i = next++;
      ShareWork& w = work.Take(i);
      // The signal file of the share's block (read when the share was computed); the one the filing
      // leaves is written.
      const int block = SignalBlock(s);
      if (!reached || reached->Block() != block) {
        if (reached) saves.Start(*reached);
        reached = &computer.Image(block);
      }
      for (const auto& [row, text] : w.lines) {
        out.Locate(row, 6);
        out.Text(text).NewLine();
      }
      // The share is done.
      out.Locate(20, 10);
      out.Text(w.completed).NewLine();
      // The records filed, with the passes' own fields; Esc is looked for between shares.
      computer.StoreInImage(s, w.records, w.takenOver);
      work.Release(i);
      t.Keys().PollForEscape();
    }
  } catch (...) {
    ended = std::current_exception();
  }
  saves.Finish(reached);
  if (ended) std::rethrow_exception(ended);
  // Share numbers beyond the system's are passed over; of their records only the last one read
  // stays in the program's state.
  if (lastShare > lastKnown) {
    t.ShareNo = lastShare;
    database::ReadShareRecord(t);
  }
}

void RecomputeShareSignals(shell::Tlx& t, int share) {
  if (share < 1 || share > shell::kMaxShares) return;
  platform::RecordFile prices(t.Dir().Resolve(database::kPriceFile), 2 * database::kPeriodsPerBlock);
  const int n = std::clamp(t.Period(), 0, kSignalPeriods);
  const int firstPeriod = FirstPeriodOf(RaiseFirstPeriod(1.0f, t.SysParam), n);
  // The records are written in place (the callers make the change part of a larger one).
  SignalChannel channel(t.Dir());
  OpenSignalFile(channel, SignalBlock(share));
  ShareComputer computer(t, prices, kAllIndices, n, firstPeriod);
  computer.OpenShareFile(share);
  auto w = std::make_unique<ShareWork>();
  computer.Compute(share, *w);
  if (w->error) std::rethrow_exception(w->error);
  w->records.Store(channel, share);
}

}  // namespace tlx::signals
