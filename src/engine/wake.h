#pragma once
// What a window's frame loop may sleep through. The loop sleeps while nothing moves; whatever
// counts time without moving anything on the screen (a timer, a clock that shows seconds, a
// delayed call) asks here for the frame it needs, by a deadline or at once. A request holds
// until the loop next decides whether to sleep (the end of the frame it is made in, or of the
// next frame when made between frames): whatever still waits asks again in its next frame, so
// a timer that is stopped or gone simply stops asking and nothing has to be cancelled.
#include <cstdint>
#include <optional>

namespace eng {

class WakeRequests {
 public:
  // The running app's requests; null when no app runs (tests of single parts), and then the
  // free functions below do nothing.
  static WakeRequests* Current();
  static void SetCurrent(WakeRequests* requests);

  // A frame no later than `seconds` of real time from now; zero or less asks for the next frame
  // at once.
  void In(double seconds);
  // The next frame at once: something moves by itself.
  void Now() { now_ = true; }

  // For the loop: forgets the requests once it has decided on them.
  void Clear();
  bool now() const { return now_; }
  // Seconds of real time from now to the earliest deadline asked for, at least 0; none when no
  // deadline was asked for.
  std::optional<double> SecondsToEarliest() const;

  // Safe from any thread: makes a sleeping loop run a frame soon (a line of script input came).
  static void PostFromAnyThread();
  // The SDL event type that PostFromAnyThread sends (registered on first use).
  static uint32_t EventType();

 private:
  static double NowSeconds();
  bool now_ = false;
  std::optional<double> earliest_;  // absolute, in NowSeconds()
};

// Asks the running app for a frame within `seconds`, or at once.
void WakeIn(double seconds);
void WakeNow();

}  // namespace eng
