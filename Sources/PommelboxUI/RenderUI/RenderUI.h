#pragma once
// The render tool: `Pommelbox --render-ui <folder>` draws the app's own
// views over preview data (PreviewData.h) to PNG files, each shot as
// "<name>-light.png" and "<name>-dark.png", prints the status menu as text
// for three engine situations and ends with its status. It starts nothing of
// the app (no lock, socket, delegate or live service), so it runs beside a
// running app, and writes nothing to the user's settings. The modules it
// builds keep their stores in a temporary folder of its own, which it
// removes at the end: none of the user's is read or written. Each machine
// its previews are drawn over has its own home, config home and runtime
// folder there, so no preview reaches the user's files, login item or
// runtime folder, nor the programs listening there.
//
// Per image, in table order and light before dark: the builder is called
// afresh (new models each time), the view is prepared on the main thread
// (models, views, appear actions, layout), then drawn, encoded and written
// on the pool of concurrentPerform, a bounded number at a time, while the
// next ones are prepared; the lines
// keep table order: "wrote <absolute path>" on standard output, or
// "렌더링 실패: <absolute path>" on standard error. Then the three menu
// dumps, a blank line and "done: <n> written, <m> failed, <s.ss> s".
// Status 1 when any image failed or the folder cannot be made.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Views/Geometry.h"
#include "Platform/Views/View.h"
#include "PommelboxUI/RenderUI/PreviewData.h"
#include "PommelboxUI/StatusMenu/MenuState.h"

namespace platform {
class PlatformServices;
class Workspace;
}  // namespace platform

namespace pommelbox::RenderUI {

// A view and the models of the preview it shows, with their machine. The
// view keeps the models itself (View::keeping), and so does whatever is made
// from it: either may be kept, used and let go without the other, in any
// order. The models are main-thread objects and go with whichever holds
// them last, on that holder's thread: let the last of a picture, its view
// and what was made from them go on the main thread.
struct Picture {
  // None for a view drawn over no models.
  std::shared_ptr<const PreviewData::Models> models;
  platform::views::View view;
};

struct Shot {
  std::string name;
  platform::views::Size size;
  // A new view over new models, on a new machine, at each call. It keeps
  // what it builds over (the tool's folder and services) for as long as it,
  // or anything it built, lives.
  std::function<Picture()> build;
  // The narrowest the view can be laid out without cutting it; 0: any.
  double minimumWidth = 0;
};

struct MenuDump {
  std::string header;  // begins with a line feed
  // The menu of new models on a new machine, read at once; keeps what it
  // builds over, as a shot's builder does.
  std::function<MenuState()> build;
};

// Draws a prepared image: called on any thread, one at a time; PNG bytes or
// none. Released on the main thread, as it keeps what its view kept.
using Drawing = std::function<std::optional<std::vector<std::uint8_t>>()>;
// Prepares a view on the main thread; an empty drawing is a failed image.
using Renderer =
    std::function<Drawing(const platform::views::View& view, platform::views::Size size, bool dark, double scale)>;
// Through ViewRenderer.
Renderer viewRenderer();

// What the shots and dumps are built over, for one run: the previews'
// context, the workspace the settings window opens links with (a
// recording one, never the desktop's; it must live as long as the context
// keeps, Context::keep) and the resources whose icon the About pane shows.
// The shots and dumps it hands out own what they use: they may be kept and
// called after it went.
class Previews {
 public:
  Previews(PreviewData::Context context, std::shared_ptr<platform::Workspace> workspace,
           std::optional<std::string> resources = std::nullopt);
  Previews(const Previews&) = delete;
  Previews& operator=(const Previews&) = delete;

  const PreviewData::Context& context() const { return context_; }
  // The twenty shots, in rendering order; the About pane shows the icon of
  // the app's resources, when there are any.
  std::vector<Shot> shots() const;
  // The three dumps: ok, accessibility missing, permission missing.
  std::vector<MenuDump> menuDumps() const;

 private:
  PreviewData::Context context_;
  std::shared_ptr<platform::Workspace> workspace_;
  std::optional<std::string> resources_;
};

// What one run of the tool is built over: a folder of its own in the
// temporary folder ("pommelbox-render-" and six random characters, 0700);
// the tool's platform services, bound to the thread that makes the session;
// and the previews over them: machines whose defaults start from the
// user's (read only, from the services' preferences folder, once), each in
// a folder of its own in the tool's, and preview folders there too. The
// folder is removed when the session goes, with everything in it, or, when
// something the previews handed out outlives the session (a shot, a model,
// a view), once the last of those goes: nothing is left in the temporary
// folder, and nothing built over the folder finds it gone. Main thread
// only.
class Session {
 public:
  // The tool's folder could not be made; what() names where and why.
  struct FolderError : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // In the process's temporary folder
  // (PlatformServices::processTemporaryFolder()). Throws FolderError.
  Session();
  // In `temporaryFolder`, which must exist (nothing above the tool's
  // folder is made). Throws FolderError.
  explicit Session(const std::string& temporaryFolder);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::PlatformServices& services() const;
  const Previews& previews() const { return *previews_; }

 private:
  // The tool's folder and services, shared by the session and everything
  // its previews hand out (Context::keep).
  struct Tool;
  std::shared_ptr<Tool> tool_;
  std::unique_ptr<Previews> previews_;
};

struct Run {
  std::vector<Shot> shots;
  std::vector<MenuDump> dumps;
  Renderer renderer = viewRenderer();
  // Pixels per point.
  double scale = 1;
  // Images drawn at a time: 0, as many as there are processors, on the
  // pool; 1, one by one on the calling thread.
  std::size_t inFlight = 0;
  std::ostream* out = nullptr;  // null: standard output
  std::ostream* err = nullptr;  // null: standard error
  // After the dumps (the preview folders' removal).
  std::function<void()> finally;
  // Asks the run to stop, from any thread: the number of the signal that
  // asked, 0 while none did; null, it runs to its end. It is looked at
  // before each image is prepared and before each is drawn, and before the
  // dumps; once asked, nothing more is prepared, drawn, written or dumped,
  // `finally` is called and one line on `err` says which signal stopped it
  // and how many images were written.
  const std::atomic<int>* stop = nullptr;
};

// The folder after the first "--render-ui" (exact, case-sensitive); none
// when there is no such argument or it is the last one, and the program
// runs as the app. The program's own path, first, counts as an argument
// like the others.
std::optional<std::string> folderArgument(const std::vector<std::string>& arguments);

// The tool as the program runs it, with services of its own; `folder`
// absolute or relative to the current folder. SIGINT, SIGTERM and SIGHUP (a
// closed terminal), which the program holds from its start, stop it
// (Run::stop) from before its session is made until its summary is
// printed; once its folder is removed it then ends the process by that
// signal (SignalRelay::endProcessBy) and does not return. One of them that
// was ignored when the program started stays ignored. Status 1, with one
// line on standard error, when the tool's folder cannot be made.
int run(const std::string& folder);
// Status 0 when every image was written; 1 when one failed or the folder
// cannot be made; 128 + the signal when a stop was asked.
int run(const std::string& folder, Run run);

// One line per row, as the status item's text dump prints them.
void printMenu(const MenuState& state, std::ostream& out);

}  // namespace pommelbox::RenderUI
