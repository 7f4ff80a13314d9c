import type { Connectivity, ImageLoader } from "../../core/boot/appDeps";
import type { Result } from "../../core/result";
import type { ProgressReport } from "./progressReporter";

export interface VideosDeps {
  schoolId: string;
  list(schoolId: string): Promise<Result<unknown>>;
  get(schoolId: string, itemId: string): Promise<Result<unknown>>;
  saveProgress(schoolId: string, itemId: string, report: ProgressReport): Promise<Result<unknown>>;
  images: ImageLoader;
  connectivity: Connectivity;
  /**
   * Turns a stored video's time-limited address into one the video element may load; null where
   * this window has no road for stored files.
   */
  fileSource: ((url: string) => Promise<Result<string>>) | null;
  now(): number;
}
