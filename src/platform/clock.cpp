#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace tlx::platform {

std::string Clock::DateText() const {
  DateTime t = Now();
  char buf[16];
  // The remainders hold each field to its column width.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}

std::string Clock::TimeText() const {
  DateTime t = Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

DateTime SystemClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

double SystemClock::Seconds() const {
  DateTime t = Now();
  auto now = std::chrono::system_clock::now().time_since_epoch();
  double frac = std::chrono::duration<double>(now).count();
  // Drops the whole seconds since the epoch and keeps the fraction, which is added to the local
  // time of day.
  frac -= static_cast<double>(static_cast<long long>(frac));
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + frac;
}

double SystemClock::Monotonic() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SystemClock::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace tlx::platform
