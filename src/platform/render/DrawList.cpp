/*
 * Keeps four unordered pointer lists in which each item carries its own position in
 * draw_slot.index, so it can join or leave without a search. The public overloads choose the list
 * by argument type and leave the work to two templates.
 */
#include "platform/render/DrawList.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform::render {
namespace {

template <class T>
void AddTo(std::vector<T*>& list, T& item) {
  if (item.draw_slot.index >= 0) return;
  item.draw_slot.index = static_cast<int>(list.size());
  list.push_back(&item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T& item) {
  const int index = item.draw_slot.index;
  if (index < 0 || index >= static_cast<int>(list.size()) || list[index] != &item) return;
  // With entries A, B, C, removing A puts C at 0. A last item is written onto itself here, so its
  // own index must be reset only afterwards.
  list[index] = list.back();
  list[index]->draw_slot.index = index;
  list.pop_back();
  item.draw_slot.index = -1;
}

}  // namespace

void DrawList::Add(MeshRenderer& mesh) { AddTo(meshes_, mesh); }
void DrawList::Remove(MeshRenderer& mesh) { RemoveFrom(meshes_, mesh); }
void DrawList::Add(SkinnedMeshRenderer& mesh) { AddTo(skinned_, mesh); }
void DrawList::Remove(SkinnedMeshRenderer& mesh) { RemoveFrom(skinned_, mesh); }
void DrawList::Add(BlobShadow& shadow) { AddTo(shadows_, shadow); }
void DrawList::Remove(BlobShadow& shadow) { RemoveFrom(shadows_, shadow); }
void DrawList::Add(Outline& outline) { AddTo(outlines_, outline); }
void DrawList::Remove(Outline& outline) { RemoveFrom(outlines_, outline); }

}  // namespace platform::render
