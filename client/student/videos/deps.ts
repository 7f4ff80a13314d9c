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
  /** Whether stored video files can play in this window; the desktop app has no road for them yet. */
  filePlayback: "web" | "unavailable";
  now(): number;
}
