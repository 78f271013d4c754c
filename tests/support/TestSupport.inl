#pragma once

#include <chrono>

#include "platform/MainThread.h"

namespace testing_support {

template <typename Predicate>
bool ServeMainThreadUntil(Predicate APredicate, int ATimeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
  while (!APredicate()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::WaitForMainThreadQueue(std::chrono::milliseconds(5));
    platform::ServeMainThreadQueue();
  }
  return true;
}

}  // namespace testing_support
