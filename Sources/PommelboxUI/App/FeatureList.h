#pragma once
// The app's feature modules in the launch's order: the one list that the
// app launches and that the render tool's previews are drawn from. A new
// feature adds its module to this list; what else it may add (its steps,
// its panes' ids, its menu rows) AppFeature.h says.
//
// Each module is made by its create() over `services` and the modules
// built before it (FeatureServices.h), and joins the services' list, the
// one list of the app's modules, in the order of FeatureList.cpp. The
// windows are not one of the list: addFeatures makes them once the list is
// built, over every module's panes and parts, and adds them as the list's
// last module (FeatureServices::addLast), after which the services refuse
// another.
//
// Main thread only.

namespace pommelbox {

class FeatureServices;

void addFeatures(FeatureServices& services);

}  // namespace pommelbox
