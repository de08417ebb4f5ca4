#pragma once

#include <cstdint>
#include <vector>

namespace sounds {

inline constexpr int kRate = 22050;

// A note's shape in time: a linear rise, then an exponential fall that halves every
// `half_life` seconds, cut by a short fade at `length`.
struct Envelope {
  float attack = 0.005f;
  float half_life = 0.1f;
  float length = 0.3f;
  float release = 0.02f;
};

// A pitched tone: partials of the (gliding) fundamental, each with its own weight, and an
// optional vibrato.
struct Tone {
  float freq = 440;
  float freq_end = 0;  // 0: no glide; else an exponential glide over the envelope's length
  std::vector<float> partials{1};
  float inharmonic = 0;  // stretches partial k to k * (1 + inharmonic * (k - 1)): bell-like
  float vibrato_hz = 0;
  float vibrato_depth = 0;  // share of the frequency
  Envelope env;
  float gain = 1;
};

// Noise through a one-pole low-pass (0 < cutoff <= 1, as a share of the full band).
struct Noise {
  float cutoff = 0.3f;
  Envelope env;
  float gain = 1;
};

// A mono buffer that notes are mixed into. A looping track wraps what runs past its end round
// to its start, so the loop joins without a click.
class Track {
 public:
  Track(float seconds, bool loop);

  void Add(float start, const Tone& tone);
  void Add(float start, const Noise& noise, std::uint32_t seed);
  // Scales so the loudest sample is `peak` (0..1).
  void Normalise(float peak);
  std::vector<std::int16_t> Pcm() const;
  float seconds() const { return static_cast<float>(samples_.size()) / kRate; }

 private:
  void Mix(std::size_t i, float value);

  std::vector<float> samples_;
  bool loop_;
};

float Note(int midi);  // frequency of a MIDI note number (69 = 440 Hz)

}  // namespace sounds
