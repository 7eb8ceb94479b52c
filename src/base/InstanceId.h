// InstanceId: a number no other object of the run gets, for finding what is kept about it.
#pragma once

#include <cstdint>

namespace kestrune {

// A number no other object of this run is given, for finding what is kept
// about an object elsewhere: a later object may take the address of one
// that is gone, never its id. A copy is another object, with an id of its own.
class InstanceId {
public:
    InstanceId();
    InstanceId(const InstanceId&) : InstanceId() {}
    InstanceId& operator=(const InstanceId&) { return *this; }

    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_;
};

}  // namespace kestrune
