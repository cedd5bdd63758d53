#pragma once
// Everything a pane needs. A section with view state of its own is a
// component; stateless pieces are functions returning a View:
//
//   class SoundSection final : public views::Component {
//    public:
//     explicit SoundSection(std::shared_ptr<SoundController> c) : controller_(std::move(c)) {
//       observe(*controller_);  // rebuild when the controller publishes
//     }
//     views::View body() override {
//       using namespace views;
//       return VStack(HAlign::leading, 10, {
//                  Toggle(L10n::t(Key::soundEnabled),
//                         Binding<bool>([c = controller_] { return c->isEnabled(); },
//                                       [c = controller_](bool v) { c->setEnabled(v); }))
//                      .toggleStyle(ToggleStyle::switchStyle),
//                  Text(L10n::t(Key::soundHint)).font(TextStyle::callout).foreground(Color::secondaryLabel),
//                  Button(L10n::t(Key::soundTest), [this] { testing_ = true; invalidate(); })
//                      .buttonStyle(PrimaryButtonStyle{}),
//              })
//           .modifier(Card{16});
//     }
//    private:
//     std::shared_ptr<SoundController> controller_;
//     bool testing_ = false;
//   };
//
// It goes into a tree as `views::component<SoundSection>(controller)` and is
// kept, with its state, while it stays at that place. Symbol names are
// written "speaker.wave.2"_symbol. Tests drive the tree with ViewHost
// (ViewHost.h); the offscreen renderer draws it with renderOffscreen
// (RenderedImage.h).

#include "Platform/Views/Binding.h"
#include "Platform/Views/Bitmap.h"
#include "Platform/Views/Chart.h"
#include "Platform/Views/Color.h"
#include "Platform/Views/Component.h"
#include "Platform/Views/Environment.h"
#include "Platform/Views/Font.h"
#include "Platform/Views/Geometry.h"
#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/Path.h"
#include "Platform/Views/Shape.h"
#include "Platform/Views/Symbols.h"
#include "Platform/Views/View.h"
