#include "files/file_road.h"

#include "files/atomic_save.h"
#include "files/media_fetch.h"
#include "files/save_name.h"

namespace veridex::files {

std::expected<std::unique_ptr<FileRoad>, std::string> FileRoad::create(
    FileRoadOptions options, std::shared_ptr<platform::SaveDialog> dialog, EventSink events) {
  auto worker = HttpWorker::create();
  if (!worker) return std::unexpected(worker.error());
  std::unique_ptr<FileRoad> road(new FileRoad());
  road->worker_ = std::move(*worker);
  road->queue_ = std::make_unique<TaskQueue>();
  UploadOptions uploads;
  uploads.targets = options.storageTargets;
  uploads.spoolDir = options.dataDir / "uploads";
  uploads.idle = options.uploadIdle;
  uploads.abandonedAfter = options.uploadAbandonedAfter;
  uploads.sweepEvery = options.uploadSweepEvery;
  road->uploads_ = std::make_unique<Uploads>(std::move(uploads), *road->queue_, *road->worker_,
                                             std::move(events));
  road->media_ = std::make_unique<MediaFetches>(options.storageTargets, *road->worker_,
                                                options.mediaBound);
  road->options_ = std::move(options);
  road->dialog_ = std::move(dialog);
  return road;
}

FileRoad::~FileRoad() {
  // After these two calls nothing calls the worker again, whatever the queue still holds.
  uploads_->close();
  media_->close();
  // Ends every request; their endings post to the queue, which still runs.
  worker_.reset();
  queue_.reset();
  uploads_.reset();
  media_.reset();
}

void FileRoad::run(std::string_view command, Json args, Reply reply) {
  if (command == "upload_begin") return uploads_->begin(std::move(args), std::move(reply));
  if (command == "upload_finish") return uploads_->finish(std::move(args), std::move(reply));
  if (command == "upload_abort") return uploads_->abort(std::move(args), std::move(reply));
  if (command == "media_fetch") return media_->fetch(args, std::move(reply));
  if (command == "save_file") return saveFile(args, std::move(reply));
  reply(std::unexpected("bridge: unknown command " + std::string(command)));
}

void FileRoad::receive(std::string_view command, Json args, std::unique_ptr<ByteSource> body,
                       Reply reply) {
  if (command == "upload_chunk") {
    return uploads_->chunk(std::move(args), std::move(body), std::move(reply));
  }
  reply(std::unexpected("bridge: unknown command " + std::string(command)));
}

void FileRoad::pageLoadStarted() { uploads_->pageLoadStarted(); }

void FileRoad::saveFile(const Json& args, Reply reply) {
  // Measured before it is copied: a text over the bound costs nothing more.
  if (args.at("text").get_ref<const std::string&>().size() > kMaxSavedBytes) {
    return reply(std::unexpected(std::string("save: too large")));
  }
  auto text = std::make_shared<std::string>(args.at("text").get<std::string>());
  auto name = reduceSuggestedName(args.at("suggestedName").get_ref<const std::string&>());
  if (!name) return reply(std::unexpected(name.error()));

  auto write = [this, text, reply](std::filesystem::path target) {
    queue_->post([target = std::move(target), text, reply] {
      auto saved = saveAtomically(target, *text);
      if (!saved) return reply(std::unexpected(saved.error()));
      reply(Json{{"saved", true}, {"name", target.filename().string()}});
    });
  };
  if (options_.saveDirectory) return write(*options_.saveDirectory / *name);
  if (!dialog_) return reply(std::unexpected(std::string("save: not available")));
  if (dialogOpen_) return reply(std::unexpected(std::string("save: a save dialog is open")));

  dialogOpen_ = true;
  platform::SaveChoice choice{*name, args.at("contentType").get<std::string>()};
  dialog_->choose(
      choice, [this, write, reply, suggested = *name](std::optional<std::filesystem::path> chosen) {
        dialogOpen_ = false;
        if (!chosen) return reply(Json{{"saved", false}, {"name", suggested}});
        write(std::move(*chosen));
      });
}

}  // namespace veridex::files
