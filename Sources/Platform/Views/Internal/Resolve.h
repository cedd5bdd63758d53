#pragma once
// Turning View values into elements: components run, environment applied,
// controls composed from simpler views.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Platform/Views/Component.h"
#include "Platform/Views/Internal/Element.h"

namespace platform::views {

// What a tree keeps (View::keeping): a component made in it keeps these for
// as long as it lives, outermost first.
using Owners = std::vector<std::shared_ptr<const void>>;

// Components by identity (place in the tree plus type), kept while they stay
// in the tree and dropped after a rebuild that no longer reaches them. A
// component kept over later trees still holds what the tree it was made in
// was drawn over: it keeps that tree's owners, which go after it.
class ComponentStore {
 public:
  void beginPass();
  void endPass();
  std::shared_ptr<Component> obtain(const std::string& key, const std::function<std::shared_ptr<Component>()>& make,
                                    const Owners& owners);
  void setInvalidator(std::function<void()> invalidator) { invalidator_ = std::move(invalidator); }
  std::size_t count() const { return entries_.size(); }

 private:
  struct Entry {
    // First, so they go after the component.
    Owners owners;
    std::shared_ptr<Component> component;
    bool seen = false;
  };
  std::unordered_map<std::string, Entry> entries_;
  std::function<void()> invalidator_;
};

namespace detail {

struct ResolveContext {
  ComponentStore& components;
  const std::set<std::string>& pressed;
  std::vector<Modal>& modals;
  // What is known of each scroll view, by place: read from the last tree,
  // written for this one, so views that left are forgotten.
  const std::map<std::string, ScrollMemory>* previousScrolls = nullptr;
  std::map<std::string, ScrollMemory>* scrolls = nullptr;
  // Disclosure groups without a binding that the host keeps expanded, by
  // place (none offscreen: all collapsed).
  const std::set<std::string>* expanded = nullptr;
  // The host's size, and the most of its height that what is being resolved
  // can show: the host's, or a lazy stack's row height within its rows.
  Size hostSize;
  double visibleHeight = 0;
  // The scroll view around what is being resolved, if any.
  const ScrollElement* enclosingScroll = nullptr;
  // What the trees around the one being resolved keep.
  Owners owners;
};

std::unique_ptr<Element> resolve(const View& view, const Environment& env, const std::string& path,
                                 ResolveContext& context);
// The texts inside an element, joined by spaces.
std::string collectText(const Element& element);

}  // namespace detail
}  // namespace platform::views
