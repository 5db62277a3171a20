#include "output/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tletrack::cli {

namespace {
// Units that may be finished ahead of the writer, per thread: enough to keep
// every thread busy behind a slow unit, few enough to bound the memory.
constexpr std::size_t kAheadPerThread = 4;

struct Slot {
  std::string text;
  bool ready = false;
};
}  // namespace

int DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

bool ProduceInOrder(std::size_t count, int jobs,
                    const std::function<void(std::size_t unit, std::string* text)>& produce,
                    const std::function<bool(const std::string& text)>& consume) {
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), count);
  if (threads <= 1) {
    std::string text;
    for (std::size_t unit = 0; unit < count; ++unit) {
      text.clear();
      produce(unit, &text);
      if (!consume(text)) return false;
    }
    return true;
  }

  const std::size_t window = threads * kAheadPerThread;
  std::vector<Slot> slots(window);
  std::mutex mutex;
  std::condition_variable room;   // a worker may take the next unit
  std::condition_variable ready;  // the unit the writer waits for is done
  std::size_t next_unit = 0;      // the next unit a worker takes
  std::size_t next_out = 0;       // the next unit the writer consumes
  bool stop = false;
  std::exception_ptr failure;

  auto work = [&] {
    for (;;) {
      std::size_t unit = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock,
                  [&] { return stop || next_unit >= count || next_unit < next_out + window; });
        if (stop || next_unit >= count) return;
        unit = next_unit++;
      }
      // The slot is this thread's alone until it is marked ready: the unit
      // that used it before has been consumed.
      Slot& slot = slots[unit % window];
      try {
        produce(unit, &slot.text);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        room.notify_all();
        ready.notify_all();
        return;
      }
      std::lock_guard<std::mutex> lock(mutex);
      slot.ready = true;
      if (unit == next_out) ready.notify_all();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) pool.emplace_back(work);

  bool written = true;
  while (next_out < count) {
    Slot& slot = slots[next_out % window];
    {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return stop || slot.ready; });
      if (!slot.ready) break;  // stopped by a failure
    }
    const bool consumed = consume(slot.text);
    std::lock_guard<std::mutex> lock(mutex);
    slot.ready = false;
    slot.text.clear();
    ++next_out;
    if (!consumed) {
      written = false;
      stop = true;
    }
    room.notify_all();
    if (!consumed) break;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    room.notify_all();
  }
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
  return written;
}

}  // namespace tletrack::cli
