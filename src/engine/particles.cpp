/*
 * Spawns particles with random motion on Play and advances them in Update, marking the node
 * changed as they appear, move or vanish. While particles remain, Update also calls WakeNow; with
 * none it returns at once.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/wake.h"

namespace eng {

Particle ParticleBurst::Emit(Random& r) const {
  const ParticleSettings& s = settings_;
  Particle p;
  // The floor keeps Update's age / lifetime from dividing by zero.
  p.lifetime = std::max(1e-3f, r.RangeF(s.lifetime_min, s.lifetime_max));
  // With direction 90 and spread 60 the angle falls between 60 and 120 degrees.
  const float angle = (s.direction + r.RangeF(-0.5f, 0.5f) * s.spread) * kDegToRad;
  const float speed = r.RangeF(s.speed_min, s.speed_max);
  p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
  if (s.radius > 0) {
    const float at = r.RangeF(0, 360) * kDegToRad;
    const float dist = s.radius * std::sqrt(r.Value());  // uniform over the disc
    p.position = {std::cos(at) * dist, std::sin(at) * dist};
  }
  p.spin = r.RangeF(s.spin_min, s.spin_max);
  p.scale = s.start_scale;
  p.alpha = 1;
  return p;
}

void ParticleBurst::Play() {
  Random& r = random();
  for (int i = 0; i < settings_.count; ++i) particles_.push_back(Emit(r));
  if (settings_.count > 0) MarkChanged();
}

void ParticleBurst::Clear() {
  if (particles_.empty()) return;
  particles_.clear();
  MarkChanged();
}

void ParticleBurst::Start() {
  if (settings_.play_on_start) Play();
}

void ParticleBurst::Update(float dt) {
  if (particles_.empty()) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y += settings_.gravity * dt;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.spin * dt;
    const float t = std::min(1.0f, p.age / p.lifetime);
    p.scale = Lerp(settings_.start_scale, settings_.end_scale, t);
    p.alpha = settings_.fade ? 1 - t : 1;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  // Stands outside the test below, so the frame that removes the last particle is reported as
  // well.
  MarkChanged();
  if (!particles_.empty()) WakeNow();
}

}  // namespace eng
