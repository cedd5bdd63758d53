#pragma once
// A piece of the tree with view state of its own (a sheet being shown, a text
// being typed). The host keeps it alive across rebuilds by type and identity;
// invalidate() asks for a rebuild.

#include <functional>
#include <utility>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "Platform/Views/Binding.h"
#include "Platform/Views/View.h"

namespace platform::views {

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual View body() = 0;

  // Asks the host to rebuild the tree; harmless when no host holds this.
  void invalidate() const {
    if (invalidator_) invalidator_();
  }

 protected:
  // Rebuilds whenever `object` announces a change, for as long as this
  // component lives. The announcement only marks the tree for rebuilding, so
  // it is taken at once on the thread that changed the model.
  void observe(ObservableObject& object) {
    observations_.push_back(object.objectWillChange().subscribe([this] { invalidate(); }, nullptr));
  }

  // A binding over a field of this component; writing it rebuilds.
  template <class T>
  Binding<T> bind(T& field) {
    return Binding<T>([&field] { return field; },
                      [this, &field](T v) {
                        field = std::move(v);
                        invalidate();
                      });
  }

 private:
  friend class ComponentStore;
  std::function<void()> invalidator_;
  std::vector<Subscription> observations_;
};

}  // namespace platform::views
