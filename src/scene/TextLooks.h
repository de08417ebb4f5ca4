#pragma once

namespace platform::ui {
class TextLabel;
}

namespace scene {

// The floating money text: chunky gold figures with a dark rim and a soft drop shadow, sized in
// world units to read over a fighter on a phone.
void StyleMoneyText(platform::ui::TextLabel& label);

}  // namespace scene
