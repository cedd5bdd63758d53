#pragma once
// The file-search card of the drawer's settings pane: search switched on
// (after a confirmation) and off, the state of the index, the way to the
// Full Disk Access page while it is missing, the indexed root, the folders
// left out and the ones added, and rebuilding or clearing the index. It is a
// thin view over the search settings and service, with nothing of its own.
//
// Main thread only; the folder chooser runs modally.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Views/Component.h"

namespace platform {
class Workspace;
}

namespace pommelbox {

class SearchService;
class SearchSettings;

class SearchCard final : public platform::views::Component {
 public:
  struct Services {
    // Runs the open panel with the app brought forward: the paths chosen,
    // none when cancelled.
    std::function<std::vector<std::string>(const platform::OpenPanel::Request&)> choose;
    // The Full Disk Access page.
    std::shared_ptr<platform::Workspace> workspace;
    std::function<double()> now;  // seconds since 1970, for "updated …"
    std::string locale;           // how counts and times are written
  };

  SearchCard(std::shared_ptr<SearchService> search, std::shared_ptr<SearchSettings> settings, Services services);
  platform::views::View body() override;

 private:
  platform::views::View pathList(std::string title, const std::vector<std::string>& paths,
                                 std::function<void(const std::string&)> add,
                                 std::function<void(const std::string&)> remove, std::optional<std::string> note);
  // A folder chosen by the user, handed to `completion` at most once.
  void chooseFolder(const std::function<void(const std::string&)>& completion);

  std::shared_ptr<SearchService> search_;
  std::shared_ptr<SearchSettings> settings_;
  Services services_;
};

}  // namespace pommelbox
