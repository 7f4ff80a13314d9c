#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/result.h"
#include "files/http_worker.h"

namespace veridex::files {

// media_fetch {url}: a GET of a storage image from one of `targets`, with no header of the page's
// and no credentials; answers {contentType, bodyBase64} for a PNG, JPEG or WebP image of at most
// 2 MiB whose content type and first bytes agree. Errors are "media: ..." texts. Returns at once;
// reply is called once, on the worker thread or at once for a refusal.
void fetchMedia(const Json& args, const std::vector<std::string>& targets, HttpWorker& worker,
                std::chrono::milliseconds bound, Reply reply);

}  // namespace veridex::files
