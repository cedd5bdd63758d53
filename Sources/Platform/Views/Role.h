#pragma once

#include <cstdint>

namespace platform::views {

// What a node is, as the headless host and accessibility see it.
enum class Role : std::uint8_t {
  none,
  text,
  image,
  button,
  toggle,
  picker,
  slider,
  stepper,
  textField,
  textEditor,
  progress,
  scrollView,
  stack,
  spacer,
  divider,
  shape,
  canvas,
  chart,
  sheet,
  alert,
  disclosureGroup,
};

const char* toRaw(Role role);

}  // namespace platform::views
