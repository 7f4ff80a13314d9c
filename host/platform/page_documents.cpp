/*
 * Tracks document names across main-frame commits: admit checks current names before gone ones,
 * and loadCommitted retires current names into a bounded history.
 */
#include "platform/page_documents.h"

#include <algorithm>

namespace veridex::platform {

bool isDocumentId(std::string_view id) {
  return id.size() == kDocumentIdLength && std::ranges::all_of(id, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool PageDocuments::admit(std::string_view id) {
  if (std::ranges::find(current_, id) != current_.end()) return true;
  if (std::ranges::find(gone_, id) != gone_.end()) return false;
  // An unknown name joins the current page; repeats return above, so each name is stored once.
  current_.emplace_back(id);
  return true;
}

void PageDocuments::loadCommitted() {
  for (auto& id : current_) gone_.push_back(std::move(id));
  current_.clear();
  while (gone_.size() > kRememberedGone) gone_.pop_front();
}

}  // namespace veridex::platform
