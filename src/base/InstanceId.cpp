// Hands out instance ids, one counter for the whole run.
#include "base/InstanceId.h"

#include <atomic>

namespace kestrune {

namespace {
std::atomic<std::uint64_t> nextId{1};
}  // namespace

InstanceId::InstanceId() : value_(nextId.fetch_add(1, std::memory_order_relaxed)) {}

}  // namespace kestrune
