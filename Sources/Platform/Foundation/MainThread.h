#pragma once
// "Main thread only", checked. A program's main thread is the thread its
// composition root binds (PlatformServices::bindMainThread). While one is
// bound, what a header says is used on the main thread only asserts it
// where it is used, and a call from another thread stops the program at
// once, naming the contract it broke:
//
//   void set(T value) {
//     assertMainThread("Published::set");
//     ...
//
//   main-thread check: Published::set is used on the main thread only, and
//   was called on another thread
//
// The shared building blocks carry the check for the classes made of them:
// published values and the change signal of an observable object,
// settings, and the registries the app's features share. It is compiled
// into every build but release (POMMELBOX_MAIN_THREAD_CHECKS, which
// CMakeLists.txt sets); there assertMainThread does nothing.
//
// What stays process-wide: the set of bound main threads, since the objects
// that check know no root. Two roots in one process (a test that plays two
// programs, each on a thread of its own) bind two, and a check passes on
// either. While none is bound (a test of a plain object, a program before
// its root binds) every thread passes.

#include <thread>

namespace platform {

// Makes the calling thread a main thread for the binding's life.
// PlatformServices::bindMainThread makes one; a test of an object without a
// root may make its own.
class MainThreadBinding {
 public:
  MainThreadBinding();
  ~MainThreadBinding();
  MainThreadBinding(const MainThreadBinding&) = delete;
  MainThreadBinding& operator=(const MainThreadBinding&) = delete;

 private:
  std::thread::id thread_;
};

// True on a bound main thread, and on every thread while none is bound.
bool isOnMainThread();

namespace detail {
[[noreturn]] void mainThreadContractBroken(const char* contract);
}

#if defined(POMMELBOX_MAIN_THREAD_CHECKS) && POMMELBOX_MAIN_THREAD_CHECKS
inline constexpr bool mainThreadChecked = true;
#else
inline constexpr bool mainThreadChecked = false;
#endif

// `contract` names what is used, as "Published::set".
inline void assertMainThread([[maybe_unused]] const char* contract) {
  if constexpr (mainThreadChecked) {
    if (!isOnMainThread()) detail::mainThreadContractBroken(contract);
  }
}

}  // namespace platform
