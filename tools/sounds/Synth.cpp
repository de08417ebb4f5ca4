/*
 * Renders tones and filtered noise into a float buffer and converts it to 16-bit samples. Both Add
 * overloads compute one sample at a time, shape it with Level and hand it to Mix, which wraps or
 * drops positions past the end. Overlapping notes simply sum and may exceed 1 until Normalise
 * scales them, so Pcm belongs last.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sounds {

namespace {

// With attack 0.004, half-life 0.08, length 0.15 and release 0.03, the level is 0.5 at 0.084 s. At
// 0.135 s the fade halves a decay of about 0.32, giving 0.16. A zero attack or release never
// divides by zero.
float Level(const Envelope& env, float t) {
  if (t < 0 || t >= env.length) return 0;
  float level = env.attack > 0 ? std::min(1.0f, t / env.attack) : 1.0f;
  if (t > env.attack) level *= std::exp2(-(t - env.attack) / env.half_life);
  const float left = env.length - t;
  if (left < env.release) level *= left / env.release;
  return level;
}

// A small deterministic generator, so every build writes the same files.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly and map to -1 up to just under 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1 << 23) - 1.0f;
  }

 private:
  std::uint32_t state_;
};

}  // namespace

float Note(int midi) { return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f); }

Track::Track(float seconds, bool loop)
    : samples_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f), loop_(loop) {}

void Track::Mix(std::size_t i, float value) {
  if (loop_) {
    samples_[i % samples_.size()] += value;
  } else if (i < samples_.size()) {
    samples_[i] += value;  // a one-shot drops what runs past its end
  }
}

void Track::Add(float start, const Tone& tone) {
  const auto first = static_cast<std::size_t>(std::lround(start * kRate));
  const auto count = static_cast<std::size_t>(tone.env.length * kRate);
  constexpr double kTau = 2 * std::numbers::pi;
  double phase = 0;  // of the fundamental, in turns, so a glide stays smooth
  for (std::size_t n = 0; n < count; ++n) {
    const float t = static_cast<float>(n) / kRate;
    float freq = tone.freq;
    if (tone.freq_end > 0) freq *= std::pow(tone.freq_end / tone.freq, t / tone.env.length);
    if (tone.vibrato_depth > 0) {
      freq *= 1.0f + tone.vibrato_depth * std::sin(static_cast<float>(kTau) * tone.vibrato_hz * t);
    }
    // Phase is not wrapped at whole turns: a partial at ratio 2.008 would jump by 0.008 of a turn
    // each time and click.
    phase += static_cast<double>(freq) / kRate;
    float value = 0;
    for (std::size_t k = 0; k < tone.partials.size(); ++k) {
      const double ratio =
          static_cast<double>(k + 1) * (1.0 + tone.inharmonic * static_cast<double>(k));
      value += tone.partials[k] * static_cast<float>(std::sin(kTau * phase * ratio));
    }
    Mix(first + n, tone.gain * Level(tone.env, t) * value);
  }
}

void Track::Add(float start, const Noise& noise, std::uint32_t seed) {
  const auto first = static_cast<std::size_t>(std::lround(start * kRate));
  const auto count = static_cast<std::size_t>(noise.env.length * kRate);
  Lcg random(seed);
  // Two poles: one leaves too much hiss above the cutoff for a soft thud.
  float low = 0;
  float lower = 0;
  for (std::size_t n = 0; n < count; ++n) {
    // From rest, an input of 1 at cutoff 0.6 gives low 0.6 and lower 0.36. A cutoff of 1 passes
    // the noise unchanged.
    low += noise.cutoff * (random.Next() - low);
    lower += noise.cutoff * (low - lower);
    Mix(first + n, noise.gain * Level(noise.env, static_cast<float>(n) / kRate) * lower);
  }
}

void Track::Normalise(float peak) {
  float loudest = 0;
  for (const float s : samples_) loudest = std::max(loudest, std::abs(s));
  // A silent track stays as it is, which avoids dividing by zero.
  if (loudest <= 0) return;
  for (float& s : samples_) s *= peak / loudest;
}

std::vector<std::int16_t> Track::Pcm() const {
  std::vector<std::int16_t> out(samples_.size());
  std::transform(samples_.begin(), samples_.end(), out.begin(), [](float s) {
    // Clamping keeps the value within 16 bits; a peak of 0.4 becomes 13107.
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
  return out;
}

}  // namespace sounds
