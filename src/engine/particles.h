#pragma once
// Simple particle bursts: on Play a node emits a number of sprites that fly, fall, spin, shrink
// or grow, and fade over their lifetime. The renderer draws the live particles.
#include <vector>

#include "engine/clock.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/texture.h"

namespace eng {

// How a burst looks. Ranges are drawn uniformly per particle.
struct ParticleSettings {
  SpritePtr sprite;
  Color color = Color::White();
  Vec2 size{0, 0};  // drawn size at scale 1; zero means the sprite's own pixel size
  int count = 20;
  float lifetime_min = 1, lifetime_max = 1;  // seconds
  float speed_min = 100, speed_max = 300;    // units per second
  float direction = 90;                      // degrees, 0 along +x, 90 straight up
  float spread = 360;                        // degrees of the emission cone around `direction`
  float radius = 0;                          // particles start within this distance of the origin
  float gravity = 0;                         // added to the y velocity per second (negative falls)
  float start_scale = 1, end_scale = 1;
  bool fade = true;                          // alpha goes from 1 to 0 over the lifetime
  float spin_min = 0, spin_max = 0;          // degrees per second about the view axis
  bool play_on_start = false;
};

struct Particle {
  Vec2 position;  // local to the emitting node
  Vec2 velocity;
  float rotation = 0;  // degrees
  float spin = 0;
  float age = 0, lifetime = 1;
  float scale = 1;
  float alpha = 1;
};

class ParticleBurst : public Behaviour {
 public:
  // Draws from the engine's global random generator.
  explicit ParticleBurst(ParticleSettings settings = {}) : settings_(std::move(settings)) {}
  // Draws from `random`, which must outlive the burst.
  ParticleBurst(ParticleSettings settings, Random& random) : settings_(std::move(settings)), random_(&random) {}

  const ParticleSettings& settings() const { return settings_; }
  ParticleSettings& settings() { return settings_; }

  // Emits `count` new particles at the node's origin; particles still alive fly on.
  void Play();
  // Removes every particle at once.
  void Clear();
  bool alive() const { return !particles_.empty(); }
  // The live particles, in emission order; valid until the next Play, Clear or Update.
  const std::vector<Particle>& particles() const { return particles_; }

  void Start() override;
  // Ages and moves the particles; those past their lifetime are removed.
  void Update(float dt) override;

 private:
  Random& random() const { return random_ ? *random_ : Random::Global(); }
  Particle Emit(Random& r) const;

  ParticleSettings settings_;
  Random* random_ = nullptr;
  std::vector<Particle> particles_;
};

}  // namespace eng
