#include "files/media_fetch.h"

#include <algorithm>

#include "core/base64.h"
#include "core/reply.h"
#include "files/curl_setup.h"
#include "files/image_check.h"
#include "net/url.h"

namespace veridex::files {
namespace {

class ImageJob final : public HttpJob {
 public:
  ImageJob(net::ParsedUrl url, Reply reply) : url_(std::move(url)), reply_(std::move(reply)) {}

  ~ImageJob() override {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
    answer(std::unexpected(std::string("media: offline")));
  }

  bool configure(std::chrono::milliseconds bound) {
    easy_ = curl_easy_init();
    headers_ = headerLines({{"Accept", "image/png, image/jpeg, image/webp"}});
    if (easy_ == nullptr || headers_ == nullptr) return false;
    TransferBounds bounds;
    bounds.total = bound;
    if (!configureSafely(easy_, url_.handle.get(), bounds)) return false;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
      ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
    };
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_HTTPHEADER, headers_);
    // Storage may compress; what arrives here is the image itself.
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxImageBytes));
    set(CURLOPT_WRITEFUNCTION, &ImageJob::onBody);
    set(CURLOPT_WRITEDATA, this);
    return ok;
  }

  CURL* easy() const override { return easy_; }

  void finished(CURLcode result) override {
    if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
      return answer(std::unexpected(std::string("media: too large")));
    }
    long status = 0;
    if (result != CURLE_OK ||
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status <= 0) {
      return answer(std::unexpected(std::string("media: offline")));
    }
    if (status < 200 || status > 299) {
      return answer(std::unexpected("media: status " + std::to_string(status)));
    }
    const char* type = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_TYPE, &type);
    auto checked = checkedImageType(type != nullptr ? type : "", body_);
    if (!checked) return answer(std::unexpected(std::string("media: not an image")));
    answer(Json{{"contentType", *checked}, {"bodyBase64", base64Encode(body_)}});
  }

 private:
  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* job = static_cast<ImageJob*>(self);
    const size_t n = size * count;
    // Without a Content-Length the size is known only as the bytes come.
    if (job->body_.size() + n > kMaxImageBytes) {
      job->tooLarge_ = true;
      return 0;
    }
    job->body_.append(data, n);
    return n;
  }

  void answer(CommandResult result) { answerOnce(reply_, std::move(result), "media"); }

  net::ParsedUrl url_;
  Reply reply_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string body_;
  bool tooLarge_ = false;
};

}  // namespace

void fetchMedia(const Json& args, const std::vector<std::string>& targets, HttpWorker& worker,
                std::chrono::milliseconds bound, Reply reply) {
  std::optional<net::ParsedUrl> url = net::parseUrl(args.at("url").get_ref<const std::string&>());
  if (!url) return reply(std::unexpected(std::string("media: url not allowed")));
  if (std::find(targets.begin(), targets.end(), url->origin) == targets.end()) {
    return reply(std::unexpected(std::string("media: origin not allowed")));
  }
  auto job = std::make_unique<ImageJob>(std::move(*url), std::move(reply));
  if (!job->configure(bound)) return;  // the job answers "media: offline" as it goes
  worker.start(std::move(job));
}

}  // namespace veridex::files
