/*
 * Connects one panel row to KRU_Stat by passing _NAME along and writing the returned text into the
 * label. It holds no value itself, so Refresh can redraw it at any time.
 */
#include "game/ui/KRU_Stat_Element.h"

#include <utility>

#include "game/ui/KRU_Stat.h"
#include "platform/core/RequireRefs.h"

void KRU_Stat_Element::Awake() {
  platform::core::RequireRefs(*this, {{"_STATS", _STATS}, {"_VAL", _VAL}, {"_COMMENT", _COMMENT}});
}

void KRU_Stat_Element::Start() {
  KRU_Stat* stats = _STATS.get();
  if (!stats) return;
  if (_VAL) _VAL->SetText(stats->GetVal(_NAME));
  // The comment never changes, so it is written only here.
  if (_COMMENT) _COMMENT->SetText(stats->GetComment(_NAME));
}

void KRU_Stat_Element::Refresh() {
  KRU_Stat* stats = _STATS.get();
  if (stats && _VAL) _VAL->SetText(stats->GetVal(_NAME));
}

void KRU_Stat_Element::OnAdd() {
  KRU_Stat* stats = _STATS.get();
  if (!stats) return;
  // On a type or level row, Add has already refreshed the listed rows; this then writes the same
  // text again.
  std::string text = stats->Add(_NAME);
  if (_VAL) _VAL->SetText(std::move(text));
}

void KRU_Stat_Element::OnDel() {
  KRU_Stat* stats = _STATS.get();
  if (!stats) return;
  std::string text = stats->Del(_NAME);
  if (_VAL) _VAL->SetText(std::move(text));
}
