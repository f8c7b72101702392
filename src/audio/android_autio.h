#pragma once
// The two short, frequent sounds (a tap's card move and the error shake), made for latency:
// decoded once into memory when the player is made, with the codec's leading padding trimmed,
// and played at once on channels of their own that the general players never take, so a tap's
// sound is mixed from the next audio buffer. A sound switch that is off plays nothing at all.
#include <functional>
#include <memory>
#include <string>

namespace eng {
class Audio;
class Clip;
}  // namespace eng

class AndroidAutio {
 public:
  static constexpr const char* kErrorFile = "error.ogg";
  static constexpr const char* kFlipCardFile = "flip_card.mp3";
  // Channels kept for these sounds: a quick second tap does not cut the first one off.
  static constexpr int kStreams = 4;

  // Loads the error sound and then the card sound from `folder`; either may be missing (logged
  // once by the loader) and then stays silent. `soundOn` is the sound switch. Reserves channels
  // 0..kStreams-1 of `audio` (null: silent). Becomes the instance when there is none.
  AndroidAutio(eng::Audio* audio, const std::string& folder, std::function<bool()> soundOn);
  ~AndroidAutio();
  AndroidAutio(const AndroidAutio&) = delete;
  AndroidAutio& operator=(const AndroidAutio&) = delete;

  // Plays sound `id` of the instance (nothing without one, or with the switch off).
  static void Play(int id);
  static int ErrorID() { return errorID; }
  static int Flip_cardID() { return flip_cardID; }
  static AndroidAutio* Instance();

  // The channel the last sound went to, -1 when none started.
  int last_channel() const { return lastChannel_; }
  // The first channel free for other players.
  static constexpr int FirstFreeChannel() { return kStreams; }

 private:
  void PlayOwn(int id);

  static inline int errorID = 0;
  static inline int flip_cardID = 1;
  eng::Audio* audio_;
  std::function<bool()> soundOn_;
  std::shared_ptr<eng::Clip> sounds_[2];
  int next_ = 0;
  int lastChannel_ = -1;
};
