/*
 * Holds large channel messages under increasing ids, behind one mutex, until a single take removes
 * them.
 */
#include "bridge/channel_data_store.hpp"

namespace morvane::bridge {

std::uint32_t ChannelDataStore::store(Entry entry) {
  std::lock_guard lock(mutex_);
  std::uint32_t id = next_id_++;
  // After the counter wraps, an unfetched entry with the same id is replaced.
  entries_.insert_or_assign(id, std::move(entry));
  return id;
}

std::optional<ChannelDataStore::Entry> ChannelDataStore::take(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto node = entries_.extract(id);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

}  // namespace morvane::bridge
