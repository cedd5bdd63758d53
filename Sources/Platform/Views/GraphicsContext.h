#pragma once
// Immediate-mode drawing for Canvas views. Colours resolve in the canvas's
// environment (colour scheme, accent).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Views/Color.h"
#include "Platform/Views/Environment.h"
#include "Platform/Views/Font.h"
#include "Platform/Views/Path.h"
#include "Platform/Views/Shape.h"
#include "Platform/Views/Symbols.h"

namespace platform::views {

namespace detail {
struct Painter;
}

// How what is drawn combines with what is already there.
enum class CompositingOperation : std::uint8_t {
  sourceOver,      // painted over it
  destinationOut,  // erases it as far as the new drawing is opaque; its colour is not used
};

enum class LineCap : std::uint8_t { butt, round, square };
enum class LineJoin : std::uint8_t { miter, round, bevel };

struct StrokeStyle {
  double lineWidth = 1;
  LineCap lineCap = LineCap::round;
  LineJoin lineJoin = LineJoin::round;
  // Lengths of dashes and gaps in turn, starting with a dash; empty for a
  // solid line. A pattern with a negative or non-finite length, or only
  // zeros, cannot be drawn and strokes a solid line.
  std::vector<double> dash;
  // How far into the pattern the line starts.
  double dashPhase = 0;
};

// A drawing kept as device pixels from one frame to the next, as the
// platform's layers keep theirs: GraphicsContext::drawKept draws it once for
// each place it lands on within a pixel, to the nearest quarter pixel, and
// copies those pixels from then on. So a kept drawing may sit up to an
// eighth of a pixel from where it would be drawn afresh. It draws afresh
// when what it draws, the transform's scale, its bounds or the colours it
// resolves change. Main thread only, like the contexts that draw it.
class KeptDrawing {
 public:
  KeptDrawing();
  ~KeptDrawing();
  KeptDrawing(KeptDrawing&&) noexcept;
  KeptDrawing& operator=(KeptDrawing&&) noexcept;

  // Lets go of the kept pixels; the next drawing draws afresh.
  void forget();
  // The bytes of pixels it keeps now.
  std::size_t keptBytes() const;

 private:
  friend class GraphicsContext;
  struct State;
  std::unique_ptr<State> state_;
};

class GraphicsContext {
 public:
  void fill(const Path& path, const Fill& fill);
  // A solid line with round caps.
  void stroke(const Path& path, const Fill& fill, double lineWidth = 1);
  void stroke(const Path& path, const Fill& fill, const StrokeStyle& style);
  // Draws one line of text with its top-left corner at `at`.
  void drawText(const std::string& text, Point at, Font font, Color color = Color::label);
  Size measureText(const std::string& text, Font font) const;
  // A symbol as an Image view draws it, filling `box`.
  void drawSymbol(const SymbolName& symbol, Rect box, Color color = Color::label);
  // For everything drawn afterwards; a layer keeps it to what it draws.
  void setCompositingOperation(CompositingOperation operation);
  CompositingOperation compositingOperation() const { return compositing_; }
  // Multiplies the alpha of everything drawn afterwards.
  void setOpacity(double opacity) { opacity_ = opacity; }
  double opacity() const { return opacity_; }

  // Transforms and clipping for everything drawn afterwards, as the
  // platform's context offers them; a layer keeps them to what it draws.
  void translateBy(double x, double y);
  void scaleBy(double x, double y);
  void rotate(double radians);  // clockwise on screen, y growing downwards
  void clip(const Path& path);
  // Runs `draw` with the current transform, clip and opacity, and restores
  // them afterwards.
  template <class F>
  void drawLayer(F&& draw) {
    const double saved = opacity_;
    const CompositingOperation savedCompositing = compositing_;
    save();
    draw(*this);
    restore();
    opacity_ = saved;
    compositing_ = savedCompositing;
  }

  // Draws what `draw` draws, as one layer under the current opacity, through
  // `kept`: from its kept pixels when it holds them for this place. `content`
  // names what `draw` draws: a different value draws afresh. `bounds`, in the
  // current coordinates, holds everything `draw` puts ink on. Under a
  // transform that turns or slants, or erasing, it simply draws.
  void drawKept(KeptDrawing& kept, std::uint64_t content, Rect bounds,
                const std::function<void(GraphicsContext&)>& draw);

  // Runs `draw` as a template image is drawn: only the opacity of what it
  // draws counts, shown in `color`.
  void drawTemplate(RGBA color, const std::function<void(GraphicsContext&)>& draw);

  // Drawing happens in the canvas's own coordinates: (0, 0) is its top-left.
  GraphicsContext(detail::Painter& painter, const Environment& environment)
      : painter_(painter), environment_(environment) {}
  const Environment& environment() const { return environment_; }

 private:
  void save();
  void restore();
  detail::Painter& painter_;
  const Environment& environment_;
  double opacity_ = 1;
  CompositingOperation compositing_ = CompositingOperation::sourceOver;
};

}  // namespace platform::views
