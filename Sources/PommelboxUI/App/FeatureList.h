#pragma once
// The app's feature modules in the launch's order: the one list that the
// app launches and that the render tool's previews are drawn from. A new
// feature adds its module to this list; what else it may add (its steps,
// its panes' ids, its menu rows) AppFeature.h says.
//
// Each module is made by its create() over `services` and the modules
// built before it (FeatureServices.h), and joins the services' list, the
// one list of the app's modules, in the order of FeatureList.cpp; the
// windows come last, as the settings window lists every module's panes.
//
// Main thread only.

namespace pommelbox {

class FeatureServices;

void addFeatures(FeatureServices& services);

}  // namespace pommelbox
