/*
 * Implements the file road's commands. create builds an HTTP worker and a task queue, with the
 * upload tracker and media fetches on top of them. A static table pairs each command's rule with
 * its handler. run serves commands without bytes and receive serves those with a body, each
 * refusing the other's. saveFile writes through the queue, asking a dialog first unless a save
 * directory is set.
 */
#include "files/file_road.h"

#include <array>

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
  // Uploads is built with the queue and the worker, so both must exist first.
  road->queue_ = std::make_unique<TaskQueue>();
  UploadOptions uploads;
  uploads.targets = options.storageTargets;
  uploads.spoolDir = options.dataDir / "uploads";
  uploads.idle = options.uploadIdle;
  uploads.abandonedAfter = options.uploadAbandonedAfter;
  uploads.unstartedAfter = options.uploadUnstartedAfter;
  uploads.sweepEvery = options.uploadSweepEvery;
  road->uploads_ = std::make_unique<Uploads>(std::move(uploads), *road->queue_, *road->worker_,
                                             std::move(events));
  road->media_ =
      std::make_unique<MediaFetches>(options.storageTargets, *road->worker_, options.mediaBound);
  // options is moved last: storageTargets was handed to uploads and media above, and moving it
  // sooner would leave them a moved-from value.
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

const CommandFamily<FileHandler>& FileRoad::commands() {
  static constexpr std::array<Argument, 4> kUploadBegin = {{{"url", ArgumentKind::String},
                                                            {"method", ArgumentKind::String},
                                                            {"headers", ArgumentKind::Object},
                                                            {"length", ArgumentKind::Integer}}};
  // bytes is of kind Bytes, so upload_chunk comes only through receive, with its bytes in the body
  // and not in args.
  static constexpr std::array<Argument, 3> kUploadChunk = {{{"uploadId", ArgumentKind::String},
                                                            {"offset", ArgumentKind::Integer},
                                                            {"bytes", ArgumentKind::Bytes}}};
  static constexpr std::array<Argument, 1> kUploadId = {{{"uploadId", ArgumentKind::String}}};
  static constexpr std::array<Argument, 1> kUrl = {{{"url", ArgumentKind::String}}};
  static constexpr std::array<Argument, 3> kSaveFile = {{{"suggestedName", ArgumentKind::String},
                                                         {"contentType", ArgumentKind::String},
                                                         {"text", ArgumentKind::String}}};
  // Every grant is empty, so "allow-file-commands" alone grants all six commands.
  static constexpr std::array<CommandSpec<FileHandler>, 6> kCommands = {{
      {{"upload_begin", "", kUploadBegin},
       [](FileRoad& road, Json args, std::unique_ptr<ByteSource>, Reply reply) {
         road.uploads_->begin(std::move(args), std::move(reply));
       }},
      {{"upload_chunk", "", kUploadChunk},
       [](FileRoad& road, Json args, std::unique_ptr<ByteSource> body, Reply reply) {
         road.uploads_->chunk(std::move(args), std::move(body), std::move(reply));
       }},
      {{"upload_finish", "", kUploadId},
       [](FileRoad& road, Json args, std::unique_ptr<ByteSource>, Reply reply) {
         road.uploads_->finish(std::move(args), std::move(reply));
       }},
      {{"upload_abort", "", kUploadId},
       [](FileRoad& road, Json args, std::unique_ptr<ByteSource>, Reply reply) {
         road.uploads_->abort(std::move(args), std::move(reply));
       }},
      {{"media_fetch", "", kUrl},
       [](FileRoad& road, Json args, std::unique_ptr<ByteSource>, Reply reply) {
         road.media_->fetch(args, std::move(reply));
       }},
      {{"save_file", "", kSaveFile},
       [](FileRoad& road, Json args, std::unique_ptr<ByteSource>, Reply reply) {
         road.saveFile(args, std::move(reply));
       }},
  }};
  static constexpr CommandFamily<FileHandler> kFamily{"allow-file-commands", kCommands};
  return kFamily;
}

void FileRoad::run(std::string_view command, Json args, Reply reply) {
  const auto* spec = commands().find(command);
  // A command that takes bytes gets the same refusal here as an unknown one.
  if (spec == nullptr || takesBytes(*spec)) {
    reply(std::unexpected("bridge: unknown command " + std::string(command)));
    return;
  }
  spec->run(*this, std::move(args), nullptr, std::move(reply));
}

void FileRoad::receive(std::string_view command, Json args, std::unique_ptr<ByteSource> body,
                       Reply reply) {
  const auto* spec = commands().find(command);
  if (spec == nullptr || !takesBytes(*spec) || !body) {
    reply(std::unexpected("bridge: unknown command " + std::string(command)));
    return;
  }
  spec->run(*this, std::move(args), std::move(body), std::move(reply));
}

void FileRoad::pageLoadStarted() { uploads_->pageLoadStarted(); }

// Expects args that passed checkArguments against kSaveFile, so the at and get_ref calls find
// three strings.
void FileRoad::saveFile(const Json& args, Reply reply) {
  // Measured before it is copied: a text over the bound costs nothing more.
  if (args.at("text").get_ref<const std::string&>().size() > kMaxSavedBytes) {
    return reply(std::unexpected(std::string("save: too large")));
  }
  // Shared, so every copy of write and the posted task hold one text instead of copying it.
  auto text = std::make_shared<std::string>(args.at("text").get<std::string>());
  auto name = reduceSuggestedName(args.at("suggestedName").get_ref<const std::string&>());
  if (!name) return reply(std::unexpected(name.error()));

  // The save runs later as a task on queue_, not inside saveFile. Its answer gives only the file's
  // name, never its directory.
  auto write = [this, text, reply](std::filesystem::path target) {
    queue_->post([target = std::move(target), text, reply] {
      auto saved = saveAtomically(target, *text);
      if (!saved) return reply(std::unexpected(saved.error()));
      reply(Json{{"saved", true}, {"name", target.filename().string()}});
    });
  };
  // A configured save directory skips the dialog, and the reduced name is joined to it directly.
  if (options_.saveDirectory) return write(*options_.saveDirectory / *name);
  if (!dialog_) return reply(std::unexpected(std::string("save: not available")));
  // Only one dialog may be open at a time: a second save meanwhile is refused, not queued.
  if (dialogOpen_) return reply(std::unexpected(std::string("save: a save dialog is open")));

  dialogOpen_ = true;
  platform::SaveChoice choice{*name, args.at("contentType").get<std::string>()};
  dialog_->choose(
      choice, [this, write, reply, suggested = *name](std::optional<std::filesystem::path> chosen) {
        // Cleared first on every answer so the next save can open a dialog. A cancelled dialog
        // answers saved false with the suggested name, not an error.
        dialogOpen_ = false;
        if (!chosen) return reply(Json{{"saved", false}, {"name", suggested}});
        write(std::move(*chosen));
      });
}

}  // namespace veridex::files
