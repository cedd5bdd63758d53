#pragma once
// What a feature module is made from at the launch: the program's platform
// services, the launch options, the few objects the app makes once for
// every feature (the hot-key reservations, the notice panel, the status
// menu's model, the reader of the focused element, the permission checks
// and requests), and the modules built before it. A module is made one
// way, by its static create() over this object, which builds the module's
// controllers from the services here and adds its share of the status
// menu; the modules are made in their order by addFeatures (FeatureList.h):
//
//   FeatureServices services(platform, launch, StatusMenuModel::create(),
//                            [&windows] { windows->settingsWindow()->show(); });
//   addFeatures(services);
//   const AppFeatureList features = services.features();
//
// A module asks for another by its type; one that is not built yet is a
// fault of the launch's order, and the ask throws std::logic_error naming
// the type rather than handing out nothing:
//
//   .catalog = services.feature<SwitchingFeature>().catalog(),
//
// It serves the making of the modules only, at the launch or for the
// render tool's previews: a module takes what it needs and keeps no
// reference to this object. Every module builds its own models over the
// services; nothing hands it one. A test of the modules builds them the
// same way, over a simulated machine of its own, and plays that machine.
//
// For a preview, every module is built as at the launch, over the
// preview's platform services (their defaults in memory, their stores in
// a folder of the render tool's, the simulated machine in the state the
// preview shows, as their options set it), and never started.
//
// Main thread only.

#include <functional>
#include <memory>
#include <typeinfo>

#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/LaunchOptions.h"

namespace platform {
class PlatformServices;
}

namespace pommelbox {

class CutNoticeController;
class FocusedElementReader;
class HotKeyReservations;
class StatusMenuModel;
class SystemSettingsOpening;

class FeatureServices {
 public:
  // Makes the other shared objects, over `platform`; both `platform` and
  // `launch` must outlive this object. `statusMenu` is the menu's model
  // the modules add their parts to (StatusMenuModel::create(), made by
  // the assembly, as the status menu's folder is a feature's);
  // `openSettings` shows the settings window.
  FeatureServices(platform::PlatformServices& platform, const LaunchOptions& launch,
                  std::shared_ptr<StatusMenuModel> statusMenu, std::function<void()> openSettings);
  ~FeatureServices();
  FeatureServices(const FeatureServices&) = delete;
  FeatureServices& operator=(const FeatureServices&) = delete;

  platform::PlatformServices& platform() const { return platform_; }
  const LaunchOptions& launch() const { return launch_; }

  // Accessibility and Input Monitoring: whether granted, and the requests.
  const std::shared_ptr<SystemSettingsOpening>& permissions() const { return permissions_; }
  // Every feature's global hot keys, so that none takes another's.
  const std::shared_ptr<HotKeyReservations>& reservations() const { return reservations_; }
  // The one notice panel of the features that show a short notice: a newer
  // notice replaces the one on screen.
  const std::shared_ptr<CutNoticeController>& notices() const { return notices_; }
  // The status menu's model, where every module adds its part.
  const std::shared_ptr<StatusMenuModel>& statusMenu() const { return statusMenu_; }
  // One reader of the focused element for the Windows keys' probes and
  // typo correction's.
  const std::shared_ptr<FocusedElementReader>& focusedElement() const { return focusedElement_; }
  // Shows the settings window on the tab it showed last; does nothing
  // before the windows are built.
  const std::function<void()>& openSettings() const { return openSettings_; }

  // The module of that type built so far; throws std::logic_error naming
  // the type when there is none.
  template <class Feature>
  Feature& feature() const {
    return *shared<Feature>();
  }
  // The same, shared.
  template <class Feature>
  std::shared_ptr<Feature> shared() const {
    for (const auto& built : features_) {
      if (auto found = std::dynamic_pointer_cast<Feature>(built)) return found;
    }
    missing(typeid(Feature));
  }
  // The module joins the list the others find it in; returns it. Once the
  // list has its last module (addLast), a module added would be missing
  // from what that one was built over, and the add throws std::logic_error
  // naming both.
  template <class Feature>
  std::shared_ptr<Feature> add(std::shared_ptr<Feature> feature) {
    if (last_) refuseAfterLast(*feature);
    features_.push_back(feature);
    return feature;
  }
  // The same for the module that ends the list, built over every module
  // before it: the windows, which show what all the others bring them.
  template <class Feature>
  std::shared_ptr<Feature> addLast(std::shared_ptr<Feature> feature) {
    add(feature);
    last_ = feature.get();
    return feature;
  }
  // In build order.
  const AppFeatureList& features() const { return features_; }

 private:
  [[noreturn]] static void missing(const std::type_info& type);
  [[noreturn]] void refuseAfterLast(const AppFeature& feature) const;

  platform::PlatformServices& platform_;
  const LaunchOptions& launch_;
  std::shared_ptr<SystemSettingsOpening> permissions_;
  std::shared_ptr<HotKeyReservations> reservations_;
  std::shared_ptr<CutNoticeController> notices_;
  std::shared_ptr<StatusMenuModel> statusMenu_;
  std::shared_ptr<FocusedElementReader> focusedElement_;
  std::function<void()> openSettings_;
  AppFeatureList features_;
  // The module that ends the list; none until it is added.
  const AppFeature* last_ = nullptr;
};

}  // namespace pommelbox
