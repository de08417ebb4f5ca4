/*
 * Stores clips on the heap and keeps a name table pointing at them; odd clips are logged but still
 * stored.
 */
#include "platform/anim/Clip.h"

#include "platform/core/Log.h"

namespace platform::anim {

const AnimationClip& MemoryClipSource::Add(AnimationClip clip) {
  // Content comes from data files: report what playback will bend rather than refuse it.
  if (!(clip.length > 0)) core::Log::Warning("clip '" + clip.name + "' has no length");
  for (const ClipEvent& event : clip.events) {
    if (event.time < 0 || event.time > clip.length) {
      core::Log::Warning("clip '" + clip.name + "': event '" + event.function +
                         "' lies outside the clip and fires at its nearer end");
    }
  }
  if (by_name_.contains(clip.name)) core::Log::Warning("clip '" + clip.name + "' added twice");
  clips_.push_back(std::make_unique<AnimationClip>(std::move(clip)));
  // clip has been moved from, so the name is read from the stored copy.
  const AnimationClip& added = *clips_.back();
  by_name_.insert_or_assign(added.name, &added);
  return added;
}

const AnimationClip* MemoryClipSource::Find(std::string_view name) const {
  // The transparent hash lets a string_view be looked up without building a string.
  auto it = by_name_.find(name);
  return it != by_name_.end() ? it->second : nullptr;
}

}  // namespace platform::anim
