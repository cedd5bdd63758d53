/*
 * Loads a Finder Sync plug-in and plays the file manager around it. `load` checks the bundle's
 * property list (extension point, principal class, executable name), opens the library and finds
 * the function named after the class plus "Principal", and wraps it in a factory. The host makes
 * the principal object once with its own controller. `run` parses the command line, sets the
 * selection and target through Control, asks for the menu, prints its items and may choose one.
 * Control::menu asks the principal only when everything pointed at lies under a watched folder.
 */
#include "Platform/Finder/FinderSyncHost.h"
#include "Platform/Finder/FinderSyncHostControl.h"

#include <dlfcn.h>

#include <algorithm>
#include <ostream>

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Url.h"

namespace platform {

namespace {

// The local path a file URL names; none for anything else.
std::optional<std::string> pathOf(const std::string& url) {
  // A string that does not parse gives none; otherwise `filePath` decides.
  const std::optional<UrlComponents> parts = UrlComponents::parse(url);
  if (!parts) return std::nullopt;
  return filePath(*parts);
}

// The character after the prefix must be '/', so "/ab" does not lie in "/a" while "/a/b" does; the
// root folder holds every path.
bool lies(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

// ASCII letters, digits and '_', not starting with a digit, so the name plus the suffix forms a C
// symbol; empty is refused.
bool isIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// One path component only, so joining it under "Contents/MacOS/" cannot leave that folder.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// "open:" gives "open"; a name without a trailing colon stays as it is. Printing and --choose both
// use this, so a choice matches the printed text.
std::string identifierOf(const MenuItem& item) {
  std::string name = item.action;
  if (name.ends_with(':')) name.pop_back();
  return name;
}

// The file URL of an absolute UTF-8 path; a folder's ends in "/".
std::optional<std::string> fileURLOf(const std::string& path) {
  // The file system is asked now whether `path` is a folder, which decides the trailing "/".
  const std::optional<UrlComponents> url = fileUrl(path, files::isDirectory(path));
  if (!url) return std::nullopt;
  return url->string();
}

struct CommandLine {
  FinderMenuKind kind = FinderMenuKind::contextualMenuForItems;
  std::optional<std::string> target;
  std::optional<std::string> choice;
  std::vector<std::string> selection;
};

// The command line read, or why it cannot be.
Result<CommandLine> parse(const std::vector<std::string>& arguments) {
  // Arguments starting with "--" are options that take the next argument; all others are selection
  // paths, kept in order. A repeated option keeps its last value, and a bare "--" is an unknown
  // option. For example "--kind 1 --target /tmp /tmp/a" gives the container kind, a target URL for
  // /tmp and a one-item selection.
  CommandLine line;
  bool hasKind = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.starts_with("--")) {
      if (argument != "--kind" && argument != "--target" && argument != "--choose") {
        return failure("unknown option " + argument);
      }
      // Checked before `++i`, so the value is never read past the end.
      if (i + 1 == arguments.size()) return failure(argument + " needs a value");
      const std::string& value = arguments[++i];
      if (argument == "--kind") {
        if (value != "0" && value != "1") return failure("the kind is 0 or 1");
        line.kind = value == "0" ? FinderMenuKind::contextualMenuForItems : FinderMenuKind::contextualMenuForContainer;
        hasKind = true;
      } else if (argument == "--target") {
        line.target = fileURLOf(value);
        if (!line.target) return failure("the target is not an absolute UTF-8 path");
      } else {
        line.choice = value;
      }
      continue;
    }
    std::optional<std::string> url = fileURLOf(argument);
    if (!url) return failure("a path is not absolute UTF-8");
    line.selection.push_back(std::move(*url));
  }
  // The kind has a default in CommandLine but must still be given.
  if (!hasKind) return failure("the kind is missing");
  return line;
}

}  // namespace

Result<FinderSyncHost::Factory> FinderSyncHost::load(const std::string& bundlePath,
                                                     std::shared_ptr<Workspace> workspace) {
  const std::optional<PlistValue::Dictionary> info = bundle::infoDictionary(bundlePath);
  if (!info) return failure("no property list in " + bundlePath);
  const auto extension = info->find("NSExtension");
  // Without "NSExtension" both stay null, and the extension-point check below refuses the bundle.
  const PlistValue* point = extension != info->end() ? extension->second.member("NSExtensionPointIdentifier") : nullptr;
  const PlistValue* principal =
      extension != info->end() ? extension->second.member("NSExtensionPrincipalClass") : nullptr;
  if (point == nullptr || point->text() == nullptr || *point->text() != finderSyncExtensionPoint) {
    return failure(bundlePath + " is no Finder Sync plug-in");
  }
  if (principal == nullptr || principal->text() == nullptr || !isIdentifier(*principal->text())) {
    return failure(bundlePath + " names no principal class");
  }
  const std::optional<std::string> executable = bundle::text(info, "CFBundleExecutable");
  if (!executable || !isPlainFileName(*executable)) return failure(bundlePath + " names no executable");

  const std::string library = files::join(bundlePath, "Contents/MacOS/" + *executable);
  // Never closed: see the header.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return failure("cannot load " + library + ": " + (why != nullptr ? why : "unknown error"));
  }
  // A principal class "Extension" gives the symbol "ExtensionPrincipal".
  const std::string symbol = *principal->text() + std::string(finderSyncPrincipalSuffix);
  void* function = dlsym(handle, symbol.c_str());
  if (function == nullptr) return failure(library + " lacks " + symbol);
  auto* make = reinterpret_cast<FinderSyncPrincipalFunction*>(function);
  // The factory keeps the function, workspace and bundle path by value and hands each call a new
  // context; if the library leaves `object` empty, the factory answers null.
  return [make, workspace = std::move(workspace), bundlePath](std::shared_ptr<FinderSyncController> controller) {
    std::shared_ptr<FinderSync> object;
    make(FinderSyncContext{std::move(controller), workspace, bundlePath}, object);
    return object;
  };
}

// An empty factory leaves `principal_` null, and every menu is then none.
FinderSyncHost::FinderSyncHost(const Factory& factory) : control_(std::make_unique<Control>(*this)) {
  if (factory) principal_ = factory(controller_);
}

// The principal object goes first, unless someone else keeps it; the
// controller then stays with it.
FinderSyncHost::~FinderSyncHost() { principal_.reset(); }

// Forwards to the controller's private setters, which only the host, as a friend, may call.
void FinderSyncHost::setSelectedItemURLs(std::vector<std::string> urls) {
  controller_->setSelectedItemURLs(std::move(urls));
}

void FinderSyncHost::setTargetedURL(std::optional<std::string> url) { controller_->setTargetedURL(std::move(url)); }

int FinderSyncHost::run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // Prints the reason and the usage line, then answers exit status 2.
  const auto usage = [&](const std::string& why) {
    err << Application::finderExtensionHostName << ": " << why << "\n"
        << "usage: " << Application::finderExtensionHostName
        << " --kind 0|1 [--target FOLDER] [--choose ITEM] [PATH...]\n";
    return 2;
  };
  const Result<CommandLine> line = parse(arguments);
  if (!line) return usage(line.error().message);

  // Goes through Control, so the command line takes the same path as tests.
  Control& control = *control_;
  control.setSelectedItemURLs(line->selection);
  control.setTargetedURL(line->target);
  const std::optional<Menu> menu = control.menu(line->kind);
  const MenuItem* chosen = nullptr;
  if (menu) {
    for (const MenuItem& item : menu->items) {
      if (item.isSeparator()) continue;
      out << identifierOf(item) << '\t' << item.title << '\n';
      // Without --choose nothing matches; if two items share an identifier, the last one wins.
      // `chosen` points into `menu`, which lives until `run` returns.
      if (line->choice == identifierOf(item)) chosen = &item;
    }
  }
  // The listing is written out before any chosen action runs.
  out.flush();
  if (!line->choice) return 0;
  // Reached only after the menu has been printed.
  if (chosen == nullptr) return usage("the menu offers no item " + *line->choice);
  control.choose(*chosen);
  return 0;
}

// MARK: Control

void FinderSyncHost::Control::setSelectedItemURLs(std::vector<std::string> urls) {
  host_.setSelectedItemURLs(std::move(urls));
}

void FinderSyncHost::Control::setTargetedURL(std::optional<std::string> url) { host_.setTargetedURL(std::move(url)); }

// Say `/home/u` is watched, the selection is `/home/u/a.txt` and the target is `/tmp`: the target
// lies under no watched folder, so the principal is not asked and the answer is none.
std::optional<Menu> FinderSyncHost::Control::menu(FinderMenuKind kind) {
  if (!host_.principal_) return std::nullopt;
  const FinderSyncController& controller = *host_.controller_;
  std::vector<std::string> places = controller.selectedItemURLs();
  if (std::optional<std::string> target = controller.targetedURL()) places.push_back(std::move(*target));
  // With nothing pointed at, the principal is not asked.
  if (places.empty()) return std::nullopt;
  std::vector<std::string> folders;
  for (const std::string& url : controller.directoryURLs()) {
    // Watched URLs that name no local path are dropped.
    if (std::optional<std::string> path = pathOf(url)) folders.push_back(std::move(*path));
  }
  for (const std::string& place : places) {
    const std::optional<std::string> path = pathOf(place);
    // One place that is no file URL, or that lies under no watched folder, hides the whole menu.
    if (!path ||
        std::none_of(folders.begin(), folders.end(), [&](const std::string& folder) { return lies(*path, folder); })) {
      return std::nullopt;
    }
  }
  return host_.principal_->menu(kind);
}

void FinderSyncHost::Control::choose(const MenuItem& item) {
  // The target is held weakly; once it has expired, the click does nothing.
  if (const std::shared_ptr<MenuTarget> target = item.target.lock()) target->performAction(item.action, item);
}

std::set<std::string> FinderSyncHost::Control::directoryURLs() const { return host_.controller_->directoryURLs(); }

}  // namespace platform
