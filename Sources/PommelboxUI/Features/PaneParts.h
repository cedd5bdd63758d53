#pragma once
// How a feature shows a part of its own in a pane or window another module
// owns (the host). The host offers a slot for each such part, named in its
// own folder beside the pane: what fills it (a view, or an object of a type
// that folder defines) and what the host hands the fill when it makes the
// part (the slot's Given, of the host's folder too). The guest fills the
// slot through PaneParts with what makes its part and the objects whose
// change announcements change it; the host takes the fill as it registers
// its pane, and makes the part each time it makes the pane. The guest sees
// the slot it fills and nothing else of the host, so it includes the
// host's header and the host nothing of the guest's:
//
//   // Switching/SwitchingPane.h, the host's:
//   struct SwitchingPaneSlots {
//     static constexpr PaneSlot<platform::views::View, PrivacyPanes> typoCorrection{"switching.typoCorrection"};
//   };
//
//   // TypoCorrection/, the guest's addPaneParts(): the section, and what
//   // announces its changes.
//   parts.fill(
//       SwitchingPaneSlots::typoCorrection,
//       [controller](const PrivacyPanes& privacy) { return component<TypoCorrectionSection>(controller, privacy); },
//       {controller});
//
//   // Switching/, the host's panes(): the registration observes what the
//   // part observes; the part is none when no module of the build filled it.
//   PaneRegistration registration{.pane = SettingsPane::switching, .observed = {switching}};
//   registration.make = [typo = parts.take(SwitchingPaneSlots::typoCorrection, registration), privacy](auto&) {
//     return SwitchingPane({..., .typoCorrection = typo(privacy)});
//   };
//
// One module fills a slot, and something takes every fill: a second fill
// of a slot throws std::logic_error naming it, and so does, once the
// assembly is done, a fill nothing took (requireAllTaken()).

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "PommelboxUI/Features/PaneRegistration.h"

namespace pommelbox {

// A place in a host's pane or window for another feature's part: filled
// with a `Part`, made from what the host hands it (`Given`, none or more).
template <class Part, class... Given>
struct PaneSlot {
  // Names the slot where a fault of the assembly is reported:
  // "switching.typoCorrection". Text that lives as long as the program (a
  // literal), one per slot.
  std::string_view name;
};

// What fills a slot, as the host took it.
template <class Part, class... Given>
class PaneFill {
 public:
  using Make = std::function<Part(const Given&...)>;

  PaneFill() = default;
  explicit PaneFill(Make make) : make_(std::move(make)) {}

  // Whether a module filled the slot.
  explicit operator bool() const { return static_cast<bool>(make_); }
  // The part, made anew from what the host hands it; none when no module
  // filled the slot.
  std::optional<Part> operator()(const Given&... given) const {
    if (!make_) return std::nullopt;
    return make_(given...);
  }

 private:
  Make make_;
};

// What the modules fill of the slots other modules' panes and windows
// offer. Copies share what was filled and taken.
class PaneParts {
 public:
  using Observed = std::vector<std::shared_ptr<platform::ObservableObject>>;

  // Fills `slot` with what `make` makes; `observed` announce the changes of
  // the part, which the pane that shows it observes. A slot filled already
  // throws std::logic_error naming it.
  template <class Part, class... Given>
  void fill(const PaneSlot<Part, Given...>& slot, std::type_identity_t<std::function<Part(const Given&...)>> make,
            Observed observed = {}) {
    if (find(slot.name, typeid(slot))) refuseSecondFill(slot.name);
    entries_.push_back(std::make_shared<Entry>(
        Entry{.slot = slot.name, .type = typeid(slot), .make = std::move(make), .observed = std::move(observed)}));
  }

  // What fills `slot`, for the pane of `registration`, which from then on
  // observes what the part observes; an empty fill when none does.
  template <class Part, class... Given>
  PaneFill<Part, Given...> take(const PaneSlot<Part, Given...>& slot, PaneRegistration& registration) const {
    Entry* entry = find(slot.name, typeid(slot));
    if (!entry) return {};
    registration.observed.insert(registration.observed.end(), entry->observed.begin(), entry->observed.end());
    return taken<Part, Given...>(*entry);
  }
  // The same for a window, which follows by itself what it shows.
  template <class Part, class... Given>
  PaneFill<Part, Given...> take(const PaneSlot<Part, Given...>& slot) const {
    Entry* entry = find(slot.name, typeid(slot));
    if (!entry) return {};
    return taken<Part, Given...>(*entry);
  }

  // Once every pane and window is built: throws std::logic_error naming a
  // slot that was filled and that nothing took, as its part would be shown
  // nowhere (its host is not in the build, or offers the slot no more).
  void requireAllTaken() const;

 private:
  struct Entry {
    std::string_view slot;
    std::type_index type;
    // A PaneFill<Part, Given...>::Make of the slot's own type.
    std::any make;
    Observed observed;
    // Taking is reading; this is kept for requireAllTaken() only.
    bool taken = false;
  };

  // The fill of the slot named `slot`; none when there is none. One of
  // another slot's type by that name throws std::logic_error.
  Entry* find(std::string_view slot, const std::type_info& type) const;
  [[noreturn]] static void refuseSecondFill(std::string_view slot);

  template <class Part, class... Given>
  static PaneFill<Part, Given...> taken(Entry& entry) {
    entry.taken = true;
    return PaneFill<Part, Given...>(std::any_cast<typename PaneFill<Part, Given...>::Make>(entry.make));
  }

  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace pommelbox
