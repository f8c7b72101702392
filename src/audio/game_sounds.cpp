/*
 * Wires two players to one archive and one device, then turns game events into calls on them. The
 * constructor hands both players a null device when the given one is closed, so they still exist
 * and run silently. Only the quick sounds ask soundOn; the deal sound is governed here by the
 * master volume alone.
 */
#include "audio/game_sounds.h"

#include "audio/android_autio.h"
#include "audio/audio_manager.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/node.h"

namespace {

constexpr const char* kArchive = "sound";
// The general player's clip table: index 0 is the deal.
constexpr const char* kClipNames[] = {"deal"};

}  // namespace

GameSounds::GameSounds(eng::Node& parent, eng::Audio* audio, eng::TaskRunner& tasks, eng::Assets& assets,
                       std::function<bool()> soundOn)
    : audio_(audio) {
  eng::Archive* archive = assets.Open(kArchive);
  const bool live = audio_ && audio_->is_open();
  if (!archive) eng::LogError("audio: the sound archive is missing; the game is silent");
  std::vector<std::shared_ptr<eng::Clip>> clips;
  for (const char* name : kClipNames) {
    const auto path = archive ? archive->AudioPath(name) : std::nullopt;
    if (archive && !path) eng::LogError(std::string("audio: the sound archive has no sound \"") + name + "\"");
    // A null is stored for a sound that cannot be loaded, so that the table index still matches
    // kClipNames.
    clips.push_back(live && path ? audio_->Load(path->string()) : nullptr);
  }
  std::string folder;
  if (archive)
    if (const auto error = archive->AudioPath("error")) folder = error->parent_path().string();
  // Both quick files are looked up beside the archive's error sound; without that entry the folder
  // is empty and the player gets no device.
  quick_ = std::make_unique<AndroidAutio>(live && !folder.empty() ? audio_ : nullptr, folder, std::move(soundOn));
  eng::Node* node = parent.AddChild("Audio");
  manager_ = node->AddComponent<AudioManager>(live ? audio_ : nullptr, tasks, std::move(clips),
                                              AndroidAutio::FirstFreeChannel());
}

GameSounds::~GameSounds() {
  // The manager lives on a node of the parent, so it may be gone already, or may outlast this
  // object and must be silenced here.
  if (AudioManager* manager = manager_.Get()) manager->StopAll();
}

AudioManager* GameSounds::manager() const { return manager_.Get(); }

void GameSounds::SetMasterVolume(float volume) {
  if (audio_) audio_->set_master_volume(volume);
}

void GameSounds::PlayDealSound() {
  if (AudioManager* manager = manager_.Get()) manager->Play(0, 0);
}

void GameSounds::PlayFlipCard() { AndroidAutio::Play(AndroidAutio::Flip_cardID()); }

void GameSounds::PlayError() { AndroidAutio::Play(AndroidAutio::ErrorID()); }
