import type { Connectivity, ImageLoader } from "../../core/boot/appDeps";
import type { VideoSources } from "../../core/boot/videos";
import type { Result } from "../../core/result";
import type { ProgressReport } from "./progressReporter";

export interface VideosDeps {
  schoolId: string;
  list(schoolId: string): Promise<Result<unknown>>;
  get(schoolId: string, itemId: string): Promise<Result<unknown>>;
  saveProgress(schoolId: string, itemId: string, report: ProgressReport): Promise<Result<unknown>>;
  images: ImageLoader;
  connectivity: Connectivity;
  /** Sources for stored videos; "unsupported" where this window cannot play them. */
  videos: VideoSources;
  now(): number;
}
