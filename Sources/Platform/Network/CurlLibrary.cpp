/*
 * Loads the curl library at run time with dlopen and fills a CurlLibrary with pointers to the
 * functions the program calls. This lets the program start without curl and report why it cannot
 * use it. open resolves every symbol, keeping the first missing name as the failure, then runs
 * curl_global_init. load runs open once through a function-local static and hands every caller the
 * same library or the same failure text.
 */
#include "Platform/Network/CurlLibrary.h"

#include <dlfcn.h>

namespace platform::network {

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

template <class Function>
void resolve(void* handle, const char* library, const char* name, Function& function, std::string& failure) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  // Only the first missing symbol is recorded; later lookups still run and set their pointers,
  // null when absent.
  if (function == nullptr && failure.empty()) failure = std::string(library) + " has no " + name;
}

}  // namespace

std::variant<CurlLibrary, std::string> CurlLibrary::open(const char* library) {
  // RTLD_NOW resolves the library's undefined symbols before dlopen returns, so a broken install
  // fails here; RTLD_LOCAL keeps its symbols from serving libraries loaded later.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    // dlerror can answer null, so a generic reason naming the library stands in.
    return reason != nullptr ? std::string(reason) : std::string("cannot load ") + library;
  }
  CurlLibrary curl;
  std::string failure;
  // Global init is called only here, so its pointer is a local rather than a member.
  decltype(&curl_global_init) globalInit = nullptr;
  resolve(handle, library, "curl_global_init", globalInit, failure);
  resolve(handle, library, "curl_easy_init", curl.easyInit, failure);
  resolve(handle, library, "curl_easy_setopt", curl.easySetopt, failure);
  resolve(handle, library, "curl_easy_perform", curl.easyPerform, failure);
  resolve(handle, library, "curl_easy_getinfo", curl.easyGetinfo, failure);
  resolve(handle, library, "curl_easy_cleanup", curl.easyCleanup, failure);
  resolve(handle, library, "curl_easy_strerror", curl.easyStrerror, failure);
  resolve(handle, library, "curl_slist_append", curl.slistAppend, failure);
  resolve(handle, library, "curl_slist_free_all", curl.slistFreeAll, failure);
  resolve(handle, library, "curl_url", curl.url, failure);
  resolve(handle, library, "curl_url_set", curl.urlSet, failure);
  resolve(handle, library, "curl_url_get", curl.urlGet, failure);
  resolve(handle, library, "curl_url_cleanup", curl.urlCleanup, failure);
  resolve(handle, library, "curl_free", curl.freeText, failure);
  if (!failure.empty()) {
    // No partial library is returned: the handle is released and only the reason is answered.
    dlclose(handle);
    return failure;
  }
  // Once, before any handle exists and while no other thread uses the
  // library: the static below is made by one thread while the others wait.
  if (const CURLcode result = globalInit(CURL_GLOBAL_DEFAULT); result != CURLE_OK) {
    return std::string(library) + " cannot start: " + curl.easyStrerror(result);
  }
  // Kept loaded: handles and set-up live until the process ends.
  return curl;
}

const CurlLibrary* CurlLibrary::load(std::string* failure) {
  // The static is initialised by one thread while the others wait, so open, and curl_global_init
  // with it, runs once per process; a failure is cached too and never retried.
  static const std::variant<CurlLibrary, std::string> library = open(kLibrary);
  if (const auto* loaded = std::get_if<CurlLibrary>(&library)) return loaded;
  // failure is optional; a null pointer only gets the null answer.
  if (failure != nullptr) *failure = std::get<std::string>(library);
  return nullptr;
}

}  // namespace platform::network
