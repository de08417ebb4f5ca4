/*
 * Keeps an outline in the scene's DrawList from enabling to disabling; does nothing where the
 * scene has no such list.
 */
#include "platform/render/Outline.h"

#include "platform/core/Scene.h"
#include "platform/render/DrawList.h"

namespace platform::render {

void Outline::OnEnable() {
  if (DrawList* list = scene().FindService<DrawList>()) list->Add(*this);
}

void Outline::OnDisable() {
  if (DrawList* list = scene().FindService<DrawList>()) list->Remove(*this);
}

}  // namespace platform::render
