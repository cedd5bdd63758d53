#pragma once
// libcurl, loaded when a request or a URL check first needs it instead of
// when the program starts. Linked directly, it and the two dozen libraries
// it pulls in (TLS, Kerberos, LDAP, SSH, IDN, ...) cost every launch tens
// of milliseconds of loading, relocation and constructors, while most
// launches send nothing: the update feed is asked at most every 20 hours.
//
// The functions are those of <curl/curl.h>, looked up once per process in
// the library of its stable ABI ("libcurl.so.4", loaded with its symbols
// kept to itself) and set up with curl_global_init; the library then stays
// loaded until the process ends. Safe from any thread.

#include <curl/curl.h>

#include <string>
#include <variant>

namespace platform::network {

struct CurlLibrary {
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) urlSet = nullptr;
  decltype(&curl_url_get) urlGet = nullptr;
  decltype(&curl_url_cleanup) urlCleanup = nullptr;
  decltype(&curl_free) freeText = nullptr;

  // The library, loaded and set up by the first call; null when it cannot
  // be loaded or lacks a function, with the reason in `failure`.
  static const CurlLibrary* load(std::string* failure = nullptr);
  // What load() does, for the library named `library`, each time it is
  // called: its functions, or why it cannot be used (it cannot be loaded,
  // lacks a function or cannot start). A library that is loaded stays so.
  static std::variant<CurlLibrary, std::string> open(const char* library);
};

}  // namespace platform::network
