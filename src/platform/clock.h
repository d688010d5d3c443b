// Date, time of day and a seconds count.
#pragma once

#include <string>

namespace tlx::platform {

struct DateTime {
  int year = 2000;   // four digits
  int month = 1;     // 1..12
  int day = 1;       // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
  // Seconds since midnight, with fractions.
  virtual double Seconds() const = 0;
  // Sleeps (or, for a fake clock, advances time).
  virtual void Sleep(double seconds) = 0;
  // Seconds from an arbitrary start that never go back (not at midnight, not when the date is set):
  // for measuring how long something took. A fake clock gives its seconds count.
  virtual double Monotonic() const { return Seconds(); }

  // The system date as "mm-dd-yyyy" and the time as "hh:mm:ss".
  std::string DateText() const;
  std::string TimeText() const;
};

class SystemClock : public Clock {
 public:
  DateTime Now() const override;
  double Seconds() const override;
  void Sleep(double seconds) override;
  double Monotonic() const override;
};

// A clock that stands still unless advanced, for tests and scripted sessions.
class FixedClock : public Clock {
 public:
  explicit FixedClock(DateTime t) : t_(t) {}
  DateTime Now() const override { return t_; }
  double Seconds() const override { return t_.hour * 3600.0 + t_.minute * 60.0 + t_.second + extra_; }
  void Sleep(double seconds) override { extra_ += seconds; }
  void Set(DateTime t) { t_ = t; extra_ = 0; }

 private:
  DateTime t_;
  double extra_ = 0;
};

}  // namespace tlx::platform
