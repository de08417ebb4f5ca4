/*
 * Builds each sound effect and the music loop by mixing synthesised tones and noise bursts into a
 * track. Make picks the recipe by name, and the recipe starts from a pluck, bell or horn preset,
 * then overrides the fields that set its sound apart. Parts are added at start times in seconds,
 * and Normalise comes last because it scales what has been mixed so far. Gains inside a recipe
 * therefore set the balance between its parts, while the final peak sets the loudness against
 * other sounds. Noise seeds are fixed numbers, which keeps the output repeatable.
 */
#include "Recipes.h"

#include <stdexcept>
#include <string>

#include "game/ui/SoundNames.h"

namespace sounds {

namespace {

Envelope Env(float attack, float half_life, float length, float release = 0.02f) {
  return {attack, half_life, length, release};
}

// Leaves freq_end at 0, so the pitch holds steady unless the caller sets a glide.
Tone Pluck(float freq, float half_life, float length, float gain) {
  Tone tone;
  tone.freq = freq;
  tone.partials = {1, 0.3f, 0.1f};
  tone.env = Env(0.004f, half_life, length);
  tone.gain = gain;
  return tone;
}

// A pluck with stronger upper partials, slightly stretched: the third sounds at 3 * (1 + 0.004 *
// 2) = 3.024 times the fundamental.
Tone Bell(float freq, float half_life, float length, float gain) {
  Tone tone = Pluck(freq, half_life, length, gain);
  tone.partials = {1, 0.35f, 0.15f};
  tone.inharmonic = 0.004f;
  return tone;
}

// Soft brass: a few falling partials, slow to speak.
Tone Horn(float freq, float half_life, float length, float gain) {
  Tone tone;
  tone.freq = freq;
  tone.partials = {1, 0.55f, 0.35f, 0.2f, 0.1f};
  tone.env = Env(0.03f, half_life, length, 0.06f);
  tone.gain = gain;
  return tone;
}

Track Tap() {
  Track track(0.06f, false);
  Tone click = Bell(1400, 0.008f, 0.05f, 1);
  click.partials = {1, 0.2f};
  track.Add(0, click);
  track.Add(0, Noise{0.5f, Env(0.0005f, 0.004f, 0.02f, 0.005f), 0.3f}, 1);
  track.Normalise(0.4f);
  return track;
}

Track Buy() {
  Track track(0.75f, false);
  // "ka": a short rattle of the drawer.
  track.Add(0, Noise{0.6f, Env(0.001f, 0.015f, 0.06f), 0.6f}, 2);
  track.Add(0, Bell(600, 0.01f, 0.04f, 0.4f));
  // "ching": two bright bells, the second a moment later.
  track.Add(0.07f, Bell(Note(96), 0.18f, 0.65f, 0.5f));
  track.Add(0.07f, Bell(Note(100), 0.18f, 0.65f, 0.4f));
  // Ends at 0.16 + 0.55 = 0.71 s, inside the 0.75 s track. This track does not loop, so a longer
  // bell needs a longer track.
  track.Add(0.16f, Bell(Note(103), 0.15f, 0.55f, 0.3f));
  track.Normalise(0.5f);
  return track;
}

Track PickUp() {
  Track track(0.16f, false);
  Tone blip = Pluck(440, 0.08f, 0.15f, 1);
  // A nonzero end frequency turns on the glide, here rising to 2.25 times the start over the
  // tone's 0.15 s.
  blip.freq_end = 990;
  blip.env.release = 0.03f;
  track.Add(0, blip);
  track.Normalise(0.45f);
  return track;
}

Track Drop() {
  Track track(0.22f, false);
  Tone thud = Pluck(160, 0.05f, 0.2f, 1);
  thud.freq_end = 70;
  thud.partials = {1, 0.2f};
  thud.env.attack = 0.002f;
  track.Add(0, thud);
  track.Add(0, Noise{0.08f, Env(0.001f, 0.03f, 0.1f), 0.8f}, 3);
  track.Normalise(0.5f);
  return track;
}

Track Merge() {
  Track track(0.85f, false);
  const int notes[] = {84, 88, 91, 96, 100};
  for (int i = 0; i < 5; ++i) {
    // Starts are 0.06 s apart and each bell lasts 0.45 s, so the notes pile up into a chord; the
    // last ends at 0.69 s.
    track.Add(0.06f * static_cast<float>(i), Bell(Note(notes[i]), 0.12f, 0.45f, 0.5f));
  }
  // Sparkles over the top, a little detuned from the chord.
  const float twinkles[][2] = {{0.20f, 3520}, {0.27f, 4186}, {0.33f, 3951}, {0.40f, 4699}};
  for (const auto& [at, freq] : twinkles) {
    Tone twinkle = Bell(freq, 0.05f, 0.2f, 0.18f);
    // One partial keeps these high notes below half the sample rate, 11025 Hz. The third partial
    // of 4699 Hz would land near 14200 Hz.
    twinkle.partials = {1};
    track.Add(at, twinkle);
  }
  track.Normalise(0.5f);
  return track;
}

Track Hit() {
  Track track(0.2f, false);
  Tone thump = Pluck(200, 0.04f, 0.18f, 1);
  thump.freq_end = 50;
  thump.partials = {1, 0.4f};
  thump.env.attack = 0.001f;
  track.Add(0, thump);
  track.Add(0, Noise{0.35f, Env(0.0005f, 0.012f, 0.05f), 0.7f}, 4);
  track.Normalise(0.55f);
  return track;
}

Track Coin() {
  Track track(0.45f, false);
  track.Add(0, Bell(Note(91), 0.12f, 0.44f, 0.6f));
  track.Add(0.03f, Bell(Note(98), 0.1f, 0.41f, 0.35f));
  track.Normalise(0.4f);
  return track;
}

Track Win() {
  Track track(1.7f, false);
  const int leads[] = {67, 72, 76};
  for (int i = 0; i < 3; ++i) {
    // Each lead lasts 0.16 s but the next starts after 0.14 s, so they overlap slightly. The held
    // chord enters at 0.42 s, the next step of the same spacing.
    track.Add(0.14f * static_cast<float>(i), Horn(Note(leads[i]), 0.12f, 0.16f, 0.5f));
  }
  Tone top = Horn(Note(79), 0.6f, 1.25f, 0.55f);
  top.vibrato_hz = 5.5f;
  top.vibrato_depth = 0.005f;
  track.Add(0.42f, top);
  for (const int note : {64, 67, 72}) track.Add(0.42f, Horn(Note(note), 0.5f, 1.2f, 0.22f));
  track.Add(0.42f, Bell(Note(96), 0.2f, 0.7f, 0.15f));
  track.Normalise(0.55f);
  return track;
}

Track Fail() {
  Track track(1.5f, false);
  const int notes[] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) {
    Tone wah = Horn(Note(notes[i]), 0.25f, 0.3f, 0.6f);
    // Sags by 3 percent, about half a semitone, over the note.
    wah.freq_end = wah.freq * 0.97f;
    wah.env.attack = 0.06f;
    track.Add(0.3f * static_cast<float>(i), wah);
  }
  Tone last = Horn(Note(64), 0.45f, 0.6f, 0.6f);
  last.freq_end = Note(61);
  last.env.attack = 0.08f;
  last.vibrato_hz = 6;
  last.vibrato_depth = 0.012f;
  // Starts as the third note ends and lasts 0.6 s, filling the track to exactly 1.5 s.
  track.Add(0.9f, last);
  track.Normalise(0.45f);
  return track;
}

// Four bars at 120 beats a minute over C, A minor, F and G: a plucked arpeggio, a bouncing
// bass, a bell melody, and a soft kick, clap and shaker.
Track Music() {
  constexpr float kBeat = 0.5f;
  Track track(16 * kBeat, true);
  const int roots[] = {48, 45, 41, 43};
  const int chords[][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
  // Indexes into the bar's chord: the first bar plays 60, 64, 67, 72, 67, 64, 67, 72.
  const int order[] = {0, 1, 2, 3, 2, 1, 2, 3};
  for (int bar = 0; bar < 4; ++bar) {
    const float at = 4 * kBeat * static_cast<float>(bar);
    const int root = roots[bar];
    // Each row is a beat within the bar, semitones above the root, and a length in seconds. The
    // first bar plays 48, 60, 48, 55, with the 60 at 0.75 s.
    const float bass[][3] = {{0, 0, 0.45f}, {1.5f, 12, 0.2f}, {2, 0, 0.45f}, {3.5f, 7, 0.2f}};
    for (const auto& [beat, step, length] : bass) {
      Tone tone = Pluck(Note(root + static_cast<int>(step)), 0.22f, length, 0.55f);
      tone.partials = {1, 0.45f, 0.15f};
      track.Add(at + beat * kBeat, tone);
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
      const int note = chords[bar][order[eighth]];
      track.Add(at + 0.5f * kBeat * static_cast<float>(eighth),
                Pluck(Note(note), 0.1f, 0.35f, 0.16f));
    }
    for (int beat = 0; beat < 4; ++beat) {
      const float t = at + kBeat * static_cast<float>(beat);
      if (beat % 2 == 0) {
        Tone kick = Pluck(110, 0.05f, 0.25f, 0.5f);
        kick.freq_end = 45;
        kick.partials = {1};
        kick.env.attack = 0.002f;
        track.Add(t, kick);
      } else {
        // Claps use seeds 11 to 25 and shakers 30 to 45, so no two bursts in the loop share a
        // seed.
        track.Add(t, Noise{0.45f, Env(0.002f, 0.04f, 0.16f), 0.22f}, 10 + bar * 4 + beat);
      }
      track.Add(t + 0.5f * kBeat, Noise{1.0f, Env(0.001f, 0.015f, 0.05f), 0.07f},
                30 + bar * 4 + beat);
    }
  }
  // Each row is a beat counted from the start of the loop, a MIDI note, and a length in beats,
  // unlike the bass rows, whose lengths are seconds.
  const float melody[][3] = {{0, 76, 1},        {1, 79, 0.5f}, {1.5f, 84, 0.5f}, {2, 83, 1},
                             {3, 79, 1},        {4, 81, 1},    {5, 84, 0.5f},    {5.5f, 81, 0.5f},
                             {6, 76, 1.5f},     {8, 77, 1},    {9, 81, 0.5f},    {9.5f, 84, 0.5f},
                             {10, 86, 1},       {11, 84, 1},   {12, 83, 1},      {13, 79, 0.5f},
                             {13.5f, 81, 0.5f}, {14, 83, 1},   {15, 74, 1}};
  for (const auto& [beat, note, length] : melody) {
    // Rings 0.25 s past its written length. The last note starts at 7.5 s and lasts 0.75 s, so its
    // final 0.25 s wraps round to the start of the 8 s loop.
    Tone bell = Bell(Note(static_cast<int>(note)), 0.3f, length * kBeat + 0.25f, 0.3f);
    bell.vibrato_hz = 5;
    bell.vibrato_depth = 0.003f;
    track.Add(beat * kBeat, bell);
  }
  track.Normalise(0.55f);
  return track;
}

}  // namespace

// Each name needs its own branch here; one without a recipe throws instead of giving silence.
Track Make(std::string_view name) {
  using namespace ::sounds;
  if (name == kTap) return Tap();
  if (name == kBuy) return Buy();
  if (name == kPickUp) return PickUp();
  if (name == kDrop) return Drop();
  if (name == kMerge) return Merge();
  if (name == kHit) return Hit();
  if (name == kCoin) return Coin();
  if (name == kWin) return Win();
  if (name == kFail) return Fail();
  if (name == kMusic) return Music();
  throw std::invalid_argument("no recipe for the sound '" + std::string(name) + "'");
}

}  // namespace sounds
