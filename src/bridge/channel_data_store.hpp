#pragma once
// Channel messages too large to evaluate inline, kept until the page fetches them once.

#include "bridge/command_call.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

namespace morvane::bridge {

class ChannelDataStore {
 public:
  using Entry = std::variant<JsonAnswer, BytesAnswer>;

  // Keeps the entry under the next data id: a counter shared by all channels, from 0, wrapping.
  std::uint32_t store(Entry entry);

  // Removes and returns the entry; none if it was never stored or was already fetched.
  std::optional<Entry> take(std::uint32_t id);

 private:
  std::mutex mutex_;
  std::uint32_t next_id_ = 0;
  std::unordered_map<std::uint32_t, Entry> entries_;
};

}  // namespace morvane::bridge
