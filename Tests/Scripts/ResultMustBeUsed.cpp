// Compiled, never built, by ResultMustBeUsedTests.sh with the product
// code's compiler, flags and include paths. As it stands it uses every
// Result it gets, and every answer of a queue's sync (whether its job ran),
// and must compile; built with -DDISCARD=<case> it drops one of them, and
// must not.

#include <functional>
#include <string>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Result.h"

// Named, not anonymous: a function nobody calls is compiled for its body
// only, and one of internal linkage would be an unused function.
namespace result_must_be_used {

platform::Result<> save() { return {}; }
platform::Result<std::string> load() { return std::string("text"); }

class Store {
 public:
  virtual ~Store() = default;
  virtual platform::Result<> flush() = 0;
};

int failuresOf(Store& store, const std::function<platform::Result<>()>& step) {
  int failures = 0;
  if (!save()) ++failures;
  if (const platform::Result<std::string> text = load(); !text) ++failures;
  if (!store.flush()) ++failures;
  if (!step()) ++failures;
  // Nothing to do about a failure here: the folder is temporary.
  (void)platform::files::removeItem("/tmp/nowhere");
#if DISCARD == 1
  save();
#elif DISCARD == 2
  load();
#elif DISCARD == 3
  store.flush();
#elif DISCARD == 4
  step();
#elif DISCARD == 5
  platform::files::removeItem("/tmp/nowhere");
#endif
  return failures;
}

int countOn(platform::DispatchQueue& queue, const platform::WeakDispatchQueue& link) {
  int count = 0;
  if (!queue.sync([&count] { count = 1; })) return -1;
  if (!link.sync([&count] { ++count; })) return -1;
#if DISCARD == 6
  queue.sync([&count] { count = 1; });
#elif DISCARD == 7
  link.sync([&count] { ++count; });
#endif
  return count;
}

}  // namespace result_must_be_used
