#pragma once
// The game's three sounds as the flow and the move states ask for them: the deal through the
// general sound player (clip 0 of its table), the card move and the error through the quick
// player, and the master volume that the sound switch drives. Made from the "sound" archive;
// a sound that is missing or cannot be decoded is logged once and stays silent.
#include <functional>
#include <memory>

#include "engine/handle.h"
#include "flow/game_controller_services.h"
#include "play/play_services.h"

namespace eng {
class Assets;
class Audio;
class Node;
class TaskRunner;
}  // namespace eng

class AndroidAutio;
class AudioManager;

class GameSounds final : public GameAudio, public MoveSounds {
 public:
  // Puts the sound player on a child "Audio" of `parent`. `audio` may be null or closed: then
  // everything is silent (the device's absence was logged when it failed to open).
  GameSounds(eng::Node& parent, eng::Audio* audio, eng::TaskRunner& tasks, eng::Assets& assets,
             std::function<bool()> soundOn);
  ~GameSounds() override;

  void SetMasterVolume(float volume) override;
  void PlayDealSound() override;
  void PlayFlipCard() override;
  void PlayError() override;

  AudioManager* manager() const;

 private:
  eng::Audio* audio_;
  std::unique_ptr<AndroidAutio> quick_;
  eng::Handle<AudioManager> manager_;
};
